package drl.bolvi;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.dralo.bolvi.NativeBolvi;
import com.dralo.bolvi.NativeBolviException;
import com.dralo.bolvi.NativeBolviInfo;
import com.dralo.bolvi.NativeQueueHealth;
import drl.sim.SimControl;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import org.junit.After;
import org.junit.Before;
import org.junit.Test;

/** The native methods of NativeBolvi, driven from Java against the simulated driver. */
public class NativeBolviTest {
    private static final String INVALID_BY_JAVA =
            "Native Bolvi object has become invalid. Source: Java. ErrCode: 0x00000000";
    private static final String REMOVED_BY_JAVA =
            "Device has been removed. Source: Java. ErrCode: 0x00000000";

    /** One native method applied to a handle. */
    private interface Call {
        Object on(int handle) throws NativeBolviException;
    }

    private static Map<String, Call> methodsNeedingValid() {
        Map<String, Call> m = new LinkedHashMap<>();
        m.put("openQueues", h -> { NativeBolvi.openQueues(h); return null; });
        m.put("waitForMsgAvail", h -> NativeBolvi.waitForMsgAvail(h, 0));
        m.put("readMsgBytes", h -> NativeBolvi.readMsgBytes(h, new byte[16]));
        m.put("sendMessage", h -> { NativeBolvi.sendMessage(h, "<msg>x</msg>"); return null; });
        m.put("sendBytes", h -> { NativeBolvi.sendBytes(h, new byte[] {1}); return null; });
        m.put("updateFirmware", h -> { NativeBolvi.updateFirmware(h, new byte[] {1}); return null; });
        m.put("ref", h -> { NativeBolvi.ref(h); return null; });
        return m;
    }

    /** The handle-taking methods that work on an invalid controller too. */
    private static Map<String, Call> methodsForAnyState() {
        Map<String, Call> m = new LinkedHashMap<>();
        m.put("resetDevice", NativeBolvi::resetDevice);
        m.put("restartFirmware", NativeBolvi::restartFirmware);
        m.put("closeQueues", h -> { NativeBolvi.closeQueues(h); return null; });
        m.put("getMsgAvail", NativeBolvi::getMsgAvail);
        m.put("getBoxerHealth", NativeBolvi::getBoxerHealth);
        m.put("getWriterHealth", NativeBolvi::getWriterHealth);
        m.put("readBolviStatus", h -> NativeBolvi.readBolviStatus(h, new byte[4]));
        m.put("getSerialNumber", NativeBolvi::getSerialNumber);
        m.put("getOwnerName", NativeBolvi::getOwnerName);
        m.put("isGhost", NativeBolvi::isGhost);
        m.put("setShutdownBehavior", h -> { NativeBolvi.setShutdownBehavior(h, 1); return null; });
        m.put("unref", h -> { NativeBolvi.unref(h); return null; });
        m.put("invalidate", h -> { NativeBolvi.invalidate(h); return null; });
        return m;
    }

    private static String messageOf(Call call, int handle) {
        try {
            call.on(handle);
        } catch (NativeBolviException e) {
            return e.getMessage();
        }
        return null;
    }

    private static int handleOf(String serial) {
        NativeBolviInfo info = new NativeBolviInfo();
        for (int i = 0; NativeBolvi.getBolviInfo(info, i) == 1; ++i) {
            if (serial.equals(info.serial)) {
                return info.handle;
            }
        }
        fail("no controller " + serial + " listed");
        return 0;
    }

    private int device;
    private int handle;

    @Before
    public void attachOneController() {
        SimControl.reset();
        NativeBolvi.refreshBolviList();  // drops the previous test's controllers
        device = SimControl.addDevice("SIM0001");
        NativeBolvi.refreshBolviList();
        handle = handleOf("SIM0001");
    }

    @After
    public void closeQueues() {
        try {
            NativeBolvi.closeQueues(handle);
        } catch (NativeBolviException e) {
            // the test dropped its controller
        }
    }

