package com.dralo;

/** Demo stand-in of the robot API's base exception. */
public class DrlException extends Exception {
  private static final long serialVersionUID = 1L;

  public DrlException(String message) {
    super(message);
  }
}
