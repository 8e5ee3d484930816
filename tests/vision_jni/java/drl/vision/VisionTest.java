package drl.vision;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.dralo.lumora.Cognit;
import com.dralo.vision.MorvekCognit;
import com.dralo.vision.Vision;
import com.dralo.vision.VisionException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.concurrent.Callable;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import org.junit.Test;

/** The native methods of Vision, driven from Java. */
public class VisionTest {
    private static final Set<String> CLASSES = new HashSet<>(Arrays.asList("block", "ball-on-stick",
            "can", "baseball-bat", "egg", "spool", "peg", "bottle", "star-asymmetric", "star"));

    /** One call of extractCognits with the arguments that matter here. */
    private interface Extraction {
        MorvekCognit[] run() throws VisionException;
    }

    private static String messageOf(Extraction call) {
        try {
            call.run();
        } catch (VisionException e) {
            return e.getMessage();
        }
        fail("no VisionException");
        return null;
    }

    /** A stable digest of a result, for comparing runs. */
    private static String digest(MorvekCognit[] cognits) {
        StringBuilder sb = new StringBuilder();
        for (MorvekCognit c : cognits) {
            sb.append(c.area).append(Arrays.hashCode(c.mask)).append(Arrays.hashCode(c.contour))
                    .append(Arrays.toString(c.shape)).append(Arrays.toString(c.moments))
                    .append(Arrays.toString(c.radial));
            for (Cognit.Fit f : c.fits) {
                sb.append(f.className).append(Float.floatToIntBits(f.score));
            }
            sb.append('|');
        }
        return sb.toString();
    }

    @Test
    public void version() {
        assertEquals(16842752, Vision.getLibVersion32());
        assertEquals(0x01010000, Vision.getLibVersion32());
    }

    @Test
    public void refusesBadArguments() {
        byte[] rgb = Scenes.threeShapes();
        int w = Scenes.W, h = Scenes.H;
        assertEquals("Byte array cannot be null.", messageOf(() -> Scenes.extract(null, w, h, 36, 1, 1)));
        assertEquals("Invalid byte array length.",
                messageOf(() -> Scenes.extract(new byte[0], w, h, 36, 1, 1)));
        String sizes = "Image width and height must be positive.";
        assertEquals(sizes, messageOf(() -> Scenes.extract(rgb, 0, h, 36, 1, 1)));
        assertEquals(sizes, messageOf(() -> Scenes.extract(rgb, w, -3, 36, 1, 1)));
        assertEquals(sizes, messageOf(() -> Scenes.extract(rgb, Integer.MIN_VALUE, -1, 36, 1, 1)));
        String large = "Image too large: width x height must not exceed 16777216 pixels.";
        assertEquals(large, messageOf(() -> Scenes.extract(rgb, 65536, 65536, 36, 1, 1)));
        assertEquals(large, messageOf(() -> Scenes.extract(rgb, Integer.MAX_VALUE, 3, 36, 1, 1)));
        assertEquals(large, messageOf(() -> Scenes.extract(rgb, 4097, 4096, 36, 1, 1)));
        String radial = "Number of radial samples must lie between 1 and 360.";
        assertEquals(radial, messageOf(() -> Scenes.extract(rgb, w, h, 0, 1, 1)));
        assertEquals(radial, messageOf(() -> Scenes.extract(rgb, w, h, 361, 1, 1)));
        assertEquals(radial, messageOf(() -> Scenes.extract(rgb, w, h, -1, 1, 1)));
        // A one-row image of order 1 has a singular background fit.
        assertEquals("Error during image segmentation.", messageOf(() -> Vision.extractCognits(
                new byte[w * 3], w, 1, true, 1, 0, 1, 1, 1, 1, 100, 0, 36, 1, 1)));
    }