    @Test
    public void neverIssuedHandleIsRefusedByEveryMethodButShutdown() {
        Map<String, Call> all = new LinkedHashMap<>(methodsNeedingValid());
        all.putAll(methodsForAnyState());
        assertEquals(20, all.size());
        for (Map.Entry<String, Call> e : all.entrySet()) {
            assertEquals(e.getKey(), "Invalid native handle. Handle = 4294967295",
                    messageOf(e.getValue(), -1));
            assertEquals(e.getKey(), "Invalid native handle. Handle = 0", messageOf(e.getValue(), 0));
        }
        NativeBolvi.shutdownFirmware(-1);  // ignored, nothing thrown
        NativeBolvi.shutdownFirmware(handle);
        assertTrue(Arrays.asList(SimControl.callLog()).contains("deviceShutdownFirmware SIM0001"));
    }

    @Test
    public void invalidatedControllerRefusesOnlyTheMethodsThatNeedItValid() throws Exception {
        NativeBolvi.invalidate(handle);
        for (Map.Entry<String, Call> e : methodsNeedingValid().entrySet()) {
            assertEquals(e.getKey(), INVALID_BY_JAVA, messageOf(e.getValue(), handle));
        }
        for (Map.Entry<String, Call> e : methodsForAnyState().entrySet()) {
            assertNull(e.getKey(), messageOf(e.getValue(), handle));
        }
        assertEquals(0, NativeBolvi.isGhost(handle));
        assertNotNull(NativeBolvi.getBoxerHealth(handle));

        SimControl.detach(device);
        assertEquals(REMOVED_BY_JAVA, messageOf(h -> NativeBolvi.readMsgBytes(h, new byte[4]), handle));
        assertEquals(1, NativeBolvi.isGhost(handle));
        NativeBolvi.refreshBolviList();
        assertEquals("Invalid native handle. Handle = " + handle,
                messageOf(NativeBolvi::isGhost, handle));
    }

    @Test
    public void messagesTravelBothWaysByteExact() throws Exception {
        NativeBolvi.openQueues(handle);
        SimControl.pushChunk(device, "\r\n<msg id=1>hi</msg>".getBytes(StandardCharsets.US_ASCII));
        assertEquals(1, NativeBolvi.waitForMsgAvail(handle, 5000));
        byte[] buf = new byte[64];
        int n = NativeBolvi.readMsgBytes(handle, buf);
        assertEquals("\r\n<msg id=1>hi</msg>", new String(buf, 0, n, StandardCharsets.US_ASCII));
        assertEquals(0, NativeBolvi.readMsgBytes(handle, buf));

        String text = "<msg>caf\u00e9 \u20ac</msg>";
        NativeBolvi.sendMessage(handle, text);
        assertTrue(SimControl.waitForWrites(device, 1, 5000));
        // The whole text goes out, closing tag included.
        assertArrayEquals(text.getBytes(StandardCharsets.UTF_8), SimControl.writes(device)[0]);
    }

    @Test
    public void readingIntoNoArrayKeepsTheMessage() throws Exception {
        NativeBolvi.openQueues(handle);
        SimControl.pushChunk(device, "<msg>kept</msg>".getBytes(StandardCharsets.US_ASCII));
        assertEquals(1, NativeBolvi.waitForMsgAvail(handle, 5000));
        assertEquals("Error reading message: the buffer is null.",
                messageOf(h -> NativeBolvi.readMsgBytes(h, null), handle));
        assertEquals(1, NativeBolvi.getMsgAvail(handle));
        byte[] buf = new byte[32];
        assertEquals(15, NativeBolvi.readMsgBytes(handle, buf));
    }

    @Test
    public void sendMessageWithoutTextLeavesTheControllerUsable() throws Exception {
        assertEquals("Error converting device path to native string.",
                messageOf(h -> { NativeBolvi.sendMessage(h, null); return null; }, handle));
        NativeBolvi.openQueues(handle);
        NativeBolvi.sendMessage(handle, "<msg>after</msg>");
        assertTrue(SimControl.waitForWrites(device, 1, 5000));
    }

