package drl.harness;

public final class HarnessProbe {
    private HarnessProbe() {}

    public static int twice(int value) {
        return 2 * value;
    }
}
