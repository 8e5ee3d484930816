package drl.bolvi;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertNotNull;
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
import drl.usbsim.UsbSim;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeSet;
import org.junit.After;
import org.junit.Before;
import org.junit.Test;

/**
 * The shipped drlBolviJni over the Linux driver, with usbfs simulated behind the system calls
 * (the interposer preloaded into this VM). The run starts with two controllers attached:
 * "BOLVI-A" (owner "Ada Lab") and "BOLVI-B" (owner "Bench Two"), both sending a periodic
 * "<msg>periodic</msg>". Every test leaves both attached with their queues closed.
 */
public class UsbfsEndToEndTest {
    private static final String A = "BOLVI-A";
    private static final String B = "BOLVI-B";
    private static final long WAIT_MS = 3000;

    private UsbSim sim;

    @Before
    public void bothControllersListed() throws Exception {
        sim = UsbSim.get();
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
    public void refreshListsBothControllersWithTheirNames() throws Exception {
        Map<String, Integer> before = listed();
        int a = before.get(A);
        int b = before.get(B);
        assertTrue(a >= 256 && b >= 256 && a != b);
        assertEquals(A, NativeBolvi.getSerialNumber(a));
        assertEquals(B, NativeBolvi.getSerialNumber(b));
        assertEquals("Ada Lab", NativeBolvi.getOwnerName(a));
        assertEquals("Bench Two", NativeBolvi.getOwnerName(b));
        assertEquals(0, NativeBolvi.isGhost(a));

        // The tree has not changed: a refresh keeps the same objects under the same handles.
        NativeBolvi.refreshBolviList();
        assertEquals(before, listed());
        // Nor does a touched device list that names the same devices.
        sim.command("touch");
        NativeBolvi.refreshBolviList();
        assertEquals(before, listed());
    }

    @Test
    public void messagesTravelBothWaysByteExact() throws Exception {
        int a = handleOf(A);
        int b = handleOf(B);
        NativeBolvi.openQueues(a);
        NativeBolvi.openQueues(b);

        String fromA = "<msg id=\"7\">servo 3 at 120</msg>";
        String fromB = "ready <msg>b says hi</msg>";
        sim.send(A, fromA);
        sim.send(B, fromB);
        assertEquals(fromA, nextOwnMessage(a, WAIT_MS));
        // Text before the opening tag stays at the front; the space after it is kept too.
        assertEquals("ready<msg>b says hi</msg>", nextOwnMessage(b, WAIT_MS));

        int sentBeforeA = sim.received(A).length;
        int sentBeforeB = sim.received(B).length;
        String toA = "<msg cmd=\"move\">1 2 3</msg>";
        String toB = "<msg>caf\u00e9</msg>";
        NativeBolvi.sendMessage(a, toA);
        NativeBolvi.sendMessage(b, toB);
        byte[] wantA = toA.getBytes(StandardCharsets.US_ASCII);
        byte[] wantB = toB.getBytes(StandardCharsets.UTF_8);  // the whole text, closing tag included
        byte[] gotA = sim.awaitReceived(A, sentBeforeA + wantA.length, WAIT_MS);
        byte[] gotB = sim.awaitReceived(B, sentBeforeB + wantB.length, WAIT_MS);
        assertArrayEquals(wantA, Arrays.copyOfRange(gotA, sentBeforeA, gotA.length));
        assertArrayEquals(wantB, Arrays.copyOfRange(gotB, sentBeforeB, gotB.length));

        NativeQueueHealth boxer = NativeBolvi.getBoxerHealth(a);
        assertEquals(256, boxer.capacity);
        assertEquals(0, boxer.badMsgCount);
        assertTrue(boxer.highestCount >= 1);
        NativeQueueHealth writer = NativeBolvi.getWriterHealth(a);
        assertEquals(256, writer.capacity);
        assertEquals(0, writer.dumpCount);
    }

    @Test
    public void statusAndFirmwareRequests() throws Exception {
        int a = handleOf(A);
        byte[] status = new byte[6];
        assertEquals(4, NativeBolvi.readBolviStatus(a, status));
        assertArrayEquals(new byte[] {(byte) 0x83, 0, 0, 0, 0, 0}, status);

        // The controller keeps bit 0 of its third status byte for the shutdown behaviour.
        NativeBolvi.setShutdownBehavior(a, 7);
        assertEquals(4, NativeBolvi.readBolviStatus(a, status));
        assertEquals(1, status[2]);
        NativeBolvi.setShutdownBehavior(a, 0);
        assertEquals(4, NativeBolvi.readBolviStatus(a, status));
        assertEquals(0, status[2]);

        assertEquals(1, NativeBolvi.restartFirmware(a));
        try {
            NativeBolvi.resetDevice(a);
            fail("the Linux driver cannot reset a controller");
        } catch (NativeBolviException e) {
            assertEquals("Error resetting Bolvi.", e.getMessage());
        }
        // Neither failure invalidates.
        NativeBolvi.openQueues(a);
    }

    @Test
    public void firmwareUpdateSendsEveryBlockAfterTheShutdown() throws Exception {
        int a = handleOf(A);
        NativeBolvi.openQueues(a);
        List<String> before = sim.firmwareLog(A);
        String shutdownsBefore = before.get(before.size() - 1);
        int blocksBefore = before.size() - 1;

        // An image the driver refuses costs nothing: the firmware keeps running, the queues stay open.
        try {
            NativeBolvi.updateFirmware(a, new byte[1000]);
            fail("a partial block was accepted");
        } catch (NativeBolviException e) {
            assertEquals("Error updating device firmware", e.getMessage());
        }
        assertEquals(before, sim.firmwareLog(A));
        assertEquals(PERIODIC.length(), waitAndRead(a, WAIT_MS));

        byte[] image = new byte[3 * 1024];
        for (int i = 0; i < image.length; ++i) {
            image[i] = (byte) (i * 7);
        }
        NativeBolvi.updateFirmware(a, image);
        List<String> after = sim.firmwareLog(A);
        assertEquals(Arrays.asList("0 1024", "1 1024", "65535 1024"),
                after.subList(blocksBefore, after.size() - 1));
        int shutdowns = Integer.parseInt(shutdownsBefore.split(" ")[1]);
        assertEquals("shutdown " + (shutdowns + 1), after.get(after.size() - 1));

        // The firmware is down and the queues closed; a restart brings the traffic back.
        assertEquals(1, NativeBolvi.restartFirmware(a));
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

        sim.unplug(B);
        String refused = readUntilRefused(b, WAIT_MS);
        assertTrue(refused, refused.matches(
                "Device has been removed\\. Source: Msg Boxer \\(Reader\\)\\. ErrCode: 0x[0-9a-f]{8}"));
        assertEquals(1, NativeBolvi.isGhost(b));
        assertEquals(B, NativeBolvi.getSerialNumber(b));  // still registered until the next refresh
        NativeBolvi.closeQueues(b);
        assertNotNull(NativeBolvi.getBoxerHealth(b));
        // The other controller is untouched.
        assertEquals(PERIODIC.length(), waitAndRead(a, WAIT_MS));

        ControllerKit.refreshUntilDropped(b, Arrays.asList(A), WAIT_MS);
        assertEquals(a, handleOf(A));

        sim.replug(B);
        NativeBolvi.refreshBolviList();
        int fresh = handleOf(B);
        assertNotEquals(b, fresh);
        assertEquals("Bench Two", NativeBolvi.getOwnerName(fresh));
        assertEquals(0, NativeBolvi.isGhost(fresh));
        NativeBolvi.openQueues(fresh);
        sim.send(B, "<msg>back</msg>");
        assertEquals("<msg>back</msg>", nextOwnMessage(fresh, WAIT_MS));
    }
}
