package drl.bolvi;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.fail;

import com.dralo.bolvi.NativeBolvi;
import com.dralo.bolvi.NativeBolviException;
import com.dralo.bolvi.NativeBolviInfo;
import java.nio.charset.StandardCharsets;
import java.util.Collection;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.TreeSet;

/** What the Java tests that drive controllers through a shipped drlBolviJni share. */
public final class ControllerKit {
    /** The message the simulated firmwares send on their own. */
    public static final String PERIODIC = "<msg>periodic</msg>";

    private ControllerKit() {}

    /** The usable controllers Java lists, serial number to handle. */
    public static Map<String, Integer> listed() {
        Map<String, Integer> m = new LinkedHashMap<>();
        NativeBolviInfo info = new NativeBolviInfo();
        for (int i = 0; NativeBolvi.getBolviInfo(info, i) == 1; ++i) {
            m.putIfAbsent(info.serial, info.handle);
        }
        return m;
    }

    public static int handleOf(String serial) {
        Integer h = listed().get(serial);
        if (h == null) {
            fail("no controller " + serial + " listed: " + listed());
        }
        return h;
    }

    public static String text(byte[] buf, int n) {
        return new String(buf, 0, n, StandardCharsets.ISO_8859_1);
    }

    /** Waits for the next message and reads it; returns its length. */
    public static int waitAndRead(int handle, long waitMs) throws NativeBolviException {
        assertEquals(1, NativeBolvi.waitForMsgAvail(handle, (int) waitMs));
        return NativeBolvi.readMsgBytes(handle, new byte[64]);
    }

    /** The next message that is not the firmware's periodic one. */
    public static String nextOwnMessage(int handle, long waitMs) throws NativeBolviException {
        long deadline = System.currentTimeMillis() + waitMs;
        byte[] buf = new byte[8192];
        while (System.currentTimeMillis() < deadline) {
            if (NativeBolvi.waitForMsgAvail(handle, 200) == 0) {
                continue;
            }
            int n = NativeBolvi.readMsgBytes(handle, buf);
            if (n > 0 && !text(buf, n).equals(PERIODIC)) {
                return text(buf, n);
            }
        }
        fail("no message arrived");
        return null;
    }

    /** Reads until the controller's invalidation surfaces; returns the exception's message. */
    public static String readUntilRefused(int handle, long waitMs) {
        long deadline = System.currentTimeMillis() + waitMs;
        byte[] buf = new byte[8192];
        try {
            while (System.currentTimeMillis() < deadline) {
                NativeBolvi.waitForMsgAvail(handle, 50);
                NativeBolvi.readMsgBytes(handle, buf);
            }
        } catch (NativeBolviException e) {
            return e.getMessage();
        }
        fail("the controller stayed usable");
        return null;
    }

    /**
     * Refreshes until the handle of a removed controller is refused, checking at each refresh that
     * exactly `others` stay listed. A removed controller's reader and writer give their references
     * back as they end, and the first refresh at which the registry holds the only one drops it:
     * Java polls the list.
     */
    public static void refreshUntilDropped(int handle, Collection<String> others, long waitMs)
            throws InterruptedException {
        long deadline = System.currentTimeMillis() + waitMs;
        for (;;) {
            NativeBolvi.refreshBolviList();
            assertEquals(new TreeSet<>(others), new TreeSet<>(listed().keySet()));
            try {
                NativeBolvi.getSerialNumber(handle);
            } catch (NativeBolviException e) {
                assertEquals("Invalid native handle. Handle = " + handle, e.getMessage());
                return;
            }
            if (System.currentTimeMillis() > deadline) {
                fail("a dropped controller's handle still works");
            }
            Thread.sleep(10);
        }
    }
}
