package drl.jni;

/** One field of every type, instance and static, for the bridge tests. */
public class Fields {
    public boolean z = true;
    public byte b = -1;
    public char c = '\uffff';
    public short s = -2;
    public int i = 0x12345678;
    public long j = 0x123456789abcdefL;
    public float f = 1.5f;
    public double d = -2.25;
    public String str = "field";
    public String nullStr = null;
    public long nativeData;

    public static boolean sz = true;
    public static byte sb = -3;
    public static char sc = '\u00e9';
    public static short ss = -4;
    public static int si = -5;
    public static long sj = -0x7000000000000000L;
    public static float sf = 0.25f;
    public static double sd = 1e300;
    public static String sstr = "static";

    /** Java's own view of the boolean field, independent of the native getter. */
    public boolean zIsTrue() {
        return z == true;
    }

    public static boolean szIsTrue() {
        return sz == true;
    }
}
