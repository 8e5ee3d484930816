package drl.bolvi;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import static drl.bolvi.ControllerKit.PERIODIC;
import static drl.bolvi.ControllerKit.handleOf;
import static drl.bolvi.ControllerKit.listed;
import static drl.bolvi.ControllerKit.nextOwnMessage;
import static drl.bolvi.ControllerKit.readUntilRefused;
import static drl.bolvi.ControllerKit.text;
import static drl.bolvi.ControllerKit.waitAndRead;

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
    private static final int WAIT_MS = 5000;

    private static void settle() {
        assertTrue("the driver did not settle", OsxBus.waitIdle(WAIT_MS));
    }

    private static byte[] awaitReceived(String serial, int count) {
        assertTrue("the controller received too little", OsxBus.waitReceived(serial, count, WAIT_MS));
        return OsxBus.received(serial);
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
        assertEquals("<msg id=\"7\">servo 3 at 120</msg>", nextOwnMessage(a, WAIT_MS));
        assertEquals("ready<msg>b says hi</msg>", nextOwnMessage(b, WAIT_MS));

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
        assertEquals(PERIODIC.length(), waitAndRead(a, WAIT_MS));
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
        assertEquals(PERIODIC.length(), waitAndRead(a, WAIT_MS));

        NativeBolvi.updateFirmware(a, new byte[3 * 1024]);
        int[] all = OsxBus.firmwareBlocks(A);
        assertArrayEquals(new int[] {0, 1024, 1, 1024, 0xFFFF, 1024},
                Arrays.copyOfRange(all, blocksBefore.length, all.length));
        assertEquals(shutdownsBefore + 1, OsxBus.shutdownCount(A));
        // The queues were closed by the update; they open again.
        NativeBolvi.openQueues(a);
        assertEquals(PERIODIC.length(), waitAndRead(a, WAIT_MS));
    }

    @Test
    public void unplugWhileOpenThenReplug() throws Exception {
        int a = handleOf(A);
        int b = handleOf(B);
        NativeBolvi.openQueues(a);
        NativeBolvi.openQueues(b);
        assertEquals(PERIODIC.length(), waitAndRead(b, WAIT_MS));

        OsxBus.unplug(B);
        settle();
        String refused = readUntilRefused(b, WAIT_MS);
        assertTrue(refused, refused.matches(
                "Device has been removed\\. Source: Msg Boxer \\(Reader\\)\\. ErrCode: 0x[0-9a-f]{8}"));
        assertEquals(1, NativeBolvi.isGhost(b));
        assertEquals(B, NativeBolvi.getSerialNumber(b));
        NativeBolvi.closeQueues(b);
        assertEquals(PERIODIC.length(), waitAndRead(a, WAIT_MS));

        ControllerKit.refreshUntilDropped(b, Arrays.asList(A), WAIT_MS);

        OsxBus.plug(B, "Bench Two");
        settle();
        NativeBolvi.refreshBolviList();
        int fresh = handleOf(B);
        assertNotEquals(b, fresh);
        assertEquals("Bench Two", NativeBolvi.getOwnerName(fresh));
        NativeBolvi.openQueues(fresh);
        OsxBus.send(B, "<msg>back</msg>");
        assertEquals("<msg>back</msg>", nextOwnMessage(fresh, WAIT_MS));
    }

    @Test
    public void resetDeviceEnumeratesAgainUnderANewHandle() throws Exception {
        int a = handleOf(A);
        NativeBolvi.openQueues(a);
        assertEquals(1, NativeBolvi.resetDevice(a));
        settle();
        assertEquals(1, NativeBolvi.isGhost(a));
        String refused = readUntilRefused(a, WAIT_MS);
        assertTrue(refused, refused.startsWith("Device has been removed."));
        NativeBolvi.closeQueues(a);

        NativeBolvi.refreshBolviList();
        int fresh = handleOf(A);
        assertNotEquals(a, fresh);
        assertEquals(0, NativeBolvi.isGhost(fresh));
        assertEquals("Ada Lab", NativeBolvi.getOwnerName(fresh));
        NativeBolvi.openQueues(fresh);
        OsxBus.send(A, "<msg>again</msg>");
        assertEquals("<msg>again</msg>", nextOwnMessage(fresh, WAIT_MS));
    }
}
