# Sources of the support core, relative to support/.
set(DRL_SUPPORT_CORE_SOURCES
    DrlFatalException.cpp
    Mutex.cpp
    Sync.cpp
    RecursiveMutexInit.cpp
    drl_helpers.cpp
    timevalSubtract.cpp
    drl_log.cpp
    cpCriticalSection.cpp
    Event.cpp
    TimeOut.cpp
    mList.cpp
    mThread.cpp
    mLock.cpp
    Flag.cpp
)
