package drl.camsim;

/**
 * Scripts the test cameras of the test build of drlBolviJni from Java. Cameras are named by the
 * device path of their node; a script applies to every camera attached for that path.
 */
public final class CamSimControl {
    static {
        System.loadLibrary("cam_simctl");
    }

    private CamSimControl() {}

    public static final int THROW_FATAL = 1;
    public static final int THROW_STANDARD = 2;
    public static final int THROW_FOREIGN = 3;

    /** Forgets every script and event. */
    public static native void reset();
    public static native void setGhost(String path, boolean ghost);
    public static native void setStart(String path, int state, int flags);
    /** The result of one operation ("getBandwidth", "waitForImage", ...). */
    public static native void setResult(String path, String op, int result);
    /** What the int queries store. */
    public static native void setValue(String path, int value);
    public static native void setFrame(String path, int frame, int fill);
    /** The camera's own name as raw bytes; null or empty: the camera has none. */
    public static native void setDescription(String path, byte[] bytes);
    public static native void addProperty(String path, int[] record);
    public static native void setThrow(String path, String op, int kind, String who, String what,
                                       int why);
    public static native String[] events();
    public static native void clearEvents();
    public static native int liveCams();
    /** Calls the JNI_OnLoad of the loaded library at this path once more; returns its result. */
    public static native int callOnLoad(String libraryPath);
}
