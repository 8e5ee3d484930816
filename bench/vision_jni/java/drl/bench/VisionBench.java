package drl.bench;

import com.dralo.lumora.Cognit;
import com.dralo.vision.MorvekCognit;
import com.dralo.vision.Vision;
import com.dralo.vision.VisionException;

/** One frame through Vision.extractCognits, called from Java as the kit's programs call it. */
public final class VisionBench {
    private VisionBench() {}

    /** Extracts the scene's objects and touches what a caller reads; returns the object count. */
    public static int frame(byte[] rgb, int width, int height, int order, int radial)
            throws VisionException {
        MorvekCognit[] cognits = Vision.extractCognits(rgb, width, height, true, order, 0.5f, 1, 1,
                1, 100, 60000, 0.001f, radial, 1.5f, 3);
        int seen = 0;
        for (MorvekCognit c : cognits) {
            for (Cognit.Fit f : c.fits) {
                seen += f.className.length();
            }
            seen += c.mask[c.mask.length / 2] + c.radial.length;
        }
        return seen == Integer.MIN_VALUE ? -1 : cognits.length;
    }
}
