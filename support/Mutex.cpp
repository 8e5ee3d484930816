#include "support/Mutex.h"

#include <cerrno>

#include "support/DrlFatalException.h"
#include "support/RecursiveMutexInit.h"

Mutex::Mutex() { drl::initRecursiveMutex(&mutex_, "Mutex Constructor"); }

Mutex::~Mutex() { (void)pthread_mutex_destroy(&mutex_); }

int Mutex::lock() {
  int rc = pthread_mutex_lock(&mutex_);
  if (rc != 0) throw DrlFatalException("Mutex::lock", "Failed to lock mutex.", rc);
  return 0;
}

bool Mutex::tryLock() {
  int rc = pthread_mutex_trylock(&mutex_);
  if (rc == EBUSY) return false;
  if (rc != 0) throw DrlFatalException("Mutex::tryLock", "Failed to lock mutex.", rc);
  return true;
}

int Mutex::unlock() {
  int rc = pthread_mutex_unlock(&mutex_);
  if (rc != 0) throw DrlFatalException("Mutex::unlock", "Failed to unlock mutex.", rc);
  return 0;
}
