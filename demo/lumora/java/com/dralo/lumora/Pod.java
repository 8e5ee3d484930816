package com.dralo.lumora;

/** Demo stand-in of a pod: two servos and three sensors whose values follow the last script. */
public class Pod {
  private final Bolvi bolvi;
  private final int id;
  private final String name;
  private final Sensor[] sensors = new Sensor[3];
  private int scripts;

  Pod(Bolvi bolvi, int id, String name) {
    this.bolvi = bolvi;
    this.id = id;
    this.name = name;
    for (int i = 0; i < sensors.length; i++) {
      sensors[i] = new Sensor(this, i);
    }
  }

  public Bolvi getBolvi() {
    return bolvi;
  }

  public String getName() {
    return name;
  }

  public int getId() {
    return id;
  }

  public int getServoCount() {
    return 2;
  }

  public int getSensorCount() {
    return sensors.length;
  }

  public synchronized int runQuickScript(String script) {
    scripts++;
    return script.length();
  }

  synchronized int scriptsRun() {
    return scripts;
  }

  public Sensor getSensor(int index) {
    if (index < 0 || index >= sensors.length) {
      throw new IndexOutOfBoundsException("sensor " + index);
    }
    return sensors[index];
  }
}
