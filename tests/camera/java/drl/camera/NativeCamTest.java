package drl.camera;

import static drl.camera.CamTestSupport.PREFIX;
import static drl.camera.CamTestSupport.addNode;
import static drl.camera.CamTestSupport.attach;
import static drl.camera.CamTestSupport.handleOf;
import static drl.camera.CamTestSupport.path;
import static drl.camera.CamTestSupport.removeNode;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import com.dralo.camera.CamProperty;
import com.dralo.camera.NativeCam;
import com.dralo.camera.NativeCamException;
import drl.camsim.CamSimControl;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import org.junit.After;
import org.junit.Before;
import org.junit.Test;

/** The native methods of NativeCam, driven from Java against scripted test cameras. */
public class NativeCamTest {
    private static final int ENXIO = 6;
    private static final int EIO = 5;
    private static final int ENODEV = 19;
    private static final int EPIPE = 32;
    private static final int ETIMEDOUT = 110;
    private static final int UNKNOWN = 0x7ffffff0;

    /** One native method applied to a handle. */
    private interface Call {
        Object on(int handle) throws NativeCamException;
    }

    /** The methods that demand a camera, with the message of a failed camera operation. */
    private static Map<String, Call> demanding() {
        Map<String, Call> m = new LinkedHashMap<>();
        m.put("getUsbBandwidth", NativeCam::getUsbBandwidth);
        m.put("setUsbBandwidth", h -> { NativeCam.setUsbBandwidth(h, 4); return null; });
        m.put("enableCapture", h -> { NativeCam.enableCapture(h); return null; });
        m.put("disableCapture", h -> { NativeCam.disableCapture(h); return null; });
        m.put("getDescription", NativeCam::getDescription);
        m.put("getDriverName", NativeCam::getDriverName);
        m.put("getDriverVer", NativeCam::getDriverVer);
        m.put("getPersistentId", NativeCam::getPersistentId);
        m.put("getProperties", NativeCam::getProperties);
        m.put("setProperty", h -> { NativeCam.setProperty(h, 11, 3); return null; });
        m.put("showPropertyPanel", h -> { NativeCam.showPropertyPanel(h); return null; });
        m.put("getImageWidth", NativeCam::getImageWidth);
        m.put("getImageHeight", NativeCam::getImageHeight);
        m.put("getImageSize", NativeCam::getImageSize);
        m.put("getImageMod", NativeCam::getImageMod);
        m.put("getImage", h -> NativeCam.getImage(h, new byte[8]));
        m.put("waitForImage", h -> NativeCam.waitForImage(h, 0, 10));
        return m;
    }

    private static String messageOf(Call call, int handle) {
        try {
            call.on(handle);
        } catch (NativeCamException e) {
            return e.getMessage();
        }
        return null;
    }

    private static String runtimeMessageOf(Call call, int handle) throws NativeCamException {
        try {
            call.on(handle);
        } catch (RuntimeException e) {
            assertEquals(RuntimeException.class, e.getClass());
            return e.getMessage();
        }
        return null;
    }

    @Before
    public void setUp() {
        CamTestSupport.clean();
    }

    @After
    public void tearDown() {
        CamTestSupport.clean();
        assertEquals(0, CamSimControl.liveCams());
    }

    @Test
    public void versionsOfTheLibraryAndItsLoadHook() throws Exception {
        assertEquals(0x01010000, NativeCam.getLibVersion32());
        int h = attach("video0");
        assertNotEquals(0, h);
        // A second run of the load hook keeps the registry and its cameras.
        assertEquals(0x00010004, CamSimControl.callOnLoad(CamTestSupport.library()));
        assertEquals(h, NativeCam.getHandle(0));
    }

    @Test
    public void unknownHandles() throws Exception {
        attach("video0");
        for (int handle : new int[] {UNKNOWN, 0, -1}) {
            for (Map.Entry<String, Call> e : demanding().entrySet()) {
                assertEquals(e.getKey(), "Camera not found.", messageOf(e.getValue(), handle));
            }
            assertEquals(-ENODEV, NativeCam.getHealthCode(handle));
            assertTrue(NativeCam.isGhost(handle));
            NativeCam.reset(handle);
        }
        assertEquals(0, NativeCam.getHandle(1));
        assertEquals(0, NativeCam.getHandle(-1));
        assertEquals(0, NativeCam.getHandle(Integer.MAX_VALUE));
    }

