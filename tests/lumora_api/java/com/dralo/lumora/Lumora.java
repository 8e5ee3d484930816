package com.dralo.lumora;

import drl.lumoratest.Probe;

/** Test stand-in: each member records its call and answers what the probe holds. */
public class Lumora {
  public Lumora() {
    Probe.callVoid("Lumora.<init>");
  }
  public Lumora(String a0) {
    Probe.callVoid("Lumora.<init>", a0);
  }
  public MorvekConnection createMorvekConnection(String a0) {
    return (MorvekConnection) Probe.callObject("Lumora.createMorvekConnection", a0);
  }
  public MorvekConnection createMorvekConnection(String a0, int a1) {
    return (MorvekConnection) Probe.callObject("Lumora.createMorvekConnection", a0, a1);
  }
  public void removeMorvekConnection(MorvekConnection a0) {
    Probe.callVoid("Lumora.removeMorvekConnection", a0);
  }
  public int getMorvekConnectionCount() {
    return Probe.callInt("Lumora.getMorvekConnectionCount");
  }
  public MorvekConnection getMorvekConnection(int a0) {
    return (MorvekConnection) Probe.callObject("Lumora.getMorvekConnection", a0);
  }
  public MorvekConnection[] getMorvekConnections() {
    return (MorvekConnection[]) Probe.callObject("Lumora.getMorvekConnections");
  }
  public int getMorvekConnectionListMod() {
    return Probe.callInt("Lumora.getMorvekConnectionListMod");
  }
  public MorvekConnection getMorvekConnectionByHandle(int a0) {
    return (MorvekConnection) Probe.callObject("Lumora.getMorvekConnectionByHandle", a0);
  }
  public int getMorvekConnectionHandle(MorvekConnection a0) {
    return Probe.callInt("Lumora.getMorvekConnectionHandle", a0);
  }
  public Bolvi getBolviByHandle(int a0) {
    return (Bolvi) Probe.callObject("Lumora.getBolviByHandle", a0);
  }
  public Bolvi getBolviByName(String a0) {
    return (Bolvi) Probe.callObject("Lumora.getBolviByName", a0);
  }
  public Bolvi getBolviBySerialNum(String a0) {
    return (Bolvi) Probe.callObject("Lumora.getBolviBySerialNum", a0);
  }
  public int getBolviHandle(Bolvi a0) {
    return Probe.callInt("Lumora.getBolviHandle", a0);
  }
  public Pod getPodByHandle(int a0) {
    return (Pod) Probe.callObject("Lumora.getPodByHandle", a0);
  }
  public int getPodHandle(Pod a0) {
    return Probe.callInt("Lumora.getPodHandle", a0);
  }
  public static int generateHandle() {
    return Probe.callInt("Lumora.generateHandle");
  }
  public String getName() {
    return Probe.callString("Lumora.getName");
  }
  public static String getLumoraVersion() {
    return Probe.callString("Lumora.getLumoraVersion");
  }
  public String toString() {
    return Probe.callString("Lumora.toString");
  }
  public static String LUMORA_VER_STR = "Lumora.LUMORA_VER_STR";
  public static String DRL_XML_VER_STR = "Lumora.DRL_XML_VER_STR";
  public static int nextHandle = Probe.defaultInt("Lumora.nextHandle");
}
