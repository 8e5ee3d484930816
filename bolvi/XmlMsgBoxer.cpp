#include "bolvi/XmlMsgBoxer.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "bolvi/Bolvi.h"
#include "bolvi/LinkThread.h"
#include "support/drl_log.h"

namespace {

constexpr int kMatchComplete = 5;
const char kReadSource[] = "Msg Boxer (Reader)";

// Up to five bytes of a tag as they will be stored (7 bits each).
struct Masked {
  char bytes[5];
  int n;
  bool operator==(const char* tag) const { return std::memcmp(bytes, tag, static_cast<size_t>(n)) == 0; }
  void copy(char* out, size_t count) const { std::memcpy(out, bytes, count); }
};

Masked masked(const char* in, int n) {
  Masked m{};
  m.n = n;
  for (int k = 0; k < n; ++k) m.bytes[k] = static_cast<char>(in[k] & 0x7F);
  return m;
}

// How many bytes after a "<" complete the exact tag "msg>" (4) or "/msg>" (5), as the tag matcher
// would see them (7 bits each); 0 for any other form, or when the chunk ends first.
int exactTagRest(const char* in, int rest) {
  if (rest >= 8) {
    uint64_t word;
    std::memcpy(&word, in, 8);
    word &= 0x7F7F7F7F7F7F7F7Full;
    // Little-endian images of "/msg>" and "msg>" in the low bytes.
    constexpr uint64_t kClose = 0x3E67736D2Full, kOpen = 0x3E67736Dull;
    if ((word & 0xFFFFFFFFFFull) == kClose) return 5;
    if ((word & 0xFFFFFFFFull) == kOpen) return 4;
    return 0;
  }
  if (rest >= 5 && masked(in, 5) == "/msg>") return 5;
  if (rest >= 4 && masked(in, 4) == "msg>") return 4;
  return 0;
}

// Copies body bytes masked to 7 bits, eight at a time, up to and including the first "<" among
// whole words that fit in n; returns how many it stored. The rest is left to the byte loop.
uint32_t copyBodyWords(const char* in, char* out, uint32_t n) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  constexpr uint64_t kLess = kOnes * static_cast<uint8_t>('<');
  uint32_t k = 0;
  while (k + 8 <= n) {
    uint64_t word;
    std::memcpy(&word, in + k, 8);
    word &= kLow7;
    std::memcpy(out + k, &word, 8);
    const uint64_t x = word ^ kLess;
    const uint64_t hit = (x - kOnes) & ~x & kHigh;
    if (hit != 0) return k + static_cast<uint32_t>(__builtin_ctzll(hit) / 8) + 1;
    k += 8;
  }
  return k;
}

}  // namespace

XmlMsgBoxer::XmlMsgBoxer(Bolvi* controller, XmlMsgQueue* queue)
    : mThread(nullptr, 5), controller_(controller), queue_(queue) {
  setPriority(7);
  // Counted with the controller's own ref: the controller lock is held here, and nothing may wait
  // for the registry lock under it.
  controller_->ref();
}

XmlMsgBoxer::~XmlMsgBoxer() {
  for (int i = 0; i < pendingCount_; ++i) freeMsg(pending_[i]);
}

void XmlMsgBoxer::run(void*) {
  bolvi_link::runLinkThread("XmlMsgBoxer::run", kReadSource, stop_, controller_, queue_,
                            [this] { return controller_->getReader() == this; },
                            [this] { body(); });
}

