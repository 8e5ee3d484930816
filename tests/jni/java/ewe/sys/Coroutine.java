package ewe.sys;

/** Stand-in of the Ewe coroutine class. */
public class Coroutine {
    public static Coroutine current = new Coroutine();
    public int wakeups;
    public int overriddenWakeups;

    public static Coroutine getCurrent() { return current; }

    public void wakeup() { wakeups++; }
}
