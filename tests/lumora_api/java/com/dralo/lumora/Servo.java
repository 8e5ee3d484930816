package com.dralo.lumora;

import drl.lumoratest.Probe;

/** Test stand-in: each member records its call and answers what the probe holds. */
public class Servo {
  private Servo() {}
  public boolean getDecelTracksAccel() {
    return Probe.callBoolean("Servo.getDecelTracksAccel");
  }
  public int getId() {
    return Probe.callInt("Servo.getId");
  }
  public int getMod() {
    return Probe.callInt("Servo.getMod");
  }
  public Pod getPod() {
    return (Pod) Probe.callObject("Servo.getPod");
  }
  public int getPort() {
    return Probe.callInt("Servo.getPort");
  }
  public int getPropertyMod(int a0) {
    return Probe.callInt("Servo.getPropertyMod", a0);
  }
  public int getPropertyValue(int a0) {
    return Probe.callInt("Servo.getPropertyValue", a0);
  }
  public boolean isAbsiEnabled() {
    return Probe.callBoolean("Servo.isAbsiEnabled");
  }
  public boolean isConstProperty(int a0) {
    return Probe.callBoolean("Servo.isConstProperty", a0);
  }
}
