package drl.demo;

import com.dralo.lumora.Cognit;
import com.dralo.vision.MorvekCognit;
import com.dralo.vision.Vision;
import java.awt.image.BufferedImage;
import java.io.BufferedInputStream;
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import javax.imageio.ImageIO;

/**
 * Recognises the objects of an image file through the shipped drlBolviJni: Vision.extractCognits
 * segments the picture, measures each object and scores it against the ten built-in classes.
 * The picture is saved again with each object's outline drawn in a colour of its own.
 */
public final class VisionDemo {
    /** Exit status for a picture that cannot be used: the demo goes on without this step. */
    static final int UNUSABLE_PICTURE = 3;

    private static final String[] COLOUR_NAMES = {"red", "green", "blue", "yellow", "magenta", "cyan",
        "orange", "white", "purple", "lime"};
    private static final int[] COLOURS = {0xff0000, 0x00ff00, 0x2060ff, 0xffff00, 0xff00ff, 0x00ffff,
        0xff8000, 0xffffff, 0x9040ff, 0xa0ff40};

    private final byte[] rgb;
    private final int width;
    private final int height;

    private VisionDemo(byte[] rgb, int width, int height) {
        this.rgb = rgb;
        this.width = width;
        this.height = height;
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 2) {
            System.err.println("usage: VisionDemo <image file: binary PPM, PNG, JPEG, BMP or GIF>"
                    + " <file for the objects' outlines (.ppm)>");
            System.exit(2);
        }
        File file = new File(args[0]);
        VisionDemo image;
        try {
            image = read(file);
        } catch (IOException | RuntimeException e) {
            String why = e.getMessage();
            if (e.getCause() != null && e.getCause().getMessage() != null) {
                why += " (" + e.getCause().getMessage() + ")";
            }
            System.out.println("Vision: cannot use the picture " + file + ": " + why
                    + "; the recognizer's step is skipped.");
            System.exit(UNUSABLE_PICTURE);
            return;
        }
        image.run(file.getName(), new File(args[1]));
    }

    private static VisionDemo read(File file) throws IOException {
        if (!file.exists()) {
            throw new IOException("no such file");
        }
        if (!file.isFile() || !file.canRead()) {
            throw new IOException("not a readable file");
        }
        return file.getName().toLowerCase().endsWith(".ppm") ? readPpm(file) : readImage(file);
    }

    private static String token(InputStream in) throws IOException {
        StringBuilder sb = new StringBuilder();
        for (int c = in.read(); c != -1; c = in.read()) {
            if (c == '#') {
                while (c != -1 && c != '\n') {
                    c = in.read();
                }
            } else if (Character.isWhitespace(c)) {
                if (sb.length() > 0) {
                    return sb.toString();
                }
            } else {
                sb.append((char) c);
            }
        }
        return sb.toString();
    }

    private static int size(String text) throws IOException {
        try {
            return Integer.parseInt(text);
        } catch (NumberFormatException e) {
            throw new IOException("not a binary PPM (size \"" + text + "\")");
        }
    }

    private static VisionDemo readPpm(File file) throws IOException {
        try (InputStream in = new BufferedInputStream(new FileInputStream(file))) {
            if (!token(in).equals("P6")) {
                throw new IOException("not a binary PPM (no P6 at its start)");
            }
            int w = size(token(in));
            int h = size(token(in));
            if (!token(in).equals("255") || w <= 0 || h <= 0 || (long) w * h > 4096 * 4096) {
                throw new IOException("a PPM this demo does not read (8-bit, at most 4096 x 4096 pixels)");
            }
            byte[] rgb = new byte[w * h * 3];
            int got = 0;
            for (int n; got < rgb.length && (n = in.read(rgb, got, rgb.length - got)) > 0; ) {
                got += n;
            }
            if (got < rgb.length) {
                throw new IOException("truncated: " + w + " x " + h + " pixels need " + rgb.length
                        + " bytes, the file holds " + got);
            }
            return new VisionDemo(rgb, w, h);
        }
    }

    private static VisionDemo readImage(File file) throws IOException {
        BufferedImage img = ImageIO.read(file);
        if (img == null) {
            throw new IOException("not a picture in a format this demo reads (binary PPM, PNG, JPEG, BMP, GIF)");
        }
        int w = img.getWidth(), h = img.getHeight();
        byte[] rgb = new byte[w * h * 3];
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int p = img.getRGB(x, y);
                int i = 3 * (y * w + x);
                rgb[i] = (byte) (p >> 16);
                rgb[i + 1] = (byte) (p >> 8);
                rgb[i + 2] = (byte) p;
            }
        }
        return new VisionDemo(rgb, w, h);
    }

    private void run(String name, File outlines) throws Exception {
        System.out.println("Vision: recognising the objects of " + name + " (" + width + " x " + height
                + ") through Vision.extractCognits (library version "
                + String.format("0x%08x", Vision.getLibVersion32()) + ").");
        System.out.println("  objects brighter than the table, flat background (surface of order 0), threshold "
                + "at the mean, 360 radial samples, up to 3 fits within 1.5 x the best score");
        long start = System.nanoTime();
        MorvekCognit[] cognits = Vision.extractCognits(rgb, width, height, true, 0, 0.0f, 1, 1, 1, 100,
                60000, 0.001f, 360, 1.5f, 3);
        long micros = (System.nanoTime() - start) / 1000;
        System.out.println("  " + cognits.length + " object(s) in " + micros / 1000.0 + " ms:");
        byte[] drawn = rgb.clone();
        for (int i = 0; i < cognits.length; ++i) {
            MorvekCognit c = cognits[i];
            StringBuilder fits = new StringBuilder();
            for (Cognit.Fit f : c.fits) {
                fits.append(fits.length() == 0 ? "" : ", ")
                        .append(String.format("%s %.4f", f.className, f.score));
            }
            System.out.println(String.format("  object %d (%s) at (%.0f, %.0f), %d pixels, turned %.0f deg: %s",
                    i + 1, COLOUR_NAMES[i % COLOURS.length], c.shape[4], c.shape[5], c.area, c.shape[8],
                    fits.length() == 0 ? "no class within reach" : fits.toString()));
            outline(drawn, c.mask, COLOURS[i % COLOURS.length]);
        }
        try (OutputStream out = new FileOutputStream(outlines)) {
            out.write(("P6\n" + width + " " + height + "\n255\n").getBytes(StandardCharsets.US_ASCII));
            out.write(drawn);
        } catch (IOException e) {
            throw new IOException("cannot write " + outlines, e);
        }
        System.out.println("  the picture with each object's outline in its colour: " + outlines);
    }

    private boolean inside(byte[] mask, int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && mask[y * width + x] != 0;
    }

    /** Paints the object's border pixels and the pixels just outside them, two pixels wide. */
    private void outline(byte[] image, byte[] mask, int colour) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                boolean in = inside(mask, x, y);
                boolean edge = false;
                for (int d = 0; d < 4 && !edge; ++d) {
                    int nx = x + (d == 0 ? 1 : d == 1 ? -1 : 0);
                    int ny = y + (d == 2 ? 1 : d == 3 ? -1 : 0);
                    edge = inside(mask, nx, ny) != in;
                }
                if (edge) {
                    int i = 3 * (y * width + x);
                    image[i] = (byte) (colour >> 16);
                    image[i + 1] = (byte) (colour >> 8);
                    image[i + 2] = (byte) colour;
                }
            }
        }
    }
}
