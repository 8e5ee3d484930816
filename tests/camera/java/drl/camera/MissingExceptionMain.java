package drl.camera;

import com.dralo.camera.NativeCam;

/**
 * Run with NativeCamException left off the class path: a failed request has no class to throw,
 * and the process ends with the fatal message and status 1.
 */
public final class MissingExceptionMain {
    private MissingExceptionMain() {}

    public static void main(String[] args) {
        NativeCam.refreshCamList();
        try {
            NativeCam.getUsbBandwidth(0x7ffffff0);
        } catch (Exception e) {
            System.out.println("unexpected: " + e);
        }
        System.out.println("still running");
    }
}
