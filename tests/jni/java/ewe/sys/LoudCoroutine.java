package ewe.sys;

/** Overrides wakeup: the bridge must call Coroutine's own (non-virtual call). */
public class LoudCoroutine extends Coroutine {
    @Override
    public void wakeup() { overriddenWakeups++; }
}
