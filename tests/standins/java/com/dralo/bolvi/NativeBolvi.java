package com.dralo.bolvi;

/** Test stand-in for the maker's class: the 25 native methods of drlBolviJni's controller link. */
public final class NativeBolvi {
    static {
        // Tests load the build of the library whose driver they script.
        System.loadLibrary(System.getProperty("drl.bolvi.library", "drlBolviJni"));
    }

    private NativeBolvi() {}

    public static native void refreshBolviList();
    public static native int getBolviInfo(NativeBolviInfo info, int index);
    public static native int getLibVersion32();
    public static native void setNativeLogFile(String path, int level) throws NativeBolviException;
    public static native int resetDevice(int handle) throws NativeBolviException;
    public static native int restartFirmware(int handle) throws NativeBolviException;
    public static native void shutdownFirmware(int handle);
    public static native void openQueues(int handle) throws NativeBolviException;
    public static native void closeQueues(int handle) throws NativeBolviException;
    public static native int getMsgAvail(int handle) throws NativeBolviException;
    public static native int waitForMsgAvail(int handle, int ms) throws NativeBolviException;
    public static native int readMsgBytes(int handle, byte[] buf) throws NativeBolviException;
    public static native void sendMessage(int handle, String text) throws NativeBolviException;
    public static native void sendBytes(int handle, byte[] data) throws NativeBolviException;
    public static native NativeQueueHealth getBoxerHealth(int handle) throws NativeBolviException;
    public static native NativeQueueHealth getWriterHealth(int handle) throws NativeBolviException;
    public static native void updateFirmware(int handle, byte[] image) throws NativeBolviException;
    public static native int readBolviStatus(int handle, byte[] status) throws NativeBolviException;
    public static native String getSerialNumber(int handle) throws NativeBolviException;
    public static native String getOwnerName(int handle) throws NativeBolviException;
    public static native void invalidate(int handle) throws NativeBolviException;
    public static native void ref(int handle) throws NativeBolviException;
    public static native void unref(int handle) throws NativeBolviException;
    public static native int isGhost(int handle) throws NativeBolviException;
    public static native void setShutdownBehavior(int handle, int mode) throws NativeBolviException;
}
