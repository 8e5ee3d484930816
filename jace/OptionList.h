#pragma once
// Options for the VM that helper::createVm starts. The list keeps its own copy of every option,
// in the order they were added.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace jace {

class Option {
 public:
  virtual ~Option();
  // The option as the VM takes it.
  virtual std::string stringValue() const = 0;
  virtual std::unique_ptr<Option> clone() const = 0;
};

// "-D" + name + "=" + value.
class SystemProperty : public Option {
 public:
  SystemProperty(std::string name, std::string value);
  std::string stringValue() const override;
  std::unique_ptr<Option> clone() const override;
  const std::string& name() const;
  const std::string& value() const;

 private:
  std::string name_;
  std::string value_;
};

// One class path entry (or several, joined by the platform's separator): the system property
// "java.class.path".
class ClassPath : public Option {
 public:
  explicit ClassPath(std::string path);
  std::string stringValue() const override;
  std::unique_ptr<Option> clone() const override;
  const std::string& path() const;

 private:
  std::string path_;
};

// Passed to the VM unchanged ("-Xmx64m", "-Xcheck:jni", "-verbose:jni").
class CustomOption : public Option {
 public:
  explicit CustomOption(std::string text);
  std::string stringValue() const override;
  std::unique_ptr<Option> clone() const override;

 private:
  std::string text_;
};

class OptionList {
 public:
  OptionList();
  OptionList(const OptionList& other);
  OptionList& operator=(const OptionList& other);
  OptionList(OptionList&&) noexcept;
  OptionList& operator=(OptionList&&) noexcept;
  ~OptionList();

  void push_back(const Option& option);
  std::size_t size() const;
  const Option& operator[](std::size_t index) const;

  // The option texts the VM is created with, in order. The VM keeps only the last
  // "-Djava.class.path=" it is given, so every class path setting (ClassPath, a SystemProperty or a
  // CustomOption naming it) is joined with ':' into one, at the place of the first.
  std::vector<std::string> vmOptionStrings() const;

 private:
  std::vector<std::unique_ptr<Option>> options_;
};

}  // namespace jace
