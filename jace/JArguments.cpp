#include "jace/JArguments.h"

#include "jace/JClass.h"
#include "jace/proxy/JValue.h"

namespace jace {

JArguments::JArguments() = default;

JArguments& JArguments::operator<<(const proxy::JValue& argument) { return push_back(argument); }

JArguments& JArguments::push_back(const proxy::JValue& argument) {
  values_.push_back(argument.getJavaJniValue());
  classes_.push_back(argument.getJavaJniClass());
  return *this;
}

std::size_t JArguments::size() const { return values_.size(); }

std::string JArguments::signatureTypes() const {
  std::string types;
  for (const JClass* cls : classes_) types += cls->getNameAsType();
  return types;
}

std::vector<jvalue> JArguments::asJniValues() const {
  // One cell more than needed, so that data() of an empty list is still a valid array.
  std::vector<jvalue> values(values_);
  values.push_back(jvalue{});
  return values;
}

}  // namespace jace
