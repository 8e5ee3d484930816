package drl.bolvi;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.dralo.bolvi.NativeBolvi;
import com.dralo.bolvi.NativeBolviException;
import com.dralo.bolvi.NativeBolviInfo;
import com.dralo.bolvi.NativeQueueHealth;
import drl.osxsim.OsxBus;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.TreeSet;
import org.junit.After;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * The macOS build of drlBolviJni (its IOKit driver over our stand-in) with a simulated USB bus:
 * "BOLVI-A" (owner "Ada Lab") and "BOLVI-B" (owner "Bench Two"), both sending a periodic
 * "<msg>periodic</msg>". Every test leaves both attached with their queues closed.
 */
public class MacOsEndToEndTest {
    private static final String A = "BOLVI-A";
    private static final String B = "BOLVI-B";
    private static final String PERIODIC = "<msg>periodic</msg>";
    private static final int WAIT_MS = 5000;

    private static Map<String, Integer> listed() {
        Map<String, Integer> m = new LinkedHashMap<>();
        NativeBolviInfo info = new NativeBolviInfo();
        for (int i = 0; NativeBolvi.getBolviInfo(info, i) == 1; ++i) {
            m.putIfAbsent(info.serial, info.handle);
        }
        return m;
    }

    private static int handleOf(String serial) {
        Integer h = listed().get(serial);
        if (h == null) {
            fail("no controller " + serial + " listed: " + listed());
        }
        return h;
    }

    private static void settle() {
        assertTrue("the driver did not settle", OsxBus.waitIdle(WAIT_MS));
    }

    private static String text(byte[] buf, int n) {
        return new String(buf, 0, n, StandardCharsets.ISO_8859_1);
    }

