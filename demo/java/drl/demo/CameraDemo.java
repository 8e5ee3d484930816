package drl.demo;

import com.dralo.camera.CamProperty;
import com.dralo.camera.NativeCam;
import drl.camsim.CamSim;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;

/**
 * A camera session through the shipped drlBolviJni: the camera list, the camera's controls,
 * capture, one frame saved as a PPM picture, and an unplug. No webcam is plugged in here: the
 * tests' simulated SN9C10x camera is preloaded into this VM and answers the V4L2 calls.
 */
public final class CameraDemo {
    private static final String[] NAMES = {"", "brightness", "contrast", "hue", "saturation", "",
        "gamma", "", "", "", "auto gain", "gain", "exposure", "black level", "auto white balance",
        "do white balance", "red balance", "blue balance", "h-flip", "v-flip", "h-center", "v-center"};

    private static final int GAMMA = 6;

    private CameraDemo() {}

    private static void say(String text) {
        System.out.println(text);
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 1 && args.length != 2) {
            System.err.println("usage: CameraDemo <file for the captured frame (.ppm)> [scene the camera sees (352 x 288 .ppm)]");
            System.exit(2);
        }
        CamSim sim = CamSim.get();
        say("A camera session through libdrlBolviJni.so: a simulated SN9C10x webcam under "
                + sim.dir() + " stands in for /dev/video*.");
        say("");

        say("1. NativeCam.refreshCamList() lists the video nodes.");
        NativeCam.refreshCamList();
        int handle = NativeCam.getHandle(0);
        if (handle == 0) {
            throw new IllegalStateException("no camera found");
        }
        say("  camera handle " + handle + ": \"" + NativeCam.getDescription(handle) + "\" at "
                + NativeCam.getPersistentId(handle) + ", health " + NativeCam.getHealthCode(handle));
        int width = NativeCam.getImageWidth(handle);
        int height = NativeCam.getImageHeight(handle);
        say("  format " + width + " x " + height + ", " + NativeCam.getImageSize(handle) + " RGB bytes a frame");
        say("");

        say("2. Its controls as properties (minimum .. maximum, current value).");
        int gammas = 0;
        for (CamProperty p : NativeCam.getProperties(handle)) {
            say(String.format("  %-12s %5d .. %-5d = %d", NAMES[p.type], p.minimum, p.maximum, p.value));
            gammas += p.type == GAMMA ? 1 : 0;
        }
        if (gammas > 1) {
            say("  (gamma twice: the library's table of controls asks twice for V4L2 control 0x980910,"
                    + " gamma, which the headers also call whiteness; setProperty sets the first record)");
        }
        NativeCam.setProperty(handle, 1, 400);
        say("  setProperty(brightness, 400) is clamped: brightness = "
                + NativeCam.getProperties(handle)[0].value);
        say("");

        say("3. Capture: enableCapture starts the stream and the capture thread.");
        String seen = "a brightening ramp with a red band";
        if (args.length == 2) {
            sim.picture(0, args[1]);
            seen = "the scene the camera was shown";
        } else {
            sim.gradient(0);
        }
        NativeCam.enableCapture(handle);
        int mod = NativeCam.getImageMod(handle);
        say("  before any frame the image number is " + mod);
        byte[] rgb = new byte[NativeCam.getImageSize(handle)];
        for (int i = 0; i < 2; ++i) {
            sim.frames(0, 1);
            if (!NativeCam.waitForImage(handle, mod, 2000)) {
                throw new IllegalStateException("no frame");
            }
            mod = NativeCam.getImage(handle, rgb);
            say("  waitForImage, then getImage: frame " + mod);
        }
        try (OutputStream out = new FileOutputStream(args[0])) {
            out.write(("P6\n" + width + " " + height + "\n255\n").getBytes(StandardCharsets.US_ASCII));
            out.write(rgb);
        } catch (IOException e) {
            throw new IOException("cannot write " + args[0], e);
        }
        say("  frame " + mod + " saved as " + args[0] + " (a PPM picture: " + seen + ")");
        NativeCam.disableCapture(handle);
        say("  disableCapture: health " + NativeCam.getHealthCode(handle));
        say("");

        say("4. Unplug: the webcam goes away.");
        sim.unplug(0);
        say("  isGhost = " + NativeCam.isGhost(handle) + ", health " + NativeCam.getHealthCode(handle)
                + " (-ENODEV)");
        NativeCam.refreshCamList();
        say("  after the next refresh: handle at index 0 is " + NativeCam.getHandle(0));
    }
}
