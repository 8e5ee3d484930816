package com.dralo.lumora;

import drl.lumoratest.Probe;

/** Test stand-in: each member records its call and answers what the probe holds. */
public class Digout {
  private Digout() {}
  public int getId() {
    return Probe.callInt("Digout.getId");
  }
  public int getMod() {
    return Probe.callInt("Digout.getMod");
  }
  public Pod getPod() {
    return (Pod) Probe.callObject("Digout.getPod");
  }
  public int getPort() {
    return Probe.callInt("Digout.getPort");
  }
  public int getValue() {
    return Probe.callInt("Digout.getValue");
  }
}