    @Test
    public void camerasOfTheDeviceDirectory() throws Exception {
        addNode("video10");
        addNode("video2");
        addNode("videoX");
        NativeCam.refreshCamList();
        int first = NativeCam.getHandle(0);
        int second = NativeCam.getHandle(1);
        assertEquals(0, NativeCam.getHandle(2));
        assertEquals(first + 1, second);
        assertEquals(path("video2"), NativeCam.getPersistentId(first));
        assertEquals(path("video10"), NativeCam.getPersistentId(second));
        assertEquals("Sim camera", NativeCam.getDescription(first));
        assertEquals("Sim camera", NativeCam.getDriverName(first));
        assertEquals("unavailable", NativeCam.getDriverVer(first));
        assertEquals(0, NativeCam.getHealthCode(first));
        assertFalse(NativeCam.isGhost(first));

        // A vanished node detaches its camera; a returning one comes back under a new handle.
        removeNode("video2");
        NativeCam.refreshCamList();
        assertEquals(second, NativeCam.getHandle(0));
        assertEquals(0, NativeCam.getHandle(1));
        addNode("video2");
        NativeCam.refreshCamList();
        assertEquals(second + 1, handleOf("video2"));
        NativeCam.reset(second);
        assertEquals(0, handleOf("video10"));
    }

    @Test
    public void ghostsAndFailedStartsShowInHealth() throws Exception {
        CamSimControl.setStart(path("video1"), 3, 1);  // failed, start failed
        int failed = attach("video1");
        assertEquals(-ENXIO, NativeCam.getHealthCode(failed));
        assertFalse(NativeCam.isGhost(failed));
        CamSimControl.setGhost(path("video1"), true);
        assertTrue(NativeCam.isGhost(failed));
        NativeCam.refreshCamList();  // detached as a ghost, its node attached anew
        assertEquals(-ENODEV, NativeCam.getHealthCode(failed));
        assertEquals(failed + 1, handleOf("video1"));
    }

    @Test
    public void driverTextIsConvertedAndMissingTextIsNull() throws Exception {
        String p = path("video0");
        CamSimControl.setDescription(p, new byte[] {'A', (byte) 0xff, 'B', (byte) 0xc3, (byte) 0xa9});
        int h = attach("video0");
        assertEquals("A\u00ffB\u00e9", NativeCam.getDescription(h));
        CamSimControl.setDescription(path("video1"), null);
        int none = attach("video1");
        assertNull(NativeCam.getDescription(none));
        assertNull(NativeCam.getDriverName(none));
    }

    @Test
    public void negativeResultsThrowTheirMessages() throws Exception {
        Map<String, String> messages = new LinkedHashMap<>();
        messages.put("getBandwidth", "Failed to get bandwidth.");
        messages.put("setBandwidth", "Failed to set bandwidth.");
        messages.put("enableCapture", "Failed to enable capture.");
        messages.put("disableCapture", "Failed to disable capture.");
        messages.put("setProperty", "Failed to set camera property.");
        messages.put("showPropPanel", "Failed to show property panel.");
        messages.put("getImageWidth", "Failed to get image width.");
        messages.put("getImageHeight", "Failed to get image height.");
        messages.put("getImageSize", "Failed to get image size. Err code: -5");
        messages.put("getImageMod", "Failed to get image mod.");
        messages.put("getImage", "Failed to get image.");
        messages.put("waitForImage", "Failed to wait for image.\n");
        String[] methods = {"getUsbBandwidth", "setUsbBandwidth", "enableCapture", "disableCapture",
            "setProperty", "showPropertyPanel", "getImageWidth", "getImageHeight", "getImageSize",
            "getImageMod", "getImage", "waitForImage"};
        String p = path("video0");
        for (String op : messages.keySet()) CamSimControl.setResult(p, op, -EIO);
        int h = attach("video0");
        int i = 0;
        for (Map.Entry<String, String> e : messages.entrySet()) {
            String method = methods[i++];
            assertEquals(method, e.getValue(), messageOf(demanding().get(method), h));
        }
    }

    @Test
    public void queriesAndSettingsReachTheCamera() throws Exception {
        String p = path("video0");
        CamSimControl.setValue(p, 352);
        int h = attach("video0");
        assertEquals(352, NativeCam.getUsbBandwidth(h));
        assertEquals(352, NativeCam.getImageWidth(h));
        assertEquals(352, NativeCam.getImageHeight(h));
        assertEquals(352, NativeCam.getImageSize(h));
        assertEquals(352, NativeCam.getImageMod(h));
        CamSimControl.clearEvents();
        NativeCam.setProperty(h, 11, -3);
        NativeCam.setUsbBandwidth(h, 9);
        NativeCam.enableCapture(h);
        NativeCam.disableCapture(h);
        NativeCam.showPropertyPanel(h);
        assertEquals(Arrays.asList("setProperty " + p + " 11 -3", "setBandwidth " + p + " 9",
                "setBandwidth " + p, "enableCapture " + p, "disableCapture " + p,
                "showPropPanel " + p), Arrays.asList(CamSimControl.events()));
    }

    @Test
    public void getImageChecksInOrderAndReturnsTheFrameNumber() throws Exception {
        assertEquals("Camera not found.", messageOf(x -> NativeCam.getImage(x, null), UNKNOWN));
        String p = path("video0");
        CamSimControl.setFrame(p, 9, 0x33);
        int h = attach("video0");
        assertEquals("Byte array cannot be null.", messageOf(x -> NativeCam.getImage(x, null), h));
        assertEquals("Invalid byte array length.", messageOf(x -> NativeCam.getImage(x, new byte[0]), h));
        CamSimControl.clearEvents();
        byte[] image = new byte[16];
        assertEquals(9, NativeCam.getImage(h, image));
        byte[] expected = new byte[16];
        Arrays.fill(expected, (byte) 0x33);
        assertArrayEquals(expected, image);
        assertEquals(Arrays.asList("getImage " + p + " 0 16"), Arrays.asList(CamSimControl.events()));
    }

