// Finding an installed Java runtime on Linux when the caller named no VM library.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "lumoraLib/JavaHome.h"

namespace drl::lumora {

// The VM library's paths below a Java home, in the order they are tried, for the architecture of
// this build: the 32-bit x86 client VM of the old JREs; on 64-bit builds the server VM of current
// JDKs ("lib/server"), then the one below a Java 8 JDK's own runtime ("jre/lib/<arch>/server"),
// then the one of a standalone Java 8 runtime ("lib/<arch>/server").
const std::vector<std::string>& linuxVmLibSubpaths();

// The number at the start of `text` (strtol with base 0: sign, "0x" and leading-zero octal
// accepted); *end is set after it. No digit, or a value outside int range: 0 and *end = null.
int parseVersionPart(const char* text, char** end);

struct JavaVersion {
  int major = 0;
  int minor = 0;
  int micro = 0;
  int update = 0;
};

// Reads major "." minor "." micro "_" update from `text`; parts not present stay 0.
JavaVersion parseJavaVersion(const char* text);

// Orders versions part by part (major first).
bool newerThan(const JavaVersion& a, const JavaVersion& b);

// `dir` + "/" + the best Java home directly inside `dir`, or the empty text: entries named
// jre*, jdk*, j2re* or j2sdk* of version 1.4 or later that hold the VM library; the newest wins,
// of equal versions the one listed first.
std::string scanJavaDir(const char* dir);

// The system's Java directory.
extern const char* const kLinuxSystemJavaDir;

// The VM library to load: JAVA_HOME when it holds one, else the best home in $HOME/java, else
// the best in the system directory (places.systemPlace). Nothing found: the three lines on `err`
// and the empty text.
std::string linuxVmSearch(const VmSearchPlaces& places, std::FILE* err);

}  // namespace drl::lumora
