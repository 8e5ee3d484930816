package drl.vision;

import com.dralo.vision.Vision;

/**
 * Run with VisionException missing: a refused request cannot be reported, and the VM must end the
 * process with its fatal-error call rather than return as if nothing happened.
 */
public final class WithoutExceptionClass {
    private WithoutExceptionClass() {}

    public static void main(String[] args) throws Exception {
        System.out.println("version " + Vision.getLibVersion32());
        System.out.flush();
        Vision.extractCognits(null, 1, 1, true, 0, 0, 1, 1, 1, 1, 1, 0, 36, 1, 1);
        System.out.println("returned after a refused request");
        System.exit(3);
    }
}
