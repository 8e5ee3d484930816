package drl.jni;

import java.util.ArrayList;
import java.util.List;

/** Remembers the Java threads that called record, to see them leave the VM. */
public class ThreadProbe {
    private static final List<Thread> seen = new ArrayList<>();

    public static synchronized void record() { seen.add(Thread.currentThread()); }

    public static synchronized int recorded() { return seen.size(); }

    public static synchronized void clear() { seen.clear(); }

    /** Waits up to ms for every recorded thread to end; true when none is alive. */
    public static boolean awaitAllEnded(long ms) throws InterruptedException {
        List<Thread> threads;
        synchronized (ThreadProbe.class) { threads = new ArrayList<>(seen); }
        for (Thread t : threads) {
            t.join(ms);
            if (t.isAlive()) return false;
        }
        return true;
    }
}
