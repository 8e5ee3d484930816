package drl.vision;

import com.dralo.vision.MorvekCognit;
import com.dralo.vision.Vision;
import com.dralo.vision.VisionException;

/** Synthetic RGB scenes (interleaved triples) and the settings the tests extract them with. */
final class Scenes {
    static final int W = 160;
    static final int H = 120;

    private Scenes() {}

    static byte[] flat(int w, int h, int grey) {
        byte[] rgb = new byte[w * h * 3];
        java.util.Arrays.fill(rgb, (byte) grey);
        return rgb;
    }

    static void paint(byte[] rgb, int w, int x, int y, int grey) {
        int i = 3 * (y * w + x);
        rgb[i] = rgb[i + 1] = rgb[i + 2] = (byte) grey;
    }

    /** A square (top left), a bar (top right) and a disk (bottom), bright on dark. */
    static byte[] threeShapes() {
        byte[] rgb = flat(W, H, 30);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                boolean square = x >= 20 && x < 50 && y >= 15 && y < 45;
                boolean bar = x >= 90 && x < 150 && y >= 25 && y < 35;
                boolean disk = (x - 70) * (x - 70) + (y - 85) * (y - 85) <= 18 * 18;
                if (square || bar || disk) {
                    paint(rgb, W, x, y, 220);
                }
            }
        }
        return rgb;
    }

    /** rows x cols squares of side 4 on a pitch of 8, bright on dark. */
    static byte[] grid(int rows, int cols) {
        int w = cols * 8 + 8, h = rows * 8 + 8;
        byte[] rgb = flat(w, h, 30);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                for (int y = 0; y < 4; ++y) {
                    for (int x = 0; x < 4; ++x) {
                        paint(rgb, w, 6 + c * 8 + x, 6 + r * 8 + y, 220);
                    }
                }
            }
        }
        return rgb;
    }

    static byte[] inverted(byte[] rgb) {
        byte[] out = new byte[rgb.length];
        for (int i = 0; i < rgb.length; ++i) {
            out[i] = (byte) (255 - (rgb[i] & 0xff));
        }
        return out;
    }

    /** Extraction with the tests' settings: flat background, threshold at the mean, 36 samples. */
    static MorvekCognit[] extract(byte[] rgb, int w, int h, int radial, float fitFactor,
            int maxFits) throws VisionException {
        return Vision.extractCognits(rgb, w, h, true, 0, 0.0f, 1, 1, 1, 10, 1000000, 0.0001f,
                radial, fitFactor, maxFits);
    }

    static MorvekCognit[] extract(byte[] rgb) throws VisionException {
        return extract(rgb, W, H, 36, 1e9f, 10);
    }
}
