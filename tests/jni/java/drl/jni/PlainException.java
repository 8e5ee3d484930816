package drl.jni;

/** Has only the no-argument constructor. */
public class PlainException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public PlainException() { super(); }
}