    @Test
    public void threeShapesInRasterOrder() throws VisionException {
        for (int n : new int[] {1, 36, 360}) {
            MorvekCognit[] cognits = Scenes.extract(Scenes.threeShapes(), Scenes.W, Scenes.H, n, 1e9f, 10);
            assertEquals(3, cognits.length);
            assertEquals(30 * 30, cognits[0].area);  // first pixel on row 15
            assertEquals(60 * 10, cognits[1].area);  // row 25
            assertTrue(Math.abs(cognits[2].area - Math.PI * 18 * 18) < 40);  // row 67
            assertTrue(cognits[0].shape[4] < cognits[1].shape[4]);
            for (MorvekCognit c : cognits) {
                assertEquals(Scenes.W * Scenes.H, c.mask.length);
                assertEquals(Scenes.W * Scenes.H, c.contour.length);
                int inside = 0, drawn = 0;
                for (byte b : c.mask) {
                    int v = b & 0xff;
                    assertTrue("mask value " + v, v == 0 || v == 128 || v == 255);
                    inside += v != 0 ? 1 : 0;
                }
                for (byte b : c.contour) {
                    int v = b & 0xff;
                    assertTrue(v == 0 || v == 255);
                    drawn += v != 0 ? 1 : 0;
                }
                assertEquals(c.area, inside);
                assertTrue(drawn > 0);
                assertEquals(17, c.shape.length);
                assertEquals((float) c.area, c.shape[7], 0f);
                assertTrue(c.shape[0] <= c.shape[4] && c.shape[4] <= c.shape[2]);
                assertEquals(7, c.moments.length);
                assertEquals(7, c.holeMoments.length);
                assertEquals(0f, c.holeCount, 0f);
                assertEquals(n, c.radial.length);
                double sum = 0;
                for (float v : c.radial) {
                    sum += v;
                }
                assertEquals(1.0, sum, 1e-4);
                assertTrue(c.fits.length <= 10);
                for (int i = 0; i < c.fits.length; ++i) {
                    assertTrue(CLASSES.contains(c.fits[i].className));
                    assertTrue(c.fits[i].score <= 1.0f);
                    assertTrue(i == 0 || c.fits[i - 1].score <= c.fits[i].score);
                }
            }
        }
    }

    @Test
    public void darkObjectsWithPolarityFalse() throws VisionException {
        MorvekCognit[] bright = Scenes.extract(Scenes.threeShapes());
        MorvekCognit[] dark = Vision.extractCognits(Scenes.inverted(Scenes.threeShapes()), Scenes.W,
                Scenes.H, false, 0, 0.0f, 1, 1, 1, 10, 1000000, 0.0001f, 36, 1e9f, 10);
        assertEquals(digest(bright), digest(dark));
    }

    @Test
    public void noObjectsGiveAnEmptyArray() throws VisionException {
        MorvekCognit[] none = Scenes.extract(Scenes.flat(Scenes.W, Scenes.H, 77));
        assertNotNull(none);
        assertEquals(0, none.length);
    }

    @Test
    public void shortArraysFillWhatTheyHaveAndLongOnesAreCut() throws VisionException {
        byte[] rgb = Scenes.threeShapes();
        int half = rgb.length / 2 + 1;
        byte[] padded = Arrays.copyOf(Arrays.copyOf(rgb, half), rgb.length);
        assertEquals(digest(Scenes.extract(padded)), digest(Scenes.extract(Arrays.copyOf(rgb, half))));
        assertEquals(2, Scenes.extract(Arrays.copyOf(rgb, half)).length);
        byte[] longer = Arrays.copyOf(rgb, rgb.length + 5000);
        Arrays.fill(longer, rgb.length, longer.length, (byte) 255);
        assertEquals(digest(Scenes.extract(rgb)), digest(Scenes.extract(longer)));
        // One byte: a 160 x 120 image that is 0 but for one channel of one pixel.
        assertEquals(0, Scenes.extract(new byte[] {(byte) 200}).length);
    }

    /** One row of the fit table: fit factor, maximum fits, and what every object must show. */
    private interface FitRule {
        void check(MorvekCognit c, Cognit.Fit[] all);
    }

    private static void fitRow(String what, float factor, int maxFits, FitRule rule)
            throws VisionException {
        MorvekCognit[] all = Scenes.extract(Scenes.threeShapes(), Scenes.W, Scenes.H, 36, 1e30f, 10);
        MorvekCognit[] cognits = Scenes.extract(Scenes.threeShapes(), Scenes.W, Scenes.H, 36, factor, maxFits);
        assertEquals(what, 3, cognits.length);
        for (int i = 0; i < cognits.length; ++i) {
            for (Cognit.Fit f : cognits[i].fits) {
                assertTrue(what, f.score <= 1.0f && !Float.isNaN(f.score));
            }
            // Whatever is taken is the front of what the widest setting takes.
            for (int k = 0; k < cognits[i].fits.length; ++k) {
                assertEquals(what, all[i].fits[k].className, cognits[i].fits[k].className);
            }
            rule.check(cognits[i], all[i].fits);
        }
    }

    @Test
    public void fitAcceptance() throws VisionException {
        fitRow("max fits 0", 1e30f, 0, (c, all) -> assertEquals(0, c.fits.length));
        fitRow("max fits -1", 1e30f, -1, (c, all) -> assertEquals(0, c.fits.length));
        fitRow("max fits 2", 1e30f, 2, (c, all) -> assertEquals(Math.min(2, all.length), c.fits.length));
        fitRow("factor NaN", Float.NaN, 10, (c, all) -> assertEquals(0, c.fits.length));
        fitRow("factor below 1", 0.999f, 10, (c, all) -> assertEquals(
                all.length > 0 && all[0].score == 0f ? c.fits.length : 0, c.fits.length));
        fitRow("factor 1", 1.0f, 10, (c, all) -> {
            assertTrue(c.fits.length <= all.length);
            for (Cognit.Fit f : c.fits) {
                assertEquals(all[0].score, f.score, 0f);
            }
            assertEquals(all.length > 0 ? 1 : 0, Math.min(1, c.fits.length));
        });
        fitRow("factor 1.5", 1.5f, 10, (c, all) -> {
            for (Cognit.Fit f : c.fits) {
                assertTrue(f.score <= all[0].score * 1.5f);
            }
        });
    }

