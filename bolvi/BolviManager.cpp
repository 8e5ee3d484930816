#include "bolvi/BolviManager.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "bolvi/Bolvi.h"
#include "bolvi/BolviEnumList.h"
#include "support/drl_log.h"

namespace {

constexpr int kLowestHandle = 256;
// The stored serial number holds at most this many characters; the driver may list longer ones.
constexpr std::size_t kStoredSerialChars = 32;

int cRandom() { return std::rand(); }

}  // namespace

BolviManager gBolviMgr;

BolviManager::BolviManager() : random_(&cRandom) { Bolvi::platInitLibrary(); }

BolviManager::~BolviManager() {
  if (g_logLevel >= 4) drl_log("%s - begin", "~BolviManager");
  if (bolvis_ && g_logLevel >= 4) drl_log("%s() : m_bolviCount = %d", "~BolviManager", count_);
  // Without the registry lock: the threads stopped here still give their references back
  // through it on their way out.
  while (count_ > 0) {
    Bolvi* b = bolvis_[0];
    removeBolvi(0);
    b->shutdown();
    const int refs = b->getRefCount();
    if (refs == 1) {
      delete b;
    } else if (g_logLevel >= 3) {
      drl_log("%s() : Could not delete Native Bolvi. RefCount = %d", "~BolviManager", refs);
    }
  }
  bolvis_.reset();
  capacity_ = 0;
  Bolvi::platShutdownLibrary();
  if (g_logLevel >= 4) drl_log("%s - end", "~BolviManager");
}

int BolviManager::getNumBolvis() {
  std::lock_guard<cpCriticalSection> guard(lock_.get());
  return count_;
}

int BolviManager::getBolviHandle(int index) {
  std::lock_guard<cpCriticalSection> guard(lock_.get());
  if (index < 0) return 0;
  for (int i = index; i < count_; ++i) {
    Bolvi* b = bolvis_[i];
    if (b->isValid() && !b->isGhost()) return b->getHandle();
  }
  return 0;
}

Bolvi* BolviManager::grabBolvi(int handle) {
  std::lock_guard<cpCriticalSection> guard(lock_.get());
  for (int i = 0; i < count_; ++i) {
    Bolvi* b = bolvis_[i];
    if (b->getHandle() == handle) {
      b->ref();
      return b;
    }
  }
  return nullptr;
}

void BolviManager::releaseBolvi(Bolvi* b) {
  if (!b) return;
  std::lock_guard<cpCriticalSection> guard(lock_.get());
  b->unref();
}

void BolviManager::refresh() {
  {
    std::lock_guard<cpCriticalSection> guard(lock_.get());
    int i = 0;
    while (i < count_) {
      Bolvi* b = bolvis_[i];
      if ((b->isValid() && !b->isGhost()) || b->getRefCount() != 1) {
        ++i;
        continue;
      }
      b->shutdown();
      removeBolvi(i);
      delete b;
    }
  }

  // A list of this call's own: two Java threads may refresh at once. The enumeration runs
  // without the registry lock, so calls on other controllers are not held up by it.
  BolviEnumList list;
  Bolvi::platEnumBolvis(&list);

  {
    std::lock_guard<cpCriticalSection> guard(lock_.get());
    for (BolviEnumEntry* entry = list.getFirst(); entry; entry = list.getNext()) {
      bool known = false;
      for (int i = 0; i < count_ && !known; ++i) {
        Bolvi* b = bolvis_[i];
        // Compared at the length the controller stores, so that a serial number longer than
        // that still finds its controller.
        known = !b->isGhost() &&
                std::strncmp(b->getSerialNum(), entry->getSerialNum(), kStoredSerialChars) == 0;
      }
      if (known) continue;
      // Owned here until the registry holds it, also when growing the array fails.
      std::unique_ptr<Bolvi> created(Bolvi::createBolvi(makeBolviHandle()));
      if (!created) continue;
      if (created->init(const_cast<char*>(entry->getPath()), entry->getDriverId()) == 0) {
        addBolvi(created.get());
        created.release();
      }
    }
  }
  list.clear();
}

int BolviManager::makeBolviHandle() {
  std::lock_guard<cpCriticalSection> guard(lock_.get());
  for (;;) {
    int r = random_();
    if (r >= 0 && r < kLowestHandle) r += kLowestHandle;
    bool taken = false;
    for (int i = 0; i < count_ && !taken; ++i) taken = bolvis_[i]->getHandle() == r;
    if (!taken) return r;
  }
}

void BolviManager::addBolvi(Bolvi* b) {
  if (count_ == capacity_) {
    const int grown = capacity_ * 2 + 1;
    std::unique_ptr<Bolvi*[]> slots(new Bolvi*[grown]());
    for (int i = 0; i < count_; ++i) slots[i] = bolvis_[i];
    bolvis_ = std::move(slots);
    capacity_ = grown;
  }
  bolvis_[count_++] = b;
}

void BolviManager::removeBolvi(int index) {
  if (index < 0 || index >= count_) return;
  for (int i = index; i + 1 < count_; ++i) bolvis_[i] = bolvis_[i + 1];
  bolvis_[--count_] = nullptr;
}

void BolviManager::removeBolvi(Bolvi* b) {
  for (int i = 0; i < count_; ++i) {
    if (bolvis_[i] == b) {
      removeBolvi(i);
      return;
    }
  }
}

Bolvi* BolviManager::getBolvi(int index) {
  if (index < 0 || index >= count_) return nullptr;
  return bolvis_[index];
}

int BolviManager::getCapacity() {
  std::lock_guard<cpCriticalSection> guard(lock_.get());
  return capacity_;
}

void BolviManager::setRandomSource(RandomSource source) {
  std::lock_guard<cpCriticalSection> guard(lock_.get());
  random_ = source ? source : &cRandom;
}
