package com.dralo.lumora;

/** Demo stand-in of a sensor: an ADC whose reading moves with each script the pod runs. */
public class Sensor {
  public static final int TYPE_ADC = 1;
  public static final int TYPE_QUADRATURE = 2;

  private final Pod pod;
  private final int port;

  Sensor(Pod pod, int port) {
    this.pod = pod;
    this.port = port;
  }

  public int getPort() {
    return port;
  }

  public int getType() {
    return port == 2 ? TYPE_QUADRATURE : TYPE_ADC;
  }

  public int getValue() {
    return 100 * (pod.getId() + 1) + 10 * port + pod.scriptsRun();
  }
}
