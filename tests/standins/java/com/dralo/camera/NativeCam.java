package com.dralo.camera;

/** Test stand-in for the maker's class: the 25 native methods of drlBolviJni's camera service. */
public final class NativeCam {
    static {
        // Tests load the build of the library whose camera they script.
        System.loadLibrary(System.getProperty("drl.bolvi.library", "drlBolviJni"));
    }

    private NativeCam() {}

    public static native void shutdownLib();
    public static native int getLibVersion32();
    public static native void refreshCamList();
    public static native void clearCamList();
    public static native int getHandle(int index);
    public static native void reset(int handle);
    public static native int getUsbBandwidth(int handle) throws NativeCamException;
    public static native void setUsbBandwidth(int handle, int bandwidth) throws NativeCamException;
    public static native void enableCapture(int handle) throws NativeCamException;
    public static native void disableCapture(int handle) throws NativeCamException;
    public static native String getDescription(int handle) throws NativeCamException;
    public static native String getDriverName(int handle) throws NativeCamException;
    public static native String getDriverVer(int handle) throws NativeCamException;
    public static native String getPersistentId(int handle) throws NativeCamException;
    public static native int getHealthCode(int handle);
    public static native boolean isGhost(int handle);
    public static native CamProperty[] getProperties(int handle) throws NativeCamException;
    public static native void setProperty(int handle, int type, int value) throws NativeCamException;
    public static native void showPropertyPanel(int handle) throws NativeCamException;
    public static native int getImageWidth(int handle) throws NativeCamException;
    public static native int getImageHeight(int handle) throws NativeCamException;
    public static native int getImageSize(int handle) throws NativeCamException;
    public static native int getImageMod(int handle) throws NativeCamException;
    public static native int getImage(int handle, byte[] buffer) throws NativeCamException;
    public static native boolean waitForImage(int handle, int mod, int ms) throws NativeCamException;
}
