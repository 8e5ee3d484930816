package drl.camsim;

import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.Paths;

/**
 * Drives the camera simulation preloaded into this VM (camera_linux_interposer) through its
 * control FIFO in DRL_CAMSIM_DIR: one command a line, each acknowledged by its sequence number
 * in "ack". Cameras are named by the number of their node ("video0" is 0).
 */
public final class CamSim {
    private static CamSim instance;

    private final Path dir;
    private final OutputStream control;
    private long sent;

    private CamSim(Path dir) throws IOException {
        this.dir = dir;
        // Held open for the whole run, so that no command meets the FIFO being reopened.
        this.control = new FileOutputStream(dir.resolve("control").toFile());
    }

    public static synchronized CamSim get() throws IOException {
        if (instance == null) {
            String dir = System.getenv("DRL_CAMSIM_DIR");
            if (dir == null || !Files.exists(Paths.get(dir, "control"))) {
                throw new IOException("no camera simulation in this VM (is camera_linux_interposer"
                        + " preloaded and DRL_CAMSIM_CAMERAS set?)");
            }
            instance = new CamSim(Paths.get(dir));
        }
        return instance;
    }

    public Path dir() {
        return dir;
    }

    /** The sensor delivers count frames now (each into a queued buffer while streaming). */
    public void frames(int node, int count) throws IOException {
        command("frames " + node + " " + count);
    }

    public void rate(int node, int framesPerSecond) throws IOException {
        command("rate " + node + " " + framesPerSecond);
    }

    /** A picture to look at instead of uniform frames. */
    public void gradient(int node) throws IOException {
        command("gradient " + node);
    }

    /** What the camera sees from now on: a 352 x 288 binary PPM, through the Bayer mosaic. */
    public void picture(int node, String ppmPath) throws IOException {
        command("picture " + node + " " + ppmPath);
    }

    /** The device goes away: every node of it disappears and every call on them fails. */
    public void unplug(int node) throws IOException {
        command("unplug " + node);
    }

    /** The same device comes back under the lowest free node numbers. */
    public void replug(int node) throws IOException {
        command("replug " + node);
    }

    /**
     * The node's driver marks it gone but leaves its queue running; with again, the driver
     * registers it under the same number once its last descriptor is closed.
     */
    public void gone(int node, boolean again) throws IOException {
        command("gone " + node + (again ? " again" : ""));
    }

    private synchronized void command(String line) throws IOException {
        control.write((line + "\n").getBytes(StandardCharsets.UTF_8));
        control.flush();
        long expected = ++sent;
        long deadline = System.currentTimeMillis() + 5000;
        while (ack() < expected) {
            if (System.currentTimeMillis() > deadline) {
                throw new IOException("the camera simulation did not acknowledge '" + line + "'");
            }
            Thread.onSpinWait();
        }
    }

    private long ack() throws IOException {
        try {
            String text = new String(Files.readAllBytes(dir.resolve("ack")), StandardCharsets.US_ASCII).trim();
            return text.isEmpty() ? 0 : Long.parseLong(text);
        } catch (NoSuchFileException | NumberFormatException e) {
            return 0;  // not written yet, or caught while it is rewritten
        }
    }
}
