/*
 * Turns option objects into the strings a VM is started with. Each option type renders its own
 * text and clones itself, which lets OptionList hold deep copies without knowing the concrete
 * types. vmOptionStrings then renders the list in order and merges the class path settings.
 */
#include "jace/OptionList.h"

#include <utility>

namespace jace {

Option::~Option() = default;

SystemProperty::SystemProperty(std::string name, std::string value)
    : name_(std::move(name)), value_(std::move(value)) {}
std::string SystemProperty::stringValue() const { return "-D" + name_ + "=" + value_; }
std::unique_ptr<Option> SystemProperty::clone() const { return std::make_unique<SystemProperty>(*this); }
const std::string& SystemProperty::name() const { return name_; }
const std::string& SystemProperty::value() const { return value_; }

ClassPath::ClassPath(std::string path) : path_(std::move(path)) {}
std::string ClassPath::stringValue() const { return "-Djava.class.path=" + path_; }
std::unique_ptr<Option> ClassPath::clone() const { return std::make_unique<ClassPath>(*this); }
const std::string& ClassPath::path() const { return path_; }

CustomOption::CustomOption(std::string text) : text_(std::move(text)) {}
std::string CustomOption::stringValue() const { return text_; }
std::unique_ptr<Option> CustomOption::clone() const { return std::make_unique<CustomOption>(*this); }

OptionList::OptionList() = default;
OptionList::OptionList(const OptionList& other) { *this = other; }
OptionList& OptionList::operator=(const OptionList& other) {
  if (this == &other) return *this;
  // The copies are completed before options_ is touched, so if a clone throws, the list keeps its
  // old content. The copy constructor relies on this operator too, starting from an empty list.
  std::vector<std::unique_ptr<Option>> copies;
  copies.reserve(other.options_.size());
  for (const auto& option : other.options_) copies.push_back(option->clone());
  options_ = std::move(copies);
  return *this;
}
OptionList::OptionList(OptionList&&) noexcept = default;
OptionList& OptionList::operator=(OptionList&&) noexcept = default;
OptionList::~OptionList() = default;

void OptionList::push_back(const Option& option) { options_.push_back(option.clone()); }
std::size_t OptionList::size() const { return options_.size(); }
// at() checks the index and throws std::out_of_range when it is past the end.
const Option& OptionList::operator[](std::size_t index) const { return *options_.at(index); }

std::vector<std::string> OptionList::vmOptionStrings() const {
  static const std::string kClassPath = "-Djava.class.path=";
  std::vector<std::string> texts;
  // An index, not a reference, because later push_back calls may move the strings.
  std::size_t classPathAt = 0;
  bool haveClassPath = false;
  for (const auto& option : options_) {
    std::string text = option->stringValue();
    // Tests the rendered text, not the option's type. For example, "-Xmx64m", class path "a.jar",
    // "-Dk=1", class path "b.jar" gives "-Xmx64m", "-Djava.class.path=a.jar:b.jar", "-Dk=1".
    if (text.compare(0, kClassPath.size(), kClassPath) != 0) {
      texts.push_back(std::move(text));
    } else if (!haveClassPath) {
      haveClassPath = true;
      classPathAt = texts.size();
      texts.push_back(std::move(text));
    } else {
      texts[classPathAt] += ":" + text.substr(kClassPath.size());
    }
  }
  return texts;
}

}  // namespace jace
