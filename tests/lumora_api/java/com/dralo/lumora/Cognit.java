package com.dralo.lumora;

import drl.lumoratest.Probe;

/** Test stand-in: each member records its call and answers what the probe holds. */
public class Cognit {
  public Cognit() {
    Probe.callVoid("Cognit.<init>");
  }
  public float getAlpha() {
    return Probe.callFloat("Cognit.getAlpha");
  }
  public float getAngle() {
    return Probe.callFloat("Cognit.getAngle");
  }
  public float getArea() {
    return Probe.callFloat("Cognit.getArea");
  }
  public float getBeta() {
    return Probe.callFloat("Cognit.getBeta");
  }
  public float getCenX() {
    return Probe.callFloat("Cognit.getCenX");
  }
  public float getCenY() {
    return Probe.callFloat("Cognit.getCenY");
  }
  public float getMaxX() {
    return Probe.callFloat("Cognit.getMaxX");
  }
  public float getMaxY() {
    return Probe.callFloat("Cognit.getMaxY");
  }
  public float getMinX() {
    return Probe.callFloat("Cognit.getMinX");
  }
  public float getMinY() {
    return Probe.callFloat("Cognit.getMinY");
  }
  public float getRecogError() {
    return Probe.callFloat("Cognit.getRecogError");
  }
  public String getRecogName() {
    return Probe.callString("Cognit.getRecogName");
  }
}
