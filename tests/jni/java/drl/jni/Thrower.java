package drl.jni;

/** Java callers of a native method that throws through the bridge (registered by the test). */
public class Thrower {
    /** className and message are handed to throwNewException as native text; message may be null. */
    public static native void throwVia(String className, String message);

    /** Returns "none", or the caught throwable's class name and message as "name|message". */
    public static String callAndCatch(String className, String message) {
        try {
            throwVia(className, message);
            return "none";
        } catch (Throwable t) {
            return t.getClass().getName() + "|" + t.getMessage();
        }
    }
}
