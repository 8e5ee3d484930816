/*
 * Turns a status code into its fixed English text by searching a constant table. The table is
 * separate from the constants in the status namespace and covers more codes than they name, for
 * instance 1001 and 2007. A new code needs an entry here, or its message will be empty.
 */
#include "lumoraLib/StatusCodes.h"

namespace drl::lumora {
namespace {

// One table row; message points to a string literal, so it stays valid for the whole run and must
// not be freed.
struct CodeMessage {
  int code;
  const char* message;
};

// The texts are part of the interface (callers compare and show them), spelling included.
constexpr CodeMessage kMessages[] = {
    {0, "The operation was successful."},
    {1000, "A general exception error occurred."},
    {1001, "An error occurred while allocating memory."},
    {1002, "The specified file cannot be found."},
    {1003, "Access to the specified file is denied."},
    {1004, "A required library was not found or failed to load."},
    {1005, "A required function was not found in the library."},
    {1015, "The specified pod handle is invalid."},
    {1022, "The specified servo ID is invalid."},
    {1023, "The specified servo property is invalid."},
    {1032, "An inappropriate NULL pointer was encountered."},
    {1033, "Administrative privileges are required to perform the operation."},
    {2000, "The function is not yet implemented."},
    {2001, "An error occurred while unloading the library."},
    {2002, "An error occurred while initializing the JVM."},
    {2003, "The specified host could not be found."},
    {2004, "An unexpected IO error occurred."},
    {2005, "An unsuppored version was encountered."},
    {2006, "The specified function cannot be performed at this time."},
    {2007, "An illegal argument was passed to the function."},
    {2008, "Buffer size too small to hold all data."},
    {2009, "The specified morvek handle is invalid."},
    {2010, "The specified bolvi handle is invalid."},
    {2011, "The specified pod ID is invalid."},
    {2012, "The specified digout ID is invalid."},
    {2013, "The specified sensor ID is invalid."},
    {2014, "The JVM has not been initialzed."},
    {2015, "A suitable JVM could not be found in the system."},
};

}  // namespace

const char* getErrMsg(int code) noexcept {
  // The codes have gaps, such as 1005 to 1015, so they cannot serve as indexes and the rows are
  // compared in turn. For 1015 the eighth row matches.
  for (const CodeMessage& entry : kMessages) {
    if (entry.code == code) return entry.message;
  }
  // A code in a gap, such as 1006, or a negative one ends here. The empty text spares callers a
  // null check.
  return "";
}

}  // namespace drl::lumora
