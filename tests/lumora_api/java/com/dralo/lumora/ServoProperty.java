package com.dralo.lumora;

import drl.lumoratest.Probe;

/** Test stand-in: each member records its call and answers what the probe holds. */
public class ServoProperty {
  private ServoProperty() {}
  public static int[] getAll() {
    return (int[]) Probe.callObject("ServoProperty.getAll");
  }
  public static int getCount() {
    return Probe.callInt("ServoProperty.getCount");
  }
  public static String getName(int a0) {
    return Probe.callString("ServoProperty.getName", a0);
  }
  public static int ABSI = Probe.defaultInt("ServoProperty.ABSI");
  public static int ACCEL = Probe.defaultInt("ServoProperty.ACCEL");
  public static int DECEL = Probe.defaultInt("ServoProperty.DECEL");
  public static int INITPOS = Probe.defaultInt("ServoProperty.INITPOS");
  public static int INVERT = Probe.defaultInt("ServoProperty.INVERT");
  public static int MAXPOS = Probe.defaultInt("ServoProperty.MAXPOS");
  public static int MAXSPD = Probe.defaultInt("ServoProperty.MAXSPD");
  public static int MINPOS = Probe.defaultInt("ServoProperty.MINPOS");
  public static int P0POS = Probe.defaultInt("ServoProperty.P0POS");
  public static int PINNED = Probe.defaultInt("ServoProperty.PINNED");
  public static int POS = Probe.defaultInt("ServoProperty.POS");
  public static int POWER = Probe.defaultInt("ServoProperty.POWER");
}