    private static String nextOwnMessage(int handle) throws NativeBolviException {
        long deadline = System.currentTimeMillis() + WAIT_MS;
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

    private static int waitAndRead(int handle) throws NativeBolviException {
        assertEquals(1, NativeBolvi.waitForMsgAvail(handle, WAIT_MS));
        return NativeBolvi.readMsgBytes(handle, new byte[64]);
    }

    private static byte[] awaitReceived(String serial, int count) {
        assertTrue("the controller received too little", OsxBus.waitReceived(serial, count, WAIT_MS));
        return OsxBus.received(serial);
    }

    private static String readUntilRefused(int handle) {
        long deadline = System.currentTimeMillis() + WAIT_MS;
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

    @BeforeClass
    public static void plugBoth() {
        OsxBus.plug(A, "Ada Lab");
        OsxBus.plug(B, "Bench Two");
        settle();
    }

    @Before
    public void bothListed() {
        NativeBolvi.refreshBolviList();
        assertEquals(new TreeSet<>(Arrays.asList(A, B)), new TreeSet<>(listed().keySet()));
    }

    @After
    public void closeAllQueues() throws Exception {
        for (int h : listed().values()) {
            NativeBolvi.closeQueues(h);
        }
    }

    @Test
    public void discoveryListsBothWithTheirNames() throws Exception {
        Map<String, Integer> before = listed();
        int a = before.get(A);
        int b = before.get(B);
        assertTrue(a >= 256 && b >= 256 && a != b);
        assertEquals(A, NativeBolvi.getSerialNumber(a));
        assertEquals("Bench Two", NativeBolvi.getOwnerName(b));
        assertEquals("Ada Lab", NativeBolvi.getOwnerName(a));
        assertEquals(0, NativeBolvi.isGhost(a));
        assertEquals(0x01010000, NativeBolvi.getLibVersion32());
        NativeBolvi.refreshBolviList();
        assertEquals(before, listed());
    }

    @Test
    public void messagesTravelBothWays() throws Exception {
        int a = handleOf(A);
        int b = handleOf(B);
        NativeBolvi.openQueues(a);
        NativeBolvi.openQueues(b);
        OsxBus.send(A, "<msg id=\"7\">servo 3 at 120</msg>");
        OsxBus.send(B, "ready <msg>b says hi</msg>");
        assertEquals("<msg id=\"7\">servo 3 at 120</msg>", nextOwnMessage(a));
        assertEquals("ready<msg>b says hi</msg>", nextOwnMessage(b));

        int before = OsxBus.received(A).length;
        String out = "<msg cmd=\"move\">1 2 3</msg>";
        NativeBolvi.sendMessage(a, out);
        byte[] got = awaitReceived(A, before + out.length());
        assertArrayEquals(out.getBytes(StandardCharsets.US_ASCII),
                Arrays.copyOfRange(got, before, got.length));

        NativeQueueHealth boxer = NativeBolvi.getBoxerHealth(a);
        assertEquals(256, boxer.capacity);
        assertEquals(0, boxer.badMsgCount);
        assertEquals(0, NativeBolvi.getWriterHealth(a).dumpCount);
    }

    @Test
    public void statusShutdownBehaviourAndRestart() throws Exception {
        int a = handleOf(A);
        byte[] status = new byte[6];
        assertEquals(4, NativeBolvi.readBolviStatus(a, status));
        assertArrayEquals(new byte[] {(byte) 0x83, 0, 0, 0, 0, 0}, status);
        NativeBolvi.setShutdownBehavior(a, 7);
        assertEquals(4, NativeBolvi.readBolviStatus(a, status));
        assertEquals(1, status[2]);
        NativeBolvi.setShutdownBehavior(a, 0x100);  // the low byte only: 0
        assertEquals(4, NativeBolvi.readBolviStatus(a, status));
        assertEquals(0, status[2]);
        assertEquals(1, NativeBolvi.restartFirmware(a));
        NativeBolvi.openQueues(a);
        assertEquals(PERIODIC.length(), waitAndRead(a));
    }

    @Test
    public void firmwareUpdateSendsEveryBlockAfterTheShutdown() throws Exception {
        int a = handleOf(A);
        NativeBolvi.openQueues(a);
        int[] blocksBefore = OsxBus.firmwareBlocks(A);
        int shutdownsBefore = OsxBus.shutdownCount(A);

        // An image the driver refuses costs nothing: the firmware runs on, the queues stay open.
        try {
            NativeBolvi.updateFirmware(a, new byte[1000]);
            fail("a partial block was accepted");
        } catch (NativeBolviException e) {
            assertEquals("Error updating device firmware", e.getMessage());
        }
        assertEquals(shutdownsBefore, OsxBus.shutdownCount(A));
        assertEquals(PERIODIC.length(), waitAndRead(a));

        NativeBolvi.updateFirmware(a, new byte[3 * 1024]);
        int[] all = OsxBus.firmwareBlocks(A);
        assertArrayEquals(new int[] {0, 1024, 1, 1024, 0xFFFF, 1024},
                Arrays.copyOfRange(all, blocksBefore.length, all.length));
        assertEquals(shutdownsBefore + 1, OsxBus.shutdownCount(A));
        // The queues were closed by the update; they open again.
        NativeBolvi.openQueues(a);
        assertEquals(PERIODIC.length(), waitAndRead(a));
    }

    @Test
    public void unplugWhileOpenThenReplug() throws Exception {
        int a = handleOf(A);
        int b = handleOf(B);
        NativeBolvi.openQueues(a);
        NativeBolvi.openQueues(b);
        assertEquals(PERIODIC.length(), waitAndRead(b));

        OsxBus.unplug(B);
        settle();
        String refused = readUntilRefused(b);
        assertTrue(refused, refused.matches(
                "Device has been removed\\. Source: Msg Boxer \\(Reader\\)\\. ErrCode: 0x[0-9a-f]{8}"));
        assertEquals(1, NativeBolvi.isGhost(b));
        assertEquals(B, NativeBolvi.getSerialNumber(b));
        NativeBolvi.closeQueues(b);
        assertEquals(PERIODIC.length(), waitAndRead(a));

        // The reader and writer give their references back as they end, and the first refresh at
        // which the registry holds the only one drops the controller: Java polls the list.
        long deadline = System.currentTimeMillis() + WAIT_MS;
        for (;;) {
            NativeBolvi.refreshBolviList();
            assertEquals(new TreeSet<>(Arrays.asList(A)), new TreeSet<>(listed().keySet()));
            try {
                NativeBolvi.getSerialNumber(b);
            } catch (NativeBolviException e) {
                assertEquals("Invalid native handle. Handle = " + b, e.getMessage());
                break;
            }
            if (System.currentTimeMillis() > deadline) {
                fail("a dropped controller's handle still works");
            }
            Thread.sleep(10);
        }

        OsxBus.plug(B, "Bench Two");
        settle();
        NativeBolvi.refreshBolviList();
        int fresh = handleOf(B);
        assertNotEquals(b, fresh);
        assertEquals("Bench Two", NativeBolvi.getOwnerName(fresh));
        NativeBolvi.openQueues(fresh);
        OsxBus.send(B, "<msg>back</msg>");
        assertEquals("<msg>back</msg>", nextOwnMessage(fresh));
    }

    @Test
    public void resetDeviceEnumeratesAgainUnderANewHandle() throws Exception {
        int a = handleOf(A);
        NativeBolvi.openQueues(a);
        assertEquals(1, NativeBolvi.resetDevice(a));
        settle();
        assertEquals(1, NativeBolvi.isGhost(a));
        String refused = readUntilRefused(a);
        assertTrue(refused, refused.startsWith("Device has been removed."));
        NativeBolvi.closeQueues(a);

        NativeBolvi.refreshBolviList();
        int fresh = handleOf(A);
        assertNotEquals(a, fresh);
        assertEquals(0, NativeBolvi.isGhost(fresh));
        assertEquals("Ada Lab", NativeBolvi.getOwnerName(fresh));
        NativeBolvi.openQueues(fresh);
        OsxBus.send(A, "<msg>again</msg>");
        assertEquals("<msg>again</msg>", nextOwnMessage(fresh));
    }
}
