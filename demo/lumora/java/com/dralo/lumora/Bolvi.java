package com.dralo.lumora;

/** Demo stand-in of a controller reached through the hub. */
public class Bolvi {
  private final MorvekConnection connection;
  private final String name;
  private final String serial;
  private final Pod[] pods;

  Bolvi(MorvekConnection connection, String name, String serial, String[] podNames) {
    this.connection = connection;
    this.name = name;
    this.serial = serial;
    pods = new Pod[podNames.length];
    for (int i = 0; i < podNames.length; i++) {
      pods[i] = new Pod(this, i, podNames[i]);
    }
  }

  public MorvekConnection getMorvekConnection() {
    return connection;
  }

  public String getName() {
    return name;
  }

  public String getSerialNumber() {
    return serial;
  }

  public String getFirmwareVersion() {
    return "2.4.1";
  }

  public int getPodCount() {
    return pods.length;
  }

  public Pod getPod(int index) {
    if (index < 0 || index >= pods.length) {
      throw new IndexOutOfBoundsException("pod " + index);
    }
    return pods[index];
  }
}
