package drl.vision;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.fail;

import com.dralo.vision.Vision;
import com.dralo.vision.VisionException;
import org.junit.Test;

/**
 * Run with one of the classes that extractCognits builds missing or of another shape; the system
 * property drl.vision.expected holds the message that must come back, every time.
 */
public class MissingClassTest {
    @Test
    public void extractionFailsWithTheClassMessage() {
        String expected = System.getProperty("drl.vision.expected");
        for (int round = 0; round < 2; ++round) {
            try {
                Scenes.extract(Scenes.threeShapes());
                fail("no VisionException");
            } catch (VisionException e) {
                assertEquals(expected, e.getMessage());
            }
        }
    }

    @Test
    public void theOtherMethodsDoNotNeedThem() throws VisionException {
        assertEquals(0x01010000, Vision.getLibVersion32());
        assertEquals(1024, Vision.init(KeyedReference.block(3)).length);
    }
}
