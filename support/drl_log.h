#ifndef DRL_SUPPORT_DRL_LOG_H
#define DRL_SUPPORT_DRL_LOG_H

#include <atomic>
#include <cstddef>

// One plain-text log file per process. A line of level L is written only when g_logLevel >= L;
// callers test the level themselves: 0 errors, 1 warnings, 3 notable events, 4 traces.
// Each call writes one whole line (the expanded format and one line feed), opening the file for
// that line and closing it again; the first line after load or after set_default_log_file
// truncates the file, later lines append. Lines of concurrent callers never interleave.

// Size of the path buffer: paths of this many characters or more are refused.
constexpr std::size_t DRL_LOG_PATH_SIZE = 4096;

// 0 at load. Written by set_log_level, read by every caller before it logs.
extern std::atomic<int> g_logLevel;

// Sets the log path (null: no file, lines are dropped) and makes the next line truncate the file.
// Returns 1; a path of DRL_LOG_PATH_SIZE characters or more is refused (returns 0, nothing changes).
int set_default_log_file(const char* path);
void set_log_level(int level);

void drl_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Same for a named file (null path: nothing); shares the truncation of drl_log.
void fdrl_log(const char* path, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The location line "%s(%u) : %s()".
void log_location(const char* file, unsigned line, const char* function);
void flog_location(const char* path, const char* file, unsigned line, const char* function);

// Kept for the callers of the original interface; they write nothing.
void log_time();
void flog_time(const char* path);
void log_win_err(unsigned a, unsigned b);
void flog_win_err(const char* path, unsigned a, unsigned b);

// A failed allocation: at level 0, the location line and then "Error allocating memory".
void log_alloc_failure(const char* file, unsigned line, const char* function);
#define DRL_LOG_ALLOC_FAILURE() log_alloc_failure(__FILE__, __LINE__, __func__)

namespace drl {
// Copies the current log path (terminated, cut to size) into out; for tests and diagnostics.
void logFileName(char* out, std::size_t size);
}  // namespace drl

#endif
