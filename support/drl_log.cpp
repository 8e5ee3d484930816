#include "support/drl_log.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/ConstInit.h"

// Every global here is constant-initialised and trivially destructible: other translation units
// log from their static constructors and destructors.
DRL_CONSTINIT std::atomic<int> g_logLevel{0};

namespace {

DRL_CONSTINIT char g_szDefaultLogFile[DRL_LOG_PATH_SIZE] = "drlLog.txt";
// 0: the next line truncates the file; 1: lines append.
DRL_CONSTINIT std::atomic<int> g_doAppend{0};
// Serialises the open-write-close of a line and guards the path: lines of several threads
// stay whole and in the order of their writes. A leaf lock: nothing is called while it is held
// but the file calls.
DRL_CONSTINIT pthread_mutex_t gLogMutex = PTHREAD_MUTEX_INITIALIZER;

struct LogLock {
  LogLock() { (void)pthread_mutex_lock(&gLogMutex); }
  ~LogLock() { (void)pthread_mutex_unlock(&gLogMutex); }
  LogLock(const LogLock&) = delete;
  LogLock& operator=(const LogLock&) = delete;
};

// A formatted line with its line feed; short lines stay on the stack.
class LineBuffer {
 public:
  LineBuffer(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(stack_, sizeof stack_ - 1, format, args);
    if (n < 0) n = 0;
    size_t len = static_cast<size_t>(n);
    if (len >= sizeof stack_ - 1) {
      heap_ = static_cast<char*>(std::malloc(len + 2));
      if (heap_ != nullptr) {
        std::vsnprintf(heap_, len + 1, format, again);
      } else {
        len = sizeof stack_ - 2;  // keep what fits rather than lose the line
      }
    }
    va_end(again);
    char* text = heap_ ? heap_ : stack_;
    text[len] = '\n';
    data_ = text;
    size_ = len + 1;
  }
  ~LineBuffer() { std::free(heap_); }
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  const char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  char stack_[1024];
  char* heap_ = nullptr;
  const char* data_ = nullptr;
  size_t size_ = 0;
};

// Opens path for one line (truncating when this is the first line since the name was set),
// writes the line and closes the file. Called with the log lock held.
void writeLine(const char* path, const LineBuffer& line) {
  // The truncation is used up before the open, also when the open fails.
  int truncate = g_doAppend.exchange(1) == 0;
  if (path == nullptr || path[0] == '\0') return;
  int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0);
  int fd;
  do {
    fd = open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return;
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;  // write errors are ignored
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  (void)close(fd);
}

void vlogTo(const char* path, bool useDefault, const char* format, va_list args) {
  if (format == nullptr) return;
  if (!useDefault && path == nullptr) return;
  LineBuffer line(format, args);
  LogLock guard;
  writeLine(useDefault ? g_szDefaultLogFile : path, line);
}

}  // namespace

int set_default_log_file(const char* path) {
  LogLock guard;
  if (path == nullptr) {
    g_szDefaultLogFile[0] = '\0';
  } else {
    size_t len = strnlen(path, DRL_LOG_PATH_SIZE);
    // A cut path would name another file: refuse it whole.
    if (len >= DRL_LOG_PATH_SIZE) return 0;
    std::memcpy(g_szDefaultLogFile, path, len + 1);
  }
  g_doAppend.store(0);
  return 1;
}

void set_log_level(int level) { g_logLevel.store(level); }

void drl_log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vlogTo(nullptr, true, format, args);
  va_end(args);
}

void fdrl_log(const char* path, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vlogTo(path, false, format, args);
  va_end(args);
}

void log_location(const char* file, unsigned line, const char* function) {
  drl_log("%s(%u) : %s()", file ? file : "", line, function ? function : "");
}

void flog_location(const char* path, const char* file, unsigned line, const char* function) {
  fdrl_log(path, "%s(%u) : %s()", file ? file : "", line, function ? function : "");
}

void log_time() {}
void flog_time(const char*) {}
void log_win_err(unsigned, unsigned) {}
void flog_win_err(const char*, unsigned, unsigned) {}

void log_alloc_failure(const char* file, unsigned line, const char* function) {
  if (g_logLevel.load() >= 0) {
    log_location(file, line, function);
    drl_log("Error allocating memory");
  }
}

namespace drl {

void logFileName(char* out, std::size_t size) {
  if (out == nullptr || size == 0) return;
  LogLock guard;
  size_t len = strnlen(g_szDefaultLogFile, DRL_LOG_PATH_SIZE);
  if (len >= size) len = size - 1;
  std::memcpy(out, g_szDefaultLogFile, len);
  out[len] = '\0';
}

}  // namespace drl
