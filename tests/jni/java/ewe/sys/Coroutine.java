package ewe.sys;

/** Stand-in of the Ewe coroutine class. */
public class Coroutine {
    public static Coroutine current = new Coroutine();
    private static final ThreadLocal<Coroutine> own = new ThreadLocal<>();
    private static final Object gate = new Object();
    private static boolean gateClosed;
    private static int blocked;

    public int wakeups;
    public int overriddenWakeups;
    /** A wake-up throws after it has been counted. */
    public boolean failWakeup;
    private Thread lastWaker;

    /** The calling thread's own coroutine when it set one, else the shared one. */
    public static Coroutine getCurrent() {
        Coroutine mine = own.get();
        return mine != null ? mine : current;
    }

    public static void setOwn(Coroutine coroutine) { own.set(coroutine); }

    public void wakeup() {
        synchronized (gate) {
            while (gateClosed) {
                blocked++;
                gate.notifyAll();
                try {
                    gate.wait();
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                    return;
                } finally {
                    blocked--;
                }
            }
        }
        synchronized (this) {
            wakeups++;
            lastWaker = Thread.currentThread();
            notifyAll();
        }
        if (failWakeup) throw new IllegalStateException("wake-up failed");
    }

    /** Waits up to ms for at least n wake-ups. */
    public synchronized boolean awaitWakeups(int n, long ms) throws InterruptedException {
        long end = System.currentTimeMillis() + ms;
        while (wakeups < n) {
            long left = end - System.currentTimeMillis();
            if (left <= 0) return false;
            wait(left);
        }
        return true;
    }

    /** Waits up to ms for the thread of the last wake-up to end (to leave the VM). */
    public boolean awaitWakerEnded(long ms) throws InterruptedException {
        Thread waker;
        synchronized (this) { waker = lastWaker; }
        if (waker == null) return false;
        waker.join(ms);
        return !waker.isAlive();
    }

    /** Wake-ups block until the gate opens again. */
    public static void closeGate() {
        synchronized (gate) { gateClosed = true; }
    }

    public static void openGate() {
        synchronized (gate) {
            gateClosed = false;
            gate.notifyAll();
        }
    }

    /** Waits up to ms until a wake-up is blocked at the closed gate. */
    public static boolean awaitBlocked(long ms) throws InterruptedException {
        long end = System.currentTimeMillis() + ms;
        synchronized (gate) {
            while (blocked == 0) {
                long left = end - System.currentTimeMillis();
                if (left <= 0) return false;
                gate.wait(left);
            }
        }
        return true;
    }
}
