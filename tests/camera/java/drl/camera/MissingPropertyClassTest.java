package drl.camera;

import static drl.camera.CamTestSupport.attach;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.fail;

import com.dralo.camera.NativeCam;
import com.dralo.camera.NativeCamException;
import org.junit.Test;

/**
 * Run with CamProperty left off the class path (property drl.cam.missing = "class"), or with a
 * CamProperty that lacks the six-int constructor ("constructor").
 */
public class MissingPropertyClassTest {
    @Test
    public void lookupsComeBeforeTheHandle() throws Exception {
        String want = System.getProperty("drl.cam.missing").equals("class")
                ? "Failed to locate Java class com.dralo.camera.CamProperty."
                : "Failed to locate constructor for Java class com.dralo.camera.CamProperty.";
        CamTestSupport.clean();
        int h = attach("video0");
        for (int handle : new int[] {0x7ffffff0, h}) {
            try {
                NativeCam.getProperties(handle);
                fail();
            } catch (NativeCamException e) {
                assertEquals(want, e.getMessage());
            }
        }
        // The class's absence leaves the other methods alone.
        assertEquals(0, NativeCam.getHealthCode(h));
        CamTestSupport.clean();
    }
}
