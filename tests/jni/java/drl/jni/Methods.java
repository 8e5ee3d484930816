package drl.jni;

/** Methods with results of every kind, instance and static. */
public class Methods {
    public int last;

    public int addInt(int a, int b) { return a + b; }
    public long shiftLong(long v) { return v << 4; }
    public double half(double v) { return v / 2; }
    public float twice(float v) { return v * 2; }
    public boolean not(boolean v) { return !v; }
    public byte negByte(byte v) { return (byte) -v; }
    public char nextChar(char v) { return (char) (v + 1); }
    public short negShort(short v) { return (short) -v; }
    public String describe(String text, Object other) { return text + "/" + (other == this); }
    public void record(int v) { last = v; }
    public int answer() { return 42; }

    public static int sAddInt(int a, int b) { return a + b; }
    public static long sShiftLong(long v) { return v << 4; }
    public static double sHalf(double v) { return v / 2; }
    public static float sTwice(float v) { return v * 2; }
    public static boolean sNot(boolean v) { return !v; }
    public static byte sNegByte(byte v) { return (byte) -v; }
    public static char sNextChar(char v) { return (char) (v + 1); }
    public static short sNegShort(short v) { return (short) -v; }
    public static String sDescribe(String text, Object other) { return text + ":" + other.getClass().getName(); }
    public static int sLast;
    public static void sRecord(int v) { sLast = v; }
    public static void boom() { throw new IllegalStateException("boom"); }
}
