package drl.usbsim;

import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;

/**
 * Drives the usbfs simulation that is preloaded into this VM (the bolvi_linux interposer) through
 * its control FIFO: one command a line, each acknowledged by its sequence number in "ack".
 * Controllers are named by their serial numbers.
 */
public final class UsbSim {
    private static final long ACK_TIMEOUT_MS = 5000;

    private static UsbSim instance;

    private final Path root;
    private final OutputStream control;
    private long sent;

    private UsbSim(Path root) throws IOException {
        this.root = root;
        // Held open for the whole run: the simulation reads the FIFO until its last writer
        // closes, and a command written while it reopens could be lost.
        this.control = new FileOutputStream(root.resolve("control").toFile());
    }

    /** The simulation of this VM; its tree is DRL_USBSIM_ROOT, else USBFS_PATH. */
    public static synchronized UsbSim get() throws IOException {
        if (instance == null) {
            String dir = System.getenv("DRL_USBSIM_ROOT");
            if (dir == null) {
                dir = System.getenv("USBFS_PATH");
            }
            if (dir == null || !Files.exists(Paths.get(dir, "control"))) {
                throw new IOException("no usbfs simulation in this VM (is the interposer preloaded"
                        + " and DRL_USBSIM_DEVICES set?)");
            }
            instance = new UsbSim(Paths.get(dir));
        }
        return instance;
    }

    public Path root() {
        return root;
    }

    /** Takes the controller off the bus; its device file disappears. */
    public void unplug(String serial) throws IOException {
        command("unplug " + serial);
    }

    /** Puts the controller back on the bus as a new device (new device file). */
    public void replug(String serial) throws IOException {
        command("replug " + serial);
    }

    /** The controller sends this text (one line, no line break) on its bulk IN endpoint. */
    public void send(String serial, String text) throws IOException {
        if (text.indexOf('\n') >= 0) {
            throw new IllegalArgumentException("one line only");
        }
        command("send " + serial + " " + text);
    }

    /** Every byte the controller has received on its bulk OUT endpoint since it was attached. */
    public byte[] received(String serial) throws IOException {
        command("dump");
        return Files.readAllBytes(root.resolve("out-" + serial + ".bin"));
    }

    /** The firmware blocks it has received ("index length" lines), then "shutdown count". */
    public List<String> firmwareLog(String serial) throws IOException {
        command("dump");
        return Files.readAllLines(root.resolve("fw-" + serial + ".txt"), StandardCharsets.US_ASCII);
    }

    /** Waits until the controller has received at least count bytes in all; returns them. */
    public byte[] awaitReceived(String serial, int count, long timeoutMs) throws IOException {
        long deadline = System.currentTimeMillis() + timeoutMs;
        for (;;) {
            byte[] all = received(serial);
            if (all.length >= count || System.currentTimeMillis() > deadline) {
                return all;
            }
            pause(5);
        }
    }

    public synchronized void command(String line) throws IOException {
        control.write((line + "\n").getBytes(StandardCharsets.UTF_8));
        control.flush();
        long expected = ++sent;
        long deadline = System.currentTimeMillis() + ACK_TIMEOUT_MS;
        while (ack() < expected) {
            if (System.currentTimeMillis() > deadline) {
                throw new IOException("the simulation did not acknowledge '" + line + "'");
            }
            pause(1);
        }
    }

    private long ack() throws IOException {
        try {
            String text = new String(Files.readAllBytes(root.resolve("ack")), StandardCharsets.US_ASCII).trim();
            return text.isEmpty() ? 0 : Long.parseLong(text);
        } catch (NoSuchFileException | NumberFormatException e) {
            return 0;  // not written yet, or caught while it is rewritten
        }
    }

    private static void pause(long ms) throws IOException {
        try {
            Thread.sleep(ms);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new IOException("interrupted", e);
        }
    }
}
