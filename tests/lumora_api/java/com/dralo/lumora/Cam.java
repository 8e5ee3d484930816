package com.dralo.lumora;

import drl.lumoratest.Probe;

/** Test stand-in: each member records its call and answers what the probe holds. */
public class Cam {
  private Cam() {}
  public int getAvgResponseTimeMs() {
    return Probe.callInt("Cam.getAvgResponseTimeMs");
  }
  public Cognit[] getCognits() {
    return (Cognit[]) Probe.callObject("Cam.getCognits");
  }
  public String getConnectionLocation() {
    return Probe.callString("Cam.getConnectionLocation");
  }
  public String getConnectionType() {
    return Probe.callString("Cam.getConnectionType");
  }
  public int getImageHeight() {
    return Probe.callInt("Cam.getImageHeight");
  }
  public int getImageWidth() {
    return Probe.callInt("Cam.getImageWidth");
  }
  public String getName() {
    return Probe.callString("Cam.getName");
  }
  public MorvekConnection getMorvekConnection() {
    return (MorvekConnection) Probe.callObject("Cam.getMorvekConnection");
  }
  public String getRepName() {
    return Probe.callString("Cam.getRepName");
  }
  public int[] getSegImageData(int[] a0) {
    return (int[]) Probe.callObject("Cam.getSegImageData", a0);
  }
  public int getVisionMod() {
    return Probe.callInt("Cam.getVisionMod");
  }
  public boolean isGhost() {
    return Probe.callBoolean("Cam.isGhost");
  }
  public void subscribe(int a0) {
    Probe.callVoid("Cam.subscribe", a0);
  }
  public void unsubscribe() {
    Probe.callVoid("Cam.unsubscribe");
  }
}
