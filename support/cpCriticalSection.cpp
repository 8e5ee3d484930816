/*
 * Wraps one pthread mutex set up as recursive: a thread holding it may lock again and must unlock
 * as often.
 */
#include "support/cpCriticalSection.h"

#include "support/RecursiveMutexInit.h"

cpCriticalSection::cpCriticalSection() { drl::initRecursiveMutexQuiet(&mutex_); }

cpCriticalSection::~cpCriticalSection() { (void)pthread_mutex_destroy(&mutex_); }

void cpCriticalSection::lock() { (void)pthread_mutex_lock(&mutex_); }

void cpCriticalSection::unlock() { (void)pthread_mutex_unlock(&mutex_); }
