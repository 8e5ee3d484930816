package drl.lumoratest;

import java.lang.management.ManagementFactory;

/** What the C API tests ask of the VM that the library started. */
public final class VmProbe {
    private VmProbe() {}

    public static String inputArguments() {
        return String.join("\n", ManagementFactory.getRuntimeMXBean().getInputArguments());
    }

    public static String liveThreads() {
        return Integer.toString(ManagementFactory.getThreadMXBean().getThreadCount());
    }

    public static String usedHeapAfterGc() {
        Runtime rt = Runtime.getRuntime();
        for (int i = 0; i < 3; i++) {
            System.gc();
        }
        return Long.toString(rt.totalMemory() - rt.freeMemory());
    }
}
