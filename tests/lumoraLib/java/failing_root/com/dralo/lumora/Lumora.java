package com.dralo.lumora;

import java.io.FileNotFoundException;
import java.io.IOException;

/**
 * A root object whose constructor fails as the system property drl.capi.rootFailure says ("io",
 * "fnf", "state"); it counts its constructions.
 */
public class Lumora {
  public static int constructed;

  public Lumora(String name) throws IOException {
    constructed++;
    String mode = System.getProperty("drl.capi.rootFailure", "");
    if (mode.equals("io")) {
      throw new IOException("root refused: " + name);
    }
    if (mode.equals("fnf")) {
      throw new FileNotFoundException("root refused: " + name);
    }
    if (mode.equals("state")) {
      throw new IllegalStateException("root refused: " + name);
    }
  }

  public String getName() {
    return "never reached";
  }
}
