package com.dralo;

/** Demo stand-in: a hub of a version this API does not speak. */
public class DrlUnsupportedVersionException extends DrlException {
  private static final long serialVersionUID = 1L;

  public DrlUnsupportedVersionException(String message) {
    super(message);
  }
}
