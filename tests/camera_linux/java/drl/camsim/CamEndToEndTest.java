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
 * interposer: the camera list, properties, capture, images, disable and unplug. One camera, one
 * VM: the steps run in name order and build on each other.
 */
@FixMethodOrder(MethodSorters.NAME_ASCENDING)
public class CamEndToEndTest {
    private static final int ENODEV = 19;
    private static final int SIZE = 352 * 288 * 3;
    private static int handle;

    @Test
    public void a_refreshFindsTheCamera() throws Exception {
        NativeCam.refreshCamList();
        handle = NativeCam.getHandle(0);
        assertNotEquals(0, handle);
        assertEquals(0, NativeCam.getHandle(1));
        assertEquals("PC Camera (SN9C102)", NativeCam.getDescription(handle));
        assertEquals(CamSim.get().dir().resolve("video0").toString(), NativeCam.getPersistentId(handle));
        assertEquals(0, NativeCam.getHealthCode(handle));
        assertFalse(NativeCam.isGhost(handle));
        assertEquals(352, NativeCam.getImageWidth(handle));
        assertEquals(288, NativeCam.getImageHeight(handle));
        assertEquals(SIZE, NativeCam.getImageSize(handle));
        NativeCam.refreshCamList();
        assertEquals(handle, NativeCam.getHandle(0));  // still the same camera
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
    public void e_unplugMakesAGhostAndAReplugANewCamera() throws Exception {
        NativeCam.enableCapture(handle);
        CamSim.get().unplug(0);
        assertTrue(NativeCam.isGhost(handle));
        assertEquals(-ENODEV, NativeCam.getHealthCode(handle));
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
        assertNotEquals(0, again);
        assertNotEquals(handle, again);
        assertEquals(CamSim.get().dir().resolve("video1").toString(), NativeCam.getPersistentId(again));
        assertEquals(0, NativeCam.getHealthCode(again));
        NativeCam.clearCamList();
        assertEquals(0, NativeCam.getHandle(0));
    }
}