    @Test
    public void the257thMessageSentWhileClosedInvalidates() throws Exception {
        for (int i = 0; i < 256; ++i) {
            NativeBolvi.sendMessage(handle, "<msg>" + i + "</msg>");
        }
        assertEquals("Error writing to device",
                messageOf(h -> { NativeBolvi.sendMessage(h, "<msg>256</msg>"); return null; }, handle));
        assertEquals("Native Bolvi object has become invalid. Source: Write Queue. ErrCode: 0x00000000",
                messageOf(h -> { NativeBolvi.openQueues(h); return null; }, handle));
        assertEquals(0, SimControl.writes(device).length);
    }

    @Test
    public void statusNeedsFourBytes() throws Exception {
        SimControl.setStatus(device, new byte[] {(byte) 0x83, 2, 1, 0}, 0);
        assertEquals("Bolvi Status array too small.",
                messageOf(h -> NativeBolvi.readBolviStatus(h, new byte[3]), handle));
        byte[] ten = new byte[10];
        assertEquals(4, NativeBolvi.readBolviStatus(handle, ten));
        assertArrayEquals(new byte[] {(byte) 0x83, 2, 1, 0, 0, 0, 0, 0, 0, 0}, ten);

        SimControl.setStatus(device, new byte[] {9, 9, 9, 9}, -5);
        byte[] untouched = new byte[4];
        assertEquals("Error reading Bolvi Status",
                messageOf(h -> NativeBolvi.readBolviStatus(h, untouched), handle));
        assertArrayEquals(new byte[4], untouched);
    }

    @Test
    public void firmwareOperationsReportTheDriversFailures() throws Exception {
        assertEquals(1, NativeBolvi.resetDevice(handle));
        assertEquals(1, NativeBolvi.restartFirmware(handle));
        NativeBolvi.setShutdownBehavior(handle, 3);
        assertEquals(3, SimControl.lastShutdownMode(device));

        SimControl.setResults(device, -5, -5, -5, 0);
        assertEquals("Error resetting Bolvi.", messageOf(NativeBolvi::resetDevice, handle));
        assertEquals("Error restarting Bolvi firmware.", messageOf(NativeBolvi::restartFirmware, handle));
        assertEquals("Error setting shutdown behavior",
                messageOf(h -> { NativeBolvi.setShutdownBehavior(h, 1); return null; }, handle));
    }

    @Test
    public void updateFirmwareStopsThenShutsDownThenTransfers() throws Exception {
        NativeBolvi.updateFirmware(handle, new byte[0]);
        NativeBolvi.sendBytes(handle, new byte[0]);
        assertEquals(0, SimControl.writes(device).length);
        assertTrue(!Arrays.asList(SimControl.callLog()).contains("deviceUpdateFirmware SIM0001"));

        NativeBolvi.openQueues(handle);
        SimControl.clearLog();
        byte[] image = {1, 2, 3, 4, 5};
        NativeBolvi.updateFirmware(handle, image);
        assertArrayEquals(image, SimControl.updateImage(device));
        assertEquals(0, SimControl.lastShutdownMode(device));
        List<String> log = Arrays.asList(SimControl.callLog());
        int update = log.indexOf("deviceUpdateFirmware SIM0001");
        int shutdown = log.indexOf("deviceShutdownFirmware SIM0001");
        assertTrue(log.toString(), update >= 0 && shutdown > update);

        assertEquals(0, NativeBolvi.waitForMsgAvail(handle, 0));  // the queues stay closed
        SimControl.setResults(device, 0, 0, 0, -5);
        assertEquals("Error updating device firmware",
                messageOf(h -> { NativeBolvi.updateFirmware(h, image); return null; }, handle));
        NativeBolvi.openQueues(handle);  // a failed update does not invalidate
    }

    @Test
    public void sendBytesWritesDirectlyAndInvalidatesOnFailure() throws Exception {
        byte[] block = {10, 20, 30};
        NativeBolvi.sendBytes(handle, block);
        assertArrayEquals(block, SimControl.writes(device)[0]);

        SimControl.failNextWrites(device, -5, 1);
        assertEquals("Error sending Update message to device",
                messageOf(h -> { NativeBolvi.sendBytes(h, block); return null; }, handle));
        assertEquals("Native Bolvi object has become invalid. Source: Update Msg. ErrCode: 0xfffffffb",
                messageOf(h -> { NativeBolvi.openQueues(h); return null; }, handle));
    }

