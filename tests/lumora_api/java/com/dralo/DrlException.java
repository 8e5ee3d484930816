package com.dralo;

/** Test stand-in of the robot API's exception. */
public class DrlException extends Exception {
  private static final long serialVersionUID = 1L;

  public DrlException(Throwable cause) {
    super(cause);
  }

  public DrlException(String message, Throwable cause) {
    super(message, cause);
  }

  public DrlException(String message) {
    super(message);
  }

  public DrlException() {
    super();
  }
}