void XmlMsgBoxer::body() {
  const unsigned size = controller_->getDeviceDefaultReadSize();
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size + 1]);
  if (!buffer) {
    if (g_logLevel >= 0) log_alloc_failure(__FILE__, __LINE__, "XmlMsgBoxer::run");
    controller_->invalidate("sg Boxer (Reader)", 0);
    stop_.store(1);
  }
  bolvi_link::ifRecorded(controller_, [this] { return controller_->getReader() == this; },
                         [this] { queue_->open(); });
  while (!stop_.load()) {
    unsigned long count = 0;
    const uint32_t generation = controller_->getAbortGeneration();
    const int code = controller_->deviceRead(buffer.get(), size, &count, kBolviReadTimeoutMs);
    // Asked to stop while the read was pending: whatever it brought (data, an abort, the error
    // of a closed device) belongs to nobody any more, and it is no reason to invalidate.
    if (stop_.load()) break;
    // Failed by an abort that stopping the writer sent to the whole device: keep what arrived
    // before it and read again.
    if (code != 0 && controller_->abortedSince(generation)) {
      if (count > 0 && count <= size &&
          !process_new_data(reinterpret_cast<char*>(buffer.get()), static_cast<int>(count))) {
        if (g_logLevel >= 3) drl_log("XmlMsgBoxer::process_new_data() Failed");
        controller_->invalidate("g Boxer (Reader)", 0);
        stop_.store(1);
      }
      continue;
    }
    if (code != 0) {
      if (g_logLevel >= 3) {
        drl_log("%s: Unexpected Read Err: %u", "XmlMsgBoxer::run", static_cast<unsigned>(code));
      }
      controller_->invalidate(kReadSource, code);
      stop_.store(1);
    } else if (count == 0) {
      if (g_logLevel >= 4) drl_log("READ returned 0 bytes");
      mThread::nap(kBolviEmptyReadNapMs);
    } else if (!process_new_data(reinterpret_cast<char*>(buffer.get()),
                                 static_cast<int>(count))) {
      if (g_logLevel >= 3) drl_log("XmlMsgBoxer::process_new_data() Failed");
      controller_->invalidate("g Boxer (Reader)", 0);
      stop_.store(1);
    }
  }
}

int XmlMsgBoxer::startMessage() {
  if (!work_) {
    work_.reset(allocMsg(kBolviFirstMsgBuffer));
    if (!work_) {
      if (g_logLevel >= 0) log_alloc_failure(__FILE__, __LINE__, "XmlMsgBoxer::process_new_data");
      return 0;
    }
  }
  current_ = work_.get();
  current_->length = 0;
  current_->matchState = 0;
  current_->waitingForStart = 1;
  current_->closingTag = 0;
  return 1;
}

int XmlMsgBoxer::growMessage() {
  const uint32_t capacity = current_->capacity * 2;
  if (capacity > kBolviLargestMsgBuffer) {
    if (g_logLevel >= 0) drl_log("Message from device is too long. (%u bytes)", capacity);
    return 0;
  }
  char* grown = new (std::nothrow) char[capacity];
  if (!grown) {
    if (g_logLevel >= 0) log_alloc_failure(__FILE__, __LINE__, "XmlMsgBoxer::process_new_data");
    return 0;
  }
  std::memcpy(grown, current_->buffer, current_->length);
  delete[] current_->buffer;
  current_->buffer = grown;
  current_->capacity = capacity;
  return 1;
}

int XmlMsgBoxer::process_new_data(char* data, int length) {
  const int result = frame(data, length);
  // Messages completed before a failure are delivered all the same.
  flush();
  return result;
}

