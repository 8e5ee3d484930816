package com.dralo.lumora;

import drl.lumoratest.Probe;

/** Test stand-in: each member records its call and answers what the probe holds. */
public class Sensor {
  private Sensor() {}
  public int getId() {
    return Probe.callInt("Sensor.getId");
  }
  public int getMod() {
    return Probe.callInt("Sensor.getMod");
  }
  public Pod getPod() {
    return (Pod) Probe.callObject("Sensor.getPod");
  }
  public int getPort() {
    return Probe.callInt("Sensor.getPort");
  }
  public int getType() {
    return Probe.callInt("Sensor.getType");
  }
  public int getValue() {
    return Probe.callInt("Sensor.getValue");
  }
  public static int TYPE_ADC = Probe.defaultInt("Sensor.TYPE_ADC");
  public static int TYPE_QUADRATURE = Probe.defaultInt("Sensor.TYPE_QUADRATURE");
}
