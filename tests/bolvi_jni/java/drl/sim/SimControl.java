package drl.sim;

/**
 * Scripts the simulated controller driver of the test build of drlBolviJni from Java. Devices are
 * named by the driver handle that addDevice returns.
 */
public final class SimControl {
    static {
        System.loadLibrary("bolvi_simctl");
    }

    private SimControl() {}

    public static final int SILENCE_HEARTBEAT = 0;
    public static final int SILENCE_ZERO_BYTES = 1;
    public static final int SILENCE_BLOCK = 2;
    public static final int SILENCE_TIME_OUT = 3;

    /** Removes every device and clears the call log. */
    public static native void reset();
    public static native int addDevice(String serial);
    public static native void attach(int device);
    public static native void detach(int device);
    public static native void setSilence(int device, int mode);
    public static native void setHeartbeat(int device, String text, int periodMs);
    public static native void pushChunk(int device, byte[] bytes);
    public static native void pushReadError(int device, int code);
    public static native byte[][] writes(int device);
    public static native void clearWrites(int device);
    public static native boolean waitForWrites(int device, int count, int ms);
    public static native void failNextWrites(int device, int code, int count);
    public static native void setInitResult(int device, int code);
    public static native void setStatus(int device, byte[] status, int code);
    public static native void setOwnerName(int device, String name);
    public static native void setResults(int device, int restart, int reset, int shutdownBehavior,
                                         int update);
    public static native void setOwnerNameMode(int device, int code, boolean unterminated);
    /** 0: resets normally; 1: throws std::bad_alloc; 2: throws DrlFatalException. */
    public static native void setResetThrows(int device, int kind);
    public static native int lastShutdownMode(int device);
    public static native byte[] updateImage(int device);
    public static native String[] callLog();
    public static native void clearLog();
}
