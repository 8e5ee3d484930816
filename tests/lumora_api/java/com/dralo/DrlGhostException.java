package com.dralo;

/** Test stand-in of the robot API's exception. */
public class DrlGhostException extends DrlException {
  private static final long serialVersionUID = 1L;

  public DrlGhostException(Throwable cause) {
    super(cause);
  }

  public DrlGhostException(String message, Throwable cause) {
    super(message, cause);
  }

  public DrlGhostException(String message) {
    super(message);
  }

  public DrlGhostException() {
    super();
  }
}
