package com.dralo.lumora;

import drl.lumoratest.Probe;

/** Test stand-in: each member records its call and answers what the probe holds. */
public class ScriptingInfo {
  private ScriptingInfo() {}
  public boolean actionChanged() {
    return Probe.callBoolean("ScriptingInfo.actionChanged");
  }
  public boolean currCmdChanged() {
    return Probe.callBoolean("ScriptingInfo.currCmdChanged");
  }
  public boolean errorChanged() {
    return Probe.callBoolean("ScriptingInfo.errorChanged");
  }
  public boolean mainScriptChanged() {
    return Probe.callBoolean("ScriptingInfo.mainScriptChanged");
  }
  public boolean pauseChanged() {
    return Probe.callBoolean("ScriptingInfo.pauseChanged");
  }
  public boolean quickScriptChanged() {
    return Probe.callBoolean("ScriptingInfo.quickScriptChanged");
  }
  public boolean scriptingInfoChanged() {
    return Probe.callBoolean("ScriptingInfo.scriptingInfoChanged");
  }
  public boolean waitChanged() {
    return Probe.callBoolean("ScriptingInfo.waitChanged");
  }
  public int getAction() {
    return Probe.callInt("ScriptingInfo.getAction");
  }
  public boolean getPaused() {
    return Probe.callBoolean("ScriptingInfo.getPaused");
  }
  public int getWaitCount() {
    return Probe.callInt("ScriptingInfo.getWaitCount");
  }
  public int getCurrCmdLine() {
    return Probe.callInt("ScriptingInfo.getCurrCmdLine");
  }
  public int getCurrCmdColumn() {
    return Probe.callInt("ScriptingInfo.getCurrCmdColumn");
  }
  public int getCurrCmdStartPos() {
    return Probe.callInt("ScriptingInfo.getCurrCmdStartPos");
  }
  public int getCurrCmdEndPos() {
    return Probe.callInt("ScriptingInfo.getCurrCmdEndPos");
  }
  public boolean getCurrCmdIsInQuick() {
    return Probe.callBoolean("ScriptingInfo.getCurrCmdIsInQuick");
  }
  public int getErrorCode() {
    return Probe.callInt("ScriptingInfo.getErrorCode");
  }
  public String getErrorDescription() {
    return Probe.callString("ScriptingInfo.getErrorDescription");
  }
  public String getErrorToken() {
    return Probe.callString("ScriptingInfo.getErrorToken");
  }
  public int getErrorLine() {
    return Probe.callInt("ScriptingInfo.getErrorLine");
  }
  public int getErrorColumn() {
    return Probe.callInt("ScriptingInfo.getErrorColumn");
  }
  public int getErrorStartPos() {
    return Probe.callInt("ScriptingInfo.getErrorStartPos");
  }
  public int getErrorEndPos() {
    return Probe.callInt("ScriptingInfo.getErrorEndPos");
  }
  public boolean getErrorIsInQuick() {
    return Probe.callBoolean("ScriptingInfo.getErrorIsInQuick");
  }
  public int getErrorScriptMod() {
    return Probe.callInt("ScriptingInfo.getErrorScriptMod");
  }
  public int getErrorSeq() {
    return Probe.callInt("ScriptingInfo.getErrorSeq");
  }
  public String getErrorRep() {
    return Probe.callString("ScriptingInfo.getErrorRep");
  }
  public String getMainScriptName() {
    return Probe.callString("ScriptingInfo.getMainScriptName");
  }
  public String getMainScriptText() {
    return Probe.callString("ScriptingInfo.getMainScriptText");
  }
  public String getMainScriptRep() {
    return Probe.callString("ScriptingInfo.getMainScriptRep");
  }
  public int getMainScriptMod() {
    return Probe.callInt("ScriptingInfo.getMainScriptMod");
  }
  public int getMainScriptSeq() {
    return Probe.callInt("ScriptingInfo.getMainScriptSeq");
  }
  public String getQuickScriptName() {
    return Probe.callString("ScriptingInfo.getQuickScriptName");
  }
  public String getQuickScriptText() {
    return Probe.callString("ScriptingInfo.getQuickScriptText");
  }
  public String getQuickScriptRep() {
    return Probe.callString("ScriptingInfo.getQuickScriptRep");
  }
  public int getQuickScriptMod() {
    return Probe.callInt("ScriptingInfo.getQuickScriptMod");
  }
  public int getQuickScriptSeq() {
    return Probe.callInt("ScriptingInfo.getQuickScriptSeq");
  }
  public ScriptingInfo createCopy() {
    return (ScriptingInfo) Probe.callObject("ScriptingInfo.createCopy");
  }
  public boolean isUpdatable() {
    return Probe.callBoolean("ScriptingInfo.isUpdatable");
  }
}
