/*
 * Converts between UTF-8 and UTF-16 and, on top of that, between std::string and Java strings.
 * Malformed input does not fail: each broken part becomes U+FFFD. Java text is moved as UTF-16
 * units because JNI's own UTF functions use modified UTF-8, which encodes NUL and characters above
 * U+FFFF differently.
 */
#include "jace/Utf16.h"

#include <cstdint>

#include "jace/JNIException.h"

namespace jace {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // Splits the 20 bits left after the subtraction into two halves. U+1F600 leaves 0xF600, giving
    // 0xD83D and 0xDE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// Picks the shortest form for c. U+20AC falls in the three-byte range and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::u16string utf8ToUtf16(const std::string& text) {
  std::u16string out;
  // Enough for any input, since no sequence yields more units than it has bytes.
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    unsigned char lead = *p;
    int extra = 0;
    char32_t c = 0;
    // The smallest value that needs this sequence length. It rejects overlong forms: C0 80 decodes
    // to 0, below 0x80, and is replaced.
    char32_t least = 0;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07, least = 0x10000;
    } else {
      appendUtf16(out, kReplacement);
      ++p;
      continue;
    }
    int taken = 0;
    // Stops at the end of the text or at the first byte that is not a continuation. For E2 41,
    // taken stays 0, so only E2 is replaced and 41 is then read as "A".
    while (taken < extra && p + 1 + taken < end && (p[1 + taken] & 0xC0) == 0x80) {
      c = (c << 6) | (p[1 + taken] & 0x3F);
      ++taken;
    }
    if (taken < extra || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      // A broken sequence becomes one replacement; the continuation bytes read go with it.
      appendUtf16(out, kReplacement);
      p += 1 + taken;
      continue;
    }
    appendUtf16(out, c);
    p += 1 + extra;
  }
  return out;
}

std::string utf16ToUtf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra ++i
      // skips the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form.
      c = kReplacement;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::string javaStringToUtf8(JNIEnv* env, jstring text) {
  if (text == nullptr) return std::string();
  jsize length = env->GetStringLength(text);
  std::u16string units(static_cast<std::size_t>(length), u'\0');
  if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(&units[0]));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    throw JNIException("String::getCString\nUnable to read the Java string.");
  }
  return utf16ToUtf8(units);
}

jstring newJavaString(JNIEnv* env, const std::string& text) {
  std::u16string units = utf8ToUtf16(text);
  // jsize is a signed 32-bit type, so a larger count would not survive the cast below.
  if (units.size() > static_cast<std::size_t>(INT32_MAX)) throw JNIException("String::String\nThe text is too long for a Java string.");
  jstring made = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
  if (made == nullptr) {
    env->ExceptionClear();
    throw JNIException("String::String\nUnable to create the Java string.");
  }
  // The caller receives a local reference and has to release it.
  return made;
}

}  // namespace jace
