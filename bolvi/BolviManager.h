#ifndef DRL_BOLVI_BOLVIMANAGER_H
#define DRL_BOLVI_BOLVIMANAGER_H

#include <memory>

#include "support/NoDestroy.h"
#include "support/cpCriticalSection.h"

class Bolvi;

// The process-wide registry of controller objects under random integer handles (at least 256).
// It owns one reference of each registered controller. Its lock is the outermost lock of the
// controller link: registry, then controller, then queue.
class BolviManager {
 public:
  // The random source of the handles; the C library's rand() unless a test replaces it.
  using RandomSource = int (*)();

  BolviManager();  // starts the driver
  ~BolviManager(); // shuts every controller down, then stops the driver
  BolviManager(const BolviManager&) = delete;
  BolviManager& operator=(const BolviManager&) = delete;

  int getNumBolvis();
  // From position index upward, the handle of the first controller that is valid and not a
  // ghost; 0 when there is none (also for a negative index).
  int getBolviHandle(int index);
  // The controller with this handle, whatever its state, with one reference added; or null.
  Bolvi* grabBolvi(int handle);
  // Gives a reference back; never deletes (null is ignored).
  void releaseBolvi(Bolvi* b);
  // Drops the unreferenced invalid or removed controllers, asks the driver for the attached
  // ones and registers a new object for each serial number not yet held.
  void refresh();
  int makeBolviHandle();

  // Caller holds the lock.
  void addBolvi(Bolvi* b);
  void removeBolvi(int index);
  void removeBolvi(Bolvi* b);
  Bolvi* getBolvi(int index);

  int getCapacity();
  void setRandomSource(RandomSource source);

 private:
  // Never destroyed: a reader or writer thread that was only told to stop (by an invalidation)
  // may still give its reference back through the registry after the registry has gone.
  NoDestroy<cpCriticalSection> lock_;
  std::unique_ptr<Bolvi*[]> bolvis_;
  int count_ = 0;
  int capacity_ = 0;
  RandomSource random_;
};

// The one registry of the library, built while the library loads.
extern BolviManager gBolviMgr;

#endif