int XmlMsgBoxer::frame(char* data, int length) {
  for (int i = 0; i < length; ++i) {
    if (!current_ && !startMessage()) return 0;
    _EI_MSG* msg = current_;
    if (msg->length + 1 >= msg->capacity && !growMessage()) return 0;
    if (msg->matchState == 0 && !msg->waitingForStart) {
      // Body of a started message: nothing happens until the next "<", so copy up to it (or up
      // to the point where the buffer must grow) in one run.
      const uint32_t room = msg->capacity - 1 - msg->length;
      const uint32_t left = static_cast<uint32_t>(length - i);
      uint32_t n = room < left ? room : left;
      char* out = msg->buffer + msg->length;
      const char* in = data + i;
      uint32_t k = copyBodyWords(in, out, n);
      if (k > 0 && out[k - 1] == '<') {
        msg->matchState = 1;
        n = k;  // stop here: the tag matcher takes over
      }
      while (k < n) {
        const char c = static_cast<char>(in[k] & 0x7F);
        out[k++] = c;
        if (c == '<') {
          msg->matchState = 1;
          break;
        }
      }
      msg->length += k;
      i += static_cast<int>(k) - 1;
      continue;
    }
    if (msg->matchState == 1 && !msg->closingTag && msg->length + 6 < msg->capacity) {
      // The exact tags "<msg>" and "</msg>" in one step: the same result as matching them
      // byte by byte, which stays for every other form and for tags cut by a chunk.
      const int taken = exactTagRest(data + i, length - i);
      if (taken > 0) {
        masked(data + i, taken).copy(msg->buffer + msg->length, static_cast<size_t>(taken));
        msg->length += static_cast<uint32_t>(taken);
        msg->closingTag = taken == 5;
        msg->matchState = kMatchComplete;
        i += taken - 1;
        if (!afterTag()) return 0;
        continue;
      }
    }
    const char c = static_cast<char>(data[i] & 0x7F);
    // Spaces between messages are dropped, unless a tag has begun to match.
    if (msg->waitingForStart && msg->matchState == 0 && c == ' ') continue;
    msg->buffer[msg->length++] = c;

    switch (msg->matchState) {
      case 0:
        if (c == '<') msg->matchState = 1;
        break;
      case 1:
        if (c == 'm') {
          msg->matchState = 2;
        } else if (c == '/') {
          msg->closingTag = 1;
        } else {
          msg->matchState = 0;
          msg->closingTag = 0;
        }
        break;
      case 2:
      case 3:
        if (c == (msg->matchState == 2 ? 's' : 'g')) {
          ++msg->matchState;
        } else {
          msg->matchState = 0;
          msg->closingTag = 0;
        }
        break;
      case 4:
        if (c == '>') {
          msg->matchState = kMatchComplete;
        } else if (c == '<') {
          msg->matchState = 1;
          msg->closingTag = 0;
        }
        break;
      default:
        break;
    }

    if (msg->matchState == kMatchComplete && !afterTag()) return 0;
  }
  return 1;
}

int XmlMsgBoxer::afterTag() {
  if (!completedTag()) return 0;
  if (current_) {
    current_->matchState = 0;
    current_->closingTag = 0;
  }
  return 1;
}

int XmlMsgBoxer::completedTag() {
  _EI_MSG* msg = current_;
  if (msg->waitingForStart) {
    if (!msg->closingTag) {
      // Opening tag: whatever came before it stays at the front of the message.
      msg->waitingForStart = 0;
    } else {
      // Closing tag before any opening tag: the collected bytes are discarded.
      msg->length = 0;
      msg->buffer[0] = 0;
      countBadMessage();
    }
    return 1;
  }
  if (msg->closingTag) {
    msg->buffer[msg->length++] = 0;
    current_ = nullptr;
    return complete(msg);
  }
  // A second opening tag inside a message: restart it as a bare opening tag.
  std::memcpy(msg->buffer, "<msg>", 6);
  msg->length = 5;
  countBadMessage();
  return 1;
}

int XmlMsgBoxer::complete(_EI_MSG* msg) {
  _EI_MSG* copy = allocMsgText(msg->buffer, msg->length);
  if (!copy) {
    if (g_logLevel >= 0) log_alloc_failure(__FILE__, __LINE__, "XmlMsgBoxer::process_new_data");
    return 0;
  }
  pending_[pendingCount_++] = copy;
  if (pendingCount_ == kBatch) flush();
  return 1;
}

void XmlMsgBoxer::flush() {
  if (pendingCount_ == 0) return;
  const int n = pendingCount_;
  pendingCount_ = 0;
  int taken = 0;
  {
    // The stop flag is set under the controller lock, so a reader that has been told to stop can
    // never slip a message into the queue of a session opened after it.
    std::lock_guard<cpCriticalSection> guard(controller_->getLock());
    if (!stop_.load()) {
      taken = queue_->enqueueMany(pending_, n);
      for (int i = taken; i < n; ++i) queue_->incDumpCount();
    }
  }
  for (int i = taken; i < n; ++i) freeMsg(pending_[i]);
}

void XmlMsgBoxer::countBadMessage() {
  flush();  // counted after the messages completed before it, as they arrived
  std::lock_guard<cpCriticalSection> guard(controller_->getLock());
  if (!stop_.load()) queue_->incBadMsgCount();
}
