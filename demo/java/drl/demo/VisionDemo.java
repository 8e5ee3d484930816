package drl.demo;

import com.dralo.lumora.Cognit;
import com.dralo.vision.MorvekCognit;
import com.dralo.vision.Vision;
import java.awt.image.BufferedImage;
import java.io.DataInputStream;
import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import javax.imageio.ImageIO;

/**
 * Recognises the objects of an image file through the shipped drlBolviJni: Vision.extractCognits
 * segments the picture, measures each object and scores it against the ten built-in classes.
 */
public final class VisionDemo {
    private final byte[] rgb;
    private final int width;
    private final int height;

    private VisionDemo(byte[] rgb, int width, int height) {
        this.rgb = rgb;
        this.width = width;
        this.height = height;
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 1) {
            System.err.println("usage: VisionDemo <image file: binary PPM, PNG, JPEG, BMP or GIF>");
            System.exit(2);
        }
        File file = new File(args[0]);
        VisionDemo image = file.getName().toLowerCase().endsWith(".ppm") ? readPpm(file) : readImage(file);
        image.run(file.getName());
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

    private static VisionDemo readPpm(File file) throws IOException {
        try (DataInputStream in = new DataInputStream(new FileInputStream(file))) {
            if (!token(in).equals("P6")) {
                throw new IOException(file + ": not a binary PPM");
            }
            int w = Integer.parseInt(token(in));
            int h = Integer.parseInt(token(in));
            if (!token(in).equals("255") || w <= 0 || h <= 0 || (long) w * h > 4096 * 4096) {
                throw new IOException(file + ": unsupported PPM");
            }
            byte[] rgb = new byte[w * h * 3];
            in.readFully(rgb);
            return new VisionDemo(rgb, w, h);
        }
    }

    private static VisionDemo readImage(File file) throws IOException {
        BufferedImage img = ImageIO.read(file);
        if (img == null) {
            throw new IOException(file + ": no reader for this image format");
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

    private void run(String name) throws Exception {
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
        for (int i = 0; i < cognits.length; ++i) {
            MorvekCognit c = cognits[i];
            StringBuilder fits = new StringBuilder();
            for (Cognit.Fit f : c.fits) {
                fits.append(fits.length() == 0 ? "" : ", ")
                        .append(String.format("%s %.4f", f.className, f.score));
            }
            System.out.println(String.format("  object %d at (%.0f, %.0f), %d pixels, turned %.0f deg: %s",
                    i + 1, c.shape[4], c.shape[5], c.area, c.shape[8],
                    fits.length() == 0 ? "no class within reach" : fits.toString()));
        }
    }
}
