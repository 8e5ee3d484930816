package drl.camera;

import static drl.camera.CamTestSupport.attach;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.dralo.camera.NativeCam;
import com.dralo.camera.NativeCamException;
import drl.camsim.CamSimControl;
import org.junit.Test;

/** Run in a VM of its own: shutdownLib destroys the registry for the rest of the process. */
public class ShutdownTest {
    @Test
    public void callsAfterShutdownSeeAnEmptyRegistry() throws Exception {
        CamTestSupport.clean();
        int h = attach("video0");
        assertNotEquals(0, h);
        NativeCam.shutdownLib();
        NativeCam.shutdownLib();  // a second run does nothing
        NativeCam.refreshCamList();
        NativeCam.clearCamList();
        NativeCam.reset(h);
        assertEquals(0, NativeCam.getHandle(0));
        assertEquals(-19, NativeCam.getHealthCode(h));
        assertTrue(NativeCam.isGhost(h));
        try {
            NativeCam.getUsbBandwidth(h);
            fail();
        } catch (NativeCamException e) {
            assertEquals("Camera not found.", e.getMessage());
        }
        assertEquals(0x01010000, NativeCam.getLibVersion32());

        // The load hook builds a new registry; the node is attached anew.
        assertEquals(0x00010004, CamSimControl.callOnLoad(CamTestSupport.library()));
        NativeCam.refreshCamList();
        assertEquals(h + 1, NativeCam.getHandle(0));
        // The process exit runs shutdownLib once more, with this registry.
    }
}
