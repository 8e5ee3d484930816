package drl.jni;

/** Has only the String constructor. */
public class StandInException extends Exception {
    private static final long serialVersionUID = 1L;

    public StandInException(String message) { super(message); }
}
