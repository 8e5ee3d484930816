package drl.lumoratest;

/** A runtime exception without a proxy, two classes below the nearest one (RuntimeException). */
public class OddStateException extends java.util.ConcurrentModificationException {
  private static final long serialVersionUID = 1L;

  public OddStateException(String message) {
    super(message);
  }
}