    @Test
    public void infoListsUsableControllersOnly() throws Exception {
        NativeBolviInfo info = new NativeBolviInfo();
        assertEquals(1, NativeBolvi.getBolviInfo(info, 0));
        assertEquals("SIM0001", info.serial);
        assertEquals(handle, info.handle);
        assertTrue(handle >= 256);

        NativeBolviInfo untouched = new NativeBolviInfo();
        assertEquals(0, NativeBolvi.getBolviInfo(untouched, 1));
        assertEquals(0, NativeBolvi.getBolviInfo(untouched, -1));
        assertEquals(0, NativeBolvi.getBolviInfo(null, 0));
        assertEquals(0, untouched.calls);

        NativeBolvi.invalidate(handle);
        assertEquals(0, NativeBolvi.getBolviInfo(untouched, 0));
    }

    @Test
    public void healthRecordsDescribeBothQueues() throws Exception {
        NativeBolvi.openQueues(handle);
        SimControl.pushChunk(device, "<msg>1</msg><msg>2</msg></msg><msg>3</msg>".getBytes(StandardCharsets.US_ASCII));
        long deadline = System.currentTimeMillis() + 5000;
        while (NativeBolvi.getMsgAvail(handle) < 3 && System.currentTimeMillis() < deadline) {
            Thread.sleep(2);
        }
        NativeQueueHealth boxer = NativeBolvi.getBoxerHealth(handle);
        assertEquals(256, boxer.capacity);
        assertEquals(253, boxer.free);
        assertEquals(3, boxer.highestCount);
        assertEquals(-1, boxer.reserved);
        assertEquals(1, boxer.badMsgCount);
        NativeQueueHealth writer = NativeBolvi.getWriterHealth(handle);
        assertEquals(256, writer.capacity);
        assertEquals(256, writer.free);
        assertEquals(-1, writer.reserved);
        assertEquals(0, writer.dumpCount);
    }

    @Test
    public void ownerNameAndSerialNumber() throws Exception {
        assertEquals("SIM0001", NativeBolvi.getSerialNumber(handle));
        SimControl.setOwnerName(device, "R\u00f6bot Lab");
        assertEquals("R\u00f6bot Lab", NativeBolvi.getOwnerName(handle));
        StringBuilder longName = new StringBuilder();
        for (int i = 0; i < 60; ++i) {
            longName.append((char) ('a' + i % 26));
        }
        SimControl.setOwnerName(device, longName.toString());
        assertEquals(longName.substring(0, 39), NativeBolvi.getOwnerName(handle));

        // Whatever the driver leaves in the buffer: at most 40 units, nothing on failure.
        SimControl.setOwnerNameMode(device, 0, true);
        assertEquals("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", NativeBolvi.getOwnerName(handle));
        SimControl.setOwnerNameMode(device, -110, false);
        assertEquals("", NativeBolvi.getOwnerName(handle));
    }

    @Test
    public void nativeFailuresBecomeJavaExceptions() throws Exception {
        SimControl.setResetThrows(device, 1);
        try {
            NativeBolvi.resetDevice(handle);
            fail("no exception");
        } catch (OutOfMemoryError expected) {
            // the allocation failure, as Java's own
        }
        SimControl.setResetThrows(device, 2);
        assertEquals("Terminal error in native Bolvi library.\n SimBolvi::deviceResetBolvi()\n"
                + " Simulated failure.\n Error Code: 5\n", messageOf(NativeBolvi::resetDevice, handle));
        SimControl.setResetThrows(device, 0);
        // Every reference was given back on the way out: the invalid controller is dropped.
        NativeBolvi.invalidate(handle);
        NativeBolvi.refreshBolviList();
        assertEquals("Invalid native handle. Handle = " + handle,
                messageOf(NativeBolvi::isGhost, handle));
    }

