package com.dralo;

/** Test stand-in of the robot API's exception. */
public class DrlUnsupportedVersionException extends DrlException {
  private static final long serialVersionUID = 1L;

  public DrlUnsupportedVersionException(Throwable cause) {
    super(cause);
  }

  public DrlUnsupportedVersionException(String message, Throwable cause) {
    super(message, cause);
  }

  public DrlUnsupportedVersionException(String message) {
    super(message);
  }

  public DrlUnsupportedVersionException() {
    super();
  }
}
