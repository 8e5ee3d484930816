package drl.jni;

/** Its constructor throws. */
public class FailingException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public FailingException(String message) {
        super(message);
        throw new IllegalArgumentException("constructor refused " + message);
    }
}