    @Test
    public void sendBytesStopsTheWriterUntilTheQueuesReopen() throws Exception {
        NativeBolvi.openQueues(handle);
        NativeBolvi.sendBytes(handle, new byte[] {7});
        NativeBolvi.sendMessage(handle, "<msg>later</msg>");
        Thread.sleep(50);
        assertEquals(1, SimControl.writes(device).length);
        NativeBolvi.closeQueues(handle);
        NativeBolvi.openQueues(handle);  // opening discards what waited
        NativeBolvi.sendMessage(handle, "<msg>now</msg>");
        assertTrue(SimControl.waitForWrites(device, 2, 5000));
        assertArrayEquals("<msg>now</msg>".getBytes(StandardCharsets.US_ASCII),
                SimControl.writes(device)[1]);
    }

    @Test
    public void javaReferencesKeepAnInvalidControllerRegistered() throws Exception {
        NativeBolvi.ref(handle);
        NativeBolvi.invalidate(handle);
        NativeBolvi.refreshBolviList();
        assertEquals("SIM0001", NativeBolvi.getSerialNumber(handle));
        // A fresh object for the same serial number is not made while the old one is held.
        assertEquals(0, NativeBolvi.getBolviInfo(new NativeBolviInfo(), 0));
        NativeBolvi.unref(handle);
        NativeBolvi.refreshBolviList();
        assertEquals("Invalid native handle. Handle = " + handle,
                messageOf(NativeBolvi::getSerialNumber, handle));
        int fresh = handleOf("SIM0001");
        assertTrue(fresh != handle);
        handle = fresh;
    }

    @Test
    public void unrefWithoutRefIsIgnored() throws Exception {
        NativeBolvi.unref(handle);
        NativeBolvi.unref(handle);
        NativeBolvi.openQueues(handle);
        NativeBolvi.closeQueues(handle);
        // Had the registry's own reference been taken, the invalid controller would never be
        // dropped.
        NativeBolvi.invalidate(handle);
        NativeBolvi.refreshBolviList();
        assertEquals("Invalid native handle. Handle = " + handle,
                messageOf(NativeBolvi::isGhost, handle));
        handle = handleOf("SIM0001");
    }

    @Test
    public void libraryVersion() {
        assertEquals(0x01010000, NativeBolvi.getLibVersion32());
    }

    @Test
    public void nativeLogFileTakesPathAndLevelTogether() throws Exception {
        File log = File.createTempFile("drlLog", ".txt");
        log.deleteOnExit();
        try {
            NativeBolvi.setNativeLogFile(log.getPath(), 4);
            NativeBolvi.invalidate(handle);
            String text = new String(Files.readAllBytes(log.toPath()), StandardCharsets.US_ASCII);
            assertTrue(text, text.startsWith("NativeBolvi_invalidate - begin\n"));
            assertTrue(text, text.contains(
                    "Native Bolvi invalidated. Source = Java ErrCode = 0x00000000\n"));
            assertTrue(text, text.endsWith("NativeBolvi_invalidate - end\n"));

            assertEquals("Error converting log file to native string.",
                    messageOf(h -> { NativeBolvi.setNativeLogFile(null, 0); return null; }, handle));

            // A path the log cannot hold whole is refused; the old file and the level stay.
            StringBuilder longPath = new StringBuilder("/tmp/");
            while (longPath.length() < 4096) {
                longPath.append('d');
            }
            assertEquals("Error converting log file to native string.",
                    messageOf(h -> { NativeBolvi.setNativeLogFile(longPath.toString(), 4); return null; },
                            handle));
            NativeBolvi.unref(handle);  // unbalanced: logged at level 1
            text = new String(Files.readAllBytes(log.toPath()), StandardCharsets.US_ASCII);
            assertTrue(text, text.contains("NativeBolvi_unref: no reference of Java's to give back. Handle = "
                    + Integer.toUnsignedString(handle) + "\n"));
        } finally {
            NativeBolvi.setNativeLogFile(log.getPath(), 0);
        }
    }
}
