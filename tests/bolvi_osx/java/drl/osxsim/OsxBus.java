package drl.osxsim;

/**
 * The simulated USB bus behind the IOKit stand-in that the macOS build of drlBolviJni runs on.
 * Controllers are named by their serial numbers; each sends "<msg>periodic</msg>" while nothing
 * else is queued for it.
 */
public final class OsxBus {
    static {
        System.loadLibrary("bolvi_osx_simctl");
    }

    private OsxBus() {}

    /** A controller arrives (the driver hears of it on its own thread; see waitIdle). */
    public static native void plug(String serial, String owner);

    /** The newest controller with that serial number leaves the bus. */
    public static native void unplug(String serial);

    /** The controller sends this text on its bulk IN pipe. */
    public static native void send(String serial, String text);

    /** Every byte the controller has received on its bulk OUT pipe. */
    public static native byte[] received(String serial);

    /** Waits until the controller has received at least count bytes in all; false on time-out. */
    public static native boolean waitReceived(String serial, int count, int ms);

    /** The firmware blocks it has received, as pairs of block index and length. */
    public static native int[] firmwareBlocks(String serial);

    public static native int shutdownCount(String serial);

    /** Waits until the driver has handled every arrival and removal; false on time-out. */
    public static native boolean waitIdle(int ms);
}
