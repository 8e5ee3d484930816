package com.dralo.lumora;

import drl.lumoratest.Probe;

/** Test stand-in: each member records its call and answers what the probe holds. */
public class Bolvi {
  private Bolvi() {}
  public int getConfigId() {
    return Probe.callInt("Bolvi.getConfigId");
  }
  public String getConfigName() {
    return Probe.callString("Bolvi.getConfigName");
  }
  public String getFirmwareVersion() {
    return Probe.callString("Bolvi.getFirmwareVersion");
  }
  public String getName() {
    return Probe.callString("Bolvi.getName");
  }
  public MorvekConnection getMorvekConnection() {
    return (MorvekConnection) Probe.callObject("Bolvi.getMorvekConnection");
  }
  public Pod getPod(int a0) {
    return (Pod) Probe.callObject("Bolvi.getPod", a0);
  }
  public int getPodCount() {
    return Probe.callInt("Bolvi.getPodCount");
  }
  public Pod[] getPods() {
    return (Pod[]) Probe.callObject("Bolvi.getPods");
  }
  public int getPropertyHeartbeatInterval() {
    return Probe.callInt("Bolvi.getPropertyHeartbeatInterval");
  }
  public String getRepLocation() {
    return Probe.callString("Bolvi.getRepLocation");
  }
  public String getRepName() {
    return Probe.callString("Bolvi.getRepName");
  }
  public int getRepResponseTimeMs() {
    return Probe.callInt("Bolvi.getRepResponseTimeMs");
  }
  public int getSensorHeartbeatInterval() {
    return Probe.callInt("Bolvi.getSensorHeartbeatInterval");
  }
  public String getSerialNumber() {
    return Probe.callString("Bolvi.getSerialNumber");
  }
  public boolean isGhost() {
    return Probe.callBoolean("Bolvi.isGhost");
  }
}
