#ifndef DRL_SUPPORT_DRLFATALEXCEPTION_H
#define DRL_SUPPORT_DRLFATALEXCEPTION_H

#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>

// The error every failing system primitive and every broken internal limit is reported with.
// `why` is exactly 32 bits; print it with %d after a cast to int32_t where a signed code is meant.
class DrlFatalException : public std::exception {
 public:
  DrlFatalException();
  explicit DrlFatalException(const char* what);
  DrlFatalException(const char* who, const char* what);
  DrlFatalException(const char* who, const char* what, uint32_t why);
  DrlFatalException(const char* what, uint32_t why);

  // Codes arrive as int (errno values, pthread results) or wider types; these forward them
  // without ambiguity (a literal 0 would otherwise match const char* as well).
  template <typename Code, typename = std::enable_if_t<std::is_integral_v<Code> &&
                                                       !std::is_same_v<Code, uint32_t>>>
  DrlFatalException(const char* who, const char* what, Code why)
      : DrlFatalException(who, what, static_cast<uint32_t>(why)) {}
  template <typename Code, typename = std::enable_if_t<std::is_integral_v<Code> &&
                                                       !std::is_same_v<Code, uint32_t>>>
  DrlFatalException(const char* what, Code why)
      : DrlFatalException(what, static_cast<uint32_t>(why)) {}

  DrlFatalException(const DrlFatalException& other);
  DrlFatalException& operator=(const DrlFatalException& other);
  ~DrlFatalException() override;

  // Never null: an absent text is the empty string.
  const char* what() const noexcept override;
  virtual const char* who() const noexcept;
  virtual uint32_t why() const noexcept;

 private:
  std::string who_;
  std::string what_;
  uint32_t why_ = 0;
};

#endif
