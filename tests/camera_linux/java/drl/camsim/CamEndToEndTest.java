package drl.camsim;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.dralo.camera.CamProperty;
import com.dralo.camera.NativeCam;
import com.dralo.camera.NativeCamException;
import org.junit.FixMethodOrder;
import org.junit.Test;
import org.junit.runners.MethodSorters;

/**
 * The shipped drlBolviJni, unchanged, with a simulated SN9C10x camera behind the preloaded
 * interposer: the camera list, properties, capture, images, disable and unplug. One device with a
 * capture node (video0) and an output node (video1), one VM: the steps run in name order and
 * build on each other.
 */
@FixMethodOrder(MethodSorters.NAME_ASCENDING)
public class CamEndToEndTest {
    private static final int ENODEV = 19;
    private static final int ENOTSUP = 95;
    private static final int SIZE = 352 * 288 * 3;
    private static int handle;
    private static int output;

    private static String node(int n) throws Exception {
        return CamSim.get().dir().resolve("video" + n).toString();
    }

    @Test
    public void a_refreshFindsTheCamera() throws Exception {
        NativeCam.refreshCamList();
        handle = NativeCam.getHandle(0);
        output = NativeCam.getHandle(1);
        assertNotEquals(0, handle);
        assertNotEquals(0, output);
        assertEquals(0, NativeCam.getHandle(2));
        // The output node claims capture in its capabilities (the device's set), not in its own.
        assertEquals(node(1), NativeCam.getPersistentId(output));
        assertEquals(-ENOTSUP, NativeCam.getHealthCode(output));
        assertFalse(NativeCam.isGhost(output));
        assertEquals("PC Camera (SN9C102)", NativeCam.getDescription(handle));
        assertEquals(node(0), NativeCam.getPersistentId(handle));
        assertEquals(0, NativeCam.getHealthCode(handle));
        assertFalse(NativeCam.isGhost(handle));
        assertEquals(352, NativeCam.getImageWidth(handle));
        assertEquals(288, NativeCam.getImageHeight(handle));
        assertEquals(SIZE, NativeCam.getImageSize(handle));
        for (int i = 0; i < 3; ++i) {
            NativeCam.refreshCamList();
            assertEquals(handle, NativeCam.getHandle(0));  // still the same cameras
            assertEquals(output, NativeCam.getHandle(1));
            assertEquals(-ENOTSUP, NativeCam.getHealthCode(output));
        }
    }

    @Test
    public void b_propertiesAreTheCamerasControls() throws Exception {
        CamProperty[] props = NativeCam.getProperties(handle);
        assertEquals(11, props.length);
        NativeCam.setProperty(handle, 1, 999);  // brightness 0..255
        CamProperty brightness = NativeCam.getProperties(handle)[0];
        assertEquals(255, brightness.value);
        try {
            NativeCam.setProperty(handle, 4, 1);  // no saturation on this camera
            fail("no exception");
        } catch (NativeCamException e) {
            assertEquals("Failed to set camera property.", e.getMessage());
        }
    }

    @Test
    public void c_captureDeliversNumberedUniformFrames() throws Exception {
        NativeCam.enableCapture(handle);
        assertEquals(1, NativeCam.getImageMod(handle));
        assertFalse(NativeCam.waitForImage(handle, 1, 30));
        CamSim.get().frames(0, 1);
        assertTrue(NativeCam.waitForImage(handle, 1, 5000));
        byte[] rgb = new byte[SIZE];
        assertEquals(2, NativeCam.getImage(handle, rgb));
        byte[] expected = new byte[SIZE];
        java.util.Arrays.fill(expected, (byte) 1);  // the simulation's first frame
        assertArrayEquals(expected, rgb);
        CamSim.get().frames(0, 1);
        assertTrue(NativeCam.waitForImage(handle, 2, 5000));
        byte[] start = new byte[10];
        assertEquals(3, NativeCam.getImage(handle, start));
        for (byte b : start) {
            assertEquals(2, b);
        }
    }

    @Test
    public void d_disableStopsTheWaits() throws Exception {
        NativeCam.disableCapture(handle);
        assertEquals(0, NativeCam.getHealthCode(handle));
        try {
            NativeCam.waitForImage(handle, 3, 10);
            fail("no exception");
        } catch (NativeCamException e) {
            assertEquals("Failed to wait for image.\n", e.getMessage());
        }
        assertEquals(3, NativeCam.getImage(handle, new byte[SIZE]));  // the last frame stays
    }

    @Test
    public void e_unplugMakesGhostsAndAReplugNewCameras() throws Exception {
        NativeCam.enableCapture(handle);
        CamSim.get().unplug(0);  // the whole device: both nodes
        assertTrue(NativeCam.isGhost(handle));
        assertTrue(NativeCam.isGhost(output));
        assertEquals(-ENODEV, NativeCam.getHealthCode(handle));
        assertEquals(-ENODEV, NativeCam.getHealthCode(output));
        try {
            NativeCam.getImage(handle, new byte[SIZE]);
            fail("no exception");
        } catch (NativeCamException e) {
            assertEquals("Failed to get image.", e.getMessage());
        }
        NativeCam.refreshCamList();
        assertEquals(0, NativeCam.getHandle(0));
        assertEquals(-ENODEV, NativeCam.getHealthCode(handle));
        CamSim.get().replug(0);
        NativeCam.refreshCamList();
        int again = NativeCam.getHandle(0);
        int againOutput = NativeCam.getHandle(1);
        assertNotEquals(0, again);
        assertNotEquals(handle, again);
        assertNotEquals(output, againOutput);
        // The old descriptors were closed by the refresh: the numbers were free again.
        assertEquals(node(0), NativeCam.getPersistentId(again));
        assertEquals(node(1), NativeCam.getPersistentId(againOutput));
        assertEquals(0, NativeCam.getHealthCode(again));
        assertEquals(-ENOTSUP, NativeCam.getHealthCode(againOutput));
        handle = again;
        output = againOutput;
    }

    @Test
    public void f_aNodeItsDriverMarksGoneComesBackUnderItsNumber() throws Exception {
        NativeCam.enableCapture(handle);
        CamSim.get().gone(0, true);
        assertTrue(NativeCam.isGhost(handle));
        assertEquals(-ENODEV, NativeCam.getHealthCode(handle));
        assertFalse(NativeCam.isGhost(output));
        // Detaching the ghost closes the node's last descriptor; the driver registers it again and
        // the same refresh finds it.
        NativeCam.refreshCamList();
        int again = NativeCam.getHandle(0);
        assertEquals(output, again);  // the output node, listed first now
        int capture = NativeCam.getHandle(1);
        assertNotEquals(0, capture);
        assertNotEquals(handle, capture);
        assertEquals(node(0), NativeCam.getPersistentId(capture));
        assertEquals(0, NativeCam.getHealthCode(capture));
        NativeCam.enableCapture(capture);
        CamSim.get().frames(0, 1);
        assertTrue(NativeCam.waitForImage(capture, 1, 5000));
        assertEquals(2, NativeCam.getImage(capture, new byte[SIZE]));
        NativeCam.clearCamList();
        assertEquals(0, NativeCam.getHandle(0));
    }
}
