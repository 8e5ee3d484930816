package com.dralo.lumora;

import drl.lumoratest.Probe;

/** Test stand-in: each member records its call and answers what the probe holds. */
public class Pod {
  private Pod() {}
  public int getServoCount() {
    return Probe.callInt("Pod.getServoCount");
  }
  public Servo getServo(int a0) {
    return (Servo) Probe.callObject("Pod.getServo", a0);
  }
  public Servo[] getServos() {
    return (Servo[]) Probe.callObject("Pod.getServos");
  }
  public void powerAllServos(boolean a0) {
    Probe.callVoid("Pod.powerAllServos", a0);
  }
  public int getDigoutCount() {
    return Probe.callInt("Pod.getDigoutCount");
  }
  public Digout getDigout(int a0) {
    return (Digout) Probe.callObject("Pod.getDigout", a0);
  }
  public Digout[] getDigouts() {
    return (Digout[]) Probe.callObject("Pod.getDigouts");
  }
  public int getSensorCount() {
    return Probe.callInt("Pod.getSensorCount");
  }
  public Sensor getSensor(int a0) {
    return (Sensor) Probe.callObject("Pod.getSensor", a0);
  }
  public Sensor[] getSensors() {
    return (Sensor[]) Probe.callObject("Pod.getSensors");
  }
  public Bolvi getBolvi() {
    return (Bolvi) Probe.callObject("Pod.getBolvi");
  }
  public String getName() {
    return Probe.callString("Pod.getName");
  }
  public int getId() {
    return Probe.callInt("Pod.getId");
  }
  public int getPropertyHeartbeatTick() {
    return Probe.callInt("Pod.getPropertyHeartbeatTick");
  }
  public int getSensorHeartbeatTick() {
    return Probe.callInt("Pod.getSensorHeartbeatTick");
  }
  public int getAction() {
    return Probe.callInt("Pod.getAction");
  }
  public boolean isGhost() {
    return Probe.callBoolean("Pod.isGhost");
  }
  public boolean isPaused() {
    return Probe.callBoolean("Pod.isPaused");
  }
  public void pause() {
    Probe.callVoid("Pod.pause");
  }
  public void unpause() {
    Probe.callVoid("Pod.unpause");
  }
  public void stopScript() {
    Probe.callVoid("Pod.stopScript");
  }
  public int runQuickScript(String a0) {
    return Probe.callInt("Pod.runQuickScript", a0);
  }
  public int runQuickScript(String a0, String a1) {
    return Probe.callInt("Pod.runQuickScript", a0, a1);
  }
  public int assignMainScript(String a0, String a1) {
    return Probe.callInt("Pod.assignMainScript", a0, a1);
  }
  public int assignMainScriptFromFile(String a0) {
    return Probe.callInt("Pod.assignMainScriptFromFile", a0);
  }
  public int runMainLines(int a0, int a1) {
    return Probe.callInt("Pod.runMainLines", a0, a1);
  }
  public int runMainMacro(String a0, int a1) {
    return Probe.callInt("Pod.runMainMacro", a0, a1);
  }
  public void runTeachCommand(String a0) {
    Probe.callVoid("Pod.runTeachCommand", a0);
  }
  public boolean isPodCmdStarted(int a0) {
    return Probe.callBoolean("Pod.isPodCmdStarted", a0);
  }
  public boolean isPodCmdFinished(int a0) {
    return Probe.callBoolean("Pod.isPodCmdFinished", a0);
  }
  public ScriptingInfo getScriptingInfo() {
    return (ScriptingInfo) Probe.callObject("Pod.getScriptingInfo");
  }
  public ScriptingInfo getScriptingInfo(ScriptingInfo a0) {
    return (ScriptingInfo) Probe.callObject("Pod.getScriptingInfo", a0);
  }
  public int getScriptingMod() {
    return Probe.callInt("Pod.getScriptingMod");
  }
}