    @Test
    public void manyObjectsKeepLocalReferencesBounded() throws VisionException {
        int rows = 30, cols = 40;
        byte[] rgb = Scenes.grid(rows, cols);
        MorvekCognit[] cognits = Vision.extractCognits(rgb, cols * 8 + 8, rows * 8 + 8, true, 0, 0.0f,
                1, 1, 1, 4, 100, 0.0f, 8, 1e30f, 10);
        assertEquals(rows * cols, cognits.length);
        for (MorvekCognit c : cognits) {
            assertEquals(16, c.area);
        }
    }

    @Test
    public void concurrentCallersGetTheSequentialResults() throws Exception {
        final byte[][] scenes = {Scenes.threeShapes(), Scenes.inverted(Scenes.threeShapes()),
            Scenes.grid(6, 9), Scenes.threeShapes()};
        final int[][] sizes = {{Scenes.W, Scenes.H}, {Scenes.W, Scenes.H}, {80, 56}, {Scenes.W, Scenes.H}};
        final boolean[] polarity = {true, false, true, true};
        final int[] radial = {36, 90, 12, 360};
        List<String> sequential = new ArrayList<>();
        for (int i = 0; i < scenes.length; ++i) {
            sequential.add(digest(Vision.extractCognits(scenes[i], sizes[i][0], sizes[i][1],
                    polarity[i], 0, 0.0f, 1, 1, 1, 4, 100000, 0.0001f, radial[i], 1e30f, 10)));
        }
        final CyclicBarrier start = new CyclicBarrier(scenes.length);
        ExecutorService pool = Executors.newFixedThreadPool(scenes.length);
        try {
            List<Future<List<String>>> results = new ArrayList<>();
            for (int t = 0; t < scenes.length; ++t) {
                final int i = t;
                Callable<List<String>> job = () -> {
                    start.await();
                    List<String> got = new ArrayList<>();
                    for (int round = 0; round < 5; ++round) {
                        got.add(digest(Vision.extractCognits(scenes[i], sizes[i][0], sizes[i][1],
                                polarity[i], 0, 0.0f, 1, 1, 1, 4, 100000, 0.0001f, radial[i], 1e30f, 10)));
                    }
                    return got;
                };
                results.add(pool.submit(job));
            }
            for (int i = 0; i < scenes.length; ++i) {
                for (String d : results.get(i).get()) {
                    assertEquals("scene " + i, sequential.get(i), d);
                }
            }
        } finally {
            pool.shutdownNow();
        }
    }

    /**
     * The results' constructors run Java code, which may call back into Vision on the same
     * thread: the native work has left its process-wide lock by then, and the results are those
     * of a call without the callback.
     */
    @Test
    public void aResultsConstructorMayCallBackIntoVision() throws Exception {
        final byte[] rgb = Scenes.threeShapes();
        final String alone = digest(Scenes.extract(rgb));
        final List<String> inner = new ArrayList<>();
        final AtomicBoolean inside = new AtomicBoolean();
        MorvekCognit.onConstruct = () -> {
            if (inside.getAndSet(true)) {
                return;  // one level deep
            }
            try {
                inner.add(digest(Scenes.extract(rgb)));
            } catch (VisionException e) {
                throw new AssertionError(e);
            } finally {
                inside.set(false);
            }
        };
        // On a thread of its own: a call that takes the lock again on its thread never returns.
        ExecutorService caller = Executors.newSingleThreadExecutor(r -> {
            Thread t = new Thread(r, "vision-caller");
            t.setDaemon(true);
            return t;
        });
        try {
            MorvekCognit[] outer = caller.submit(() -> Scenes.extract(rgb)).get(120, TimeUnit.SECONDS);
            assertEquals(alone, digest(outer));
            assertEquals(outer.length, inner.size());
            for (String d : inner) {
                assertEquals(alone, d);
            }
        } finally {
            MorvekCognit.onConstruct = null;
            caller.shutdownNow();
        }
    }

    @Test
    public void callsAfterAFailureStillWork() throws VisionException {
        messageOf(() -> Scenes.extract(null, 1, 1, 36, 1, 1));
        assertArrayEquals(new int[] {900, 600}, new int[] {Scenes.extract(Scenes.threeShapes())[0].area,
            Scenes.extract(Scenes.threeShapes())[1].area});
    }
}
