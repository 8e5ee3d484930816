package com.dralo.lumora;

import drl.lumoratest.Probe;

/** Test stand-in: each member records its call and answers what the probe holds. */
public class MorvekConnection {
  private MorvekConnection() {}
  public void connect() {
    Probe.callVoid("MorvekConnection.connect");
  }
  public void connectAsync() {
    Probe.callVoid("MorvekConnection.connectAsync");
  }
  public void disconnect() {
    Probe.callVoid("MorvekConnection.disconnect");
  }
  public boolean isConnected() {
    return Probe.callBoolean("MorvekConnection.isConnected");
  }
  public boolean isConnecting() {
    return Probe.callBoolean("MorvekConnection.isConnecting");
  }
  public int getConnectionStatus() {
    return Probe.callInt("MorvekConnection.getConnectionStatus");
  }
  public int getLastConnectionError() {
    return Probe.callInt("MorvekConnection.getLastConnectionError");
  }
  public boolean isAutoReconnectEnabled() {
    return Probe.callBoolean("MorvekConnection.isAutoReconnectEnabled");
  }
  public void setAutoReconnectEnabled(boolean a0) {
    Probe.callVoid("MorvekConnection.setAutoReconnectEnabled", a0);
  }
  public int getAutoReconnectIntervalSec() {
    return Probe.callInt("MorvekConnection.getAutoReconnectIntervalSec");
  }
  public void setAutoReconnectIntervalSec(int a0) {
    Probe.callVoid("MorvekConnection.setAutoReconnectIntervalSec", a0);
  }
  public int getAutoReconnectLimit() {
    return Probe.callInt("MorvekConnection.getAutoReconnectLimit");
  }
  public void setAutoReconnectLimit(int a0) {
    Probe.callVoid("MorvekConnection.setAutoReconnectLimit", a0);
  }
  public String getName() {
    return Probe.callString("MorvekConnection.getName");
  }
  public String getMorvekVersion() {
    return Probe.callString("MorvekConnection.getMorvekVersion");
  }
  public String getRepName() {
    return Probe.callString("MorvekConnection.getRepName");
  }
  public String getRepLocation() {
    return Probe.callString("MorvekConnection.getRepLocation");
  }
  public int getRepResponseTimeMs() {
    return Probe.callInt("MorvekConnection.getRepResponseTimeMs");
  }
  public Lumora getLumora() {
    return (Lumora) Probe.callObject("MorvekConnection.getLumora");
  }
  public int getBolviCount() {
    return Probe.callInt("MorvekConnection.getBolviCount");
  }
  public int getBolviListMod() {
    return Probe.callInt("MorvekConnection.getBolviListMod");
  }
  public Bolvi getBolviByIndex(int a0) {
    return (Bolvi) Probe.callObject("MorvekConnection.getBolviByIndex", a0);
  }
  public Bolvi getBolviByName(String a0) {
    return (Bolvi) Probe.callObject("MorvekConnection.getBolviByName", a0);
  }
  public Bolvi getBolviBySerialNum(String a0) {
    return (Bolvi) Probe.callObject("MorvekConnection.getBolviBySerialNum", a0);
  }
  public Bolvi[] getBolvis() {
    return (Bolvi[]) Probe.callObject("MorvekConnection.getBolvis");
  }
  public int getCamCount() {
    return Probe.callInt("MorvekConnection.getCamCount");
  }
  public int getCamListMod() {
    return Probe.callInt("MorvekConnection.getCamListMod");
  }
  public Cam getCamByIndex(int a0) {
    return (Cam) Probe.callObject("MorvekConnection.getCamByIndex", a0);
  }
  public Cam getCamByName(String a0) {
    return (Cam) Probe.callObject("MorvekConnection.getCamByName", a0);
  }
  public Cam[] getCams() {
    return (Cam[]) Probe.callObject("MorvekConnection.getCams");
  }
}
