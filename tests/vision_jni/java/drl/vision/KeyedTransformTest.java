package drl.vision;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotSame;
import static org.junit.Assert.fail;

import com.dralo.vision.Vision;
import com.dralo.vision.VisionException;
import java.util.Arrays;
import org.junit.Test;

/**
 * Vision.init against the Java statement of the transform. The key the library must be using is
 * the system property drl.vision.expectedKey (the built-in key when absent): runs with
 * DRL_VISION_KEY set to another key, or to a malformed one, set it accordingly.
 */
public class KeyedTransformTest {
    private static final KeyedReference EXPECTED = new KeyedReference(
            System.getProperty("drl.vision.expectedKey", KeyedReference.BUILTIN));
    private static final KeyedReference BUILTIN = new KeyedReference(KeyedReference.BUILTIN);

    @Test
    public void transformsAsTheKeySays() throws VisionException {
        boolean differsFromBuiltin = false;
        for (long s = 1; s <= 5; ++s) {
            byte[] in = KeyedReference.block(s);
            byte[] copy = in.clone();
            byte[] out = Vision.init(in);
            assertNotSame(in, out);
            assertArrayEquals(copy, in);
            assertArrayEquals(EXPECTED.transform(in), out);
            differsFromBuiltin |= !Arrays.equals(BUILTIN.transform(in), out);
        }
        assertEquals(System.getProperty("drl.vision.expectedKey") != null
                && !System.getProperty("drl.vision.expectedKey").equals(KeyedReference.BUILTIN),
                differsFromBuiltin);
    }

    @Test
    public void aZeroByteTurnsTheRestIntoSpaces() throws VisionException {
        byte[] in = KeyedReference.block(9);
        byte[] plain = Vision.init(in);
        // Byte 5 is no seed position of the keys in use here, so it leaves the keystream alone.
        in[5] ^= plain[5];
        byte[] out = Vision.init(in);
        assertArrayEquals(Arrays.copyOf(plain, 5), Arrays.copyOf(out, 5));
        for (int i = 5; i < 1024; ++i) {
            assertEquals("byte " + i, 0x20, out[i]);
        }
        assertFalse(Arrays.equals(plain, out));
    }

    private static String messageOf(byte[] block) {
        try {
            Vision.init(block);
        } catch (VisionException e) {
            return e.getMessage();
        }
        fail("no VisionException");
        return null;
    }

    @Test
    public void refusesWhatIsNoBlock() {
        assertEquals("Byte array cannot be null.", messageOf(null));
        assertEquals("Invalid byte array length.", messageOf(new byte[1023]));
        assertEquals("Invalid byte array length.", messageOf(new byte[1025]));
        assertEquals("Invalid byte array length.", messageOf(new byte[0]));
    }

    @Test
    public void allZeroBlockIsAllSpaces() throws VisionException {
        // Seeds 0: both registers stay 0, so byte 0 is already 0.
        byte[] out = Vision.init(new byte[1024]);
        for (byte b : out) {
            assertEquals(0x20, b);
        }
    }
}