    @Test
    public void exceptionInsideTheArrayRegionIsConvertedAfterLeavingIt() throws Exception {
        String p = path("video0");
        CamSimControl.setThrow(p, "getImage", CamSimControl.THROW_STANDARD, "", "boom", 0);
        int h = attach("video0");
        assertEquals(PREFIX + "boom", runtimeMessageOf(x -> NativeCam.getImage(x, new byte[4]), h));
    }

    @Test
    public void waitForImageTimeOutIsFalseOtherFailuresThrow() throws Exception {
        String p = path("video0");
        int h = attach("video0");
        assertTrue(NativeCam.waitForImage(h, 1, 10));
        CamSimControl.setResult(p, "waitForImage", 3);
        assertTrue(NativeCam.waitForImage(h, 1, 10));
        CamSimControl.setResult(p, "waitForImage", -ETIMEDOUT);
        assertFalse(NativeCam.waitForImage(h, 7, 250));
        CamSimControl.setResult(p, "waitForImage", -EPIPE);
        assertEquals("Failed to wait for image.\n", messageOf(x -> NativeCam.waitForImage(x, 7, 5), h));
        List<String> events = Arrays.asList(CamSimControl.events());
        assertTrue(events.toString(), events.contains("waitForImage " + p + " 7 250"));
    }

    @Test
    public void propertiesBecomeJavaRecords() throws Exception {
        String p = path("video0");
        CamSimControl.addProperty(p, new int[] {1, 0, 255, 128, 1, 100});
        CamSimControl.addProperty(p, new int[] {6, -10, 10, 0, 2, -4});
        int h = attach("video0");
        CamProperty[] props = NativeCam.getProperties(h);
        assertEquals(2, props.length);
        int[][] want = {{1, 0, 255, 128, 1, 100}, {6, -10, 10, 0, 2, -4}};
        for (int i = 0; i < 2; ++i) {
            CamProperty c = props[i];
            assertArrayEquals(want[i],
                    new int[] {c.type, c.minimum, c.maximum, c.defaultValue, c.step, c.value});
        }
        assertEquals(0, NativeCam.getProperties(attach("video1")).length);
    }

    @Test
    public void manyPropertiesLeaveNoLocalReferencesBehind() throws Exception {
        String p = path("video0");
        for (int i = 0; i < 300; ++i) CamSimControl.addProperty(p, new int[] {i, 0, 1, 0, 1, i});
        int h = attach("video0");
        CamProperty[] props = NativeCam.getProperties(h);
        assertEquals(300, props.length);
        assertEquals(299, props[299].value);
    }

    @Test
    public void nativeExceptionsBecomeRuntimeExceptionsWithThePrefix() throws Exception {
        String who = "CamMgr::generateCamHandle";
        String what = "Too many handles created. Please restart the program.";
        Object[][] cases = {
            {CamSimControl.THROW_FATAL, who, what, 0, PREFIX + " " + who + "()\n " + what + "\n"},
            {CamSimControl.THROW_FATAL, who, what, -5,
                PREFIX + " " + who + "()\n " + what + "\n Error Code: -5\n"},
            {CamSimControl.THROW_FATAL, "", "", 0, PREFIX},
            {CamSimControl.THROW_FATAL, "", "", 0xfffffffb, PREFIX + " Error Code: -5\n"},
            {CamSimControl.THROW_STANDARD, "", "std failure", 0, PREFIX + "std failure"},
            {CamSimControl.THROW_FOREIGN, "", "", 0, PREFIX + "Unexpected C exception."},
        };
        String p = path("video0");
        int h = attach("video0");
        for (Object[] c : cases) {
            for (String op : new String[] {"getBandwidth", "isGhost", "getHealthCode", "getProperties"}) {
                CamSimControl.setThrow(p, op, (Integer) c[0], (String) c[1], (String) c[2], (Integer) c[3]);
                Call call = op.equals("getBandwidth") ? NativeCam::getUsbBandwidth
                        : op.equals("isGhost") ? NativeCam::isGhost
                        : op.equals("getHealthCode") ? NativeCam::getHealthCode
                        : NativeCam::getProperties;
                assertEquals(op, c[4], runtimeMessageOf(call, h));
            }
        }
        // From a registry operation too: the camera's start-up throws during a refresh.
        CamSimControl.setThrow(path("video1"), "startup", CamSimControl.THROW_STANDARD, "", "no start", 0);
        addNode("video1");
        assertEquals(PREFIX + "no start", runtimeMessageOf(x -> { NativeCam.refreshCamList(); return null; }, 0));
        removeNode("video1");
        CamSimControl.setThrow(p, "", 0, "", "", 0);
    }
}
