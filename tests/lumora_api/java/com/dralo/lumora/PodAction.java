package com.dralo.lumora;

import drl.lumoratest.Probe;

/** Test stand-in: each member records its call and answers what the probe holds. */
public class PodAction {
  private PodAction() {}
  public static int[] getAll() {
    return (int[]) Probe.callObject("PodAction.getAll");
  }
  public static int getCount() {
    return Probe.callInt("PodAction.getCount");
  }
  public static String getName(int a0) {
    return Probe.callString("PodAction.getName", a0);
  }
  public static int IDLE = Probe.defaultInt("PodAction.IDLE");
  public static int STOPPING = Probe.defaultInt("PodAction.STOPPING");
  public static int WORKING = Probe.defaultInt("PodAction.WORKING");
}
