package drl.lumoratest;

import com.dralo.DrlGhostException;

/** A subclass of the robot API's ghost exception that has no proxy of its own. */
public class VanishedPodException extends DrlGhostException {
  private static final long serialVersionUID = 1L;

  public VanishedPodException(String message) {
    super(message);
  }
}
