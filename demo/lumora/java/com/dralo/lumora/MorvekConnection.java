package com.dralo.lumora;

import java.net.UnknownHostException;
import java.util.ArrayList;
import java.util.List;

/** Demo stand-in of a hub connection: "testhub" answers with one controller of two pods. */
public class MorvekConnection {
  private final String host;
  private final List<Bolvi> bolvis = new ArrayList<>();

  MorvekConnection(String host) {
    this.host = host;
  }

  public synchronized void connect() throws UnknownHostException {
    if (!host.equals("testhub")) {
      throw new UnknownHostException(host);
    }
    if (bolvis.isEmpty()) {
      bolvis.add(new Bolvi(this, "Demo Arm", "BOLVI-0042", new String[] {"shoulder", "gripper"}));
    }
  }

  public String getName() {
    return host;
  }

  public synchronized int getBolviCount() {
    return bolvis.size();
  }

  public synchronized Bolvi getBolviByIndex(int index) {
    return index >= 0 && index < bolvis.size() ? bolvis.get(index) : null;
  }
}
