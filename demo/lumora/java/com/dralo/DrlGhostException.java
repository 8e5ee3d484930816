package com.dralo;

/** Demo stand-in: the exception of an object that has vanished. */
public class DrlGhostException extends DrlException {
  private static final long serialVersionUID = 1L;

  public DrlGhostException(String message) {
    super(message);
  }
}
