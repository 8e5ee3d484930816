package drl.jni;

/** Members with array types and counted calls, for the member handles. */
public class Members {
    public int[] numbers = {1, 2, 3};
    public static int[] sNumbers = {4, 5};
    public int calls;
    public static int sCalls;

    public int[] numbers() {
        calls++;
        return numbers;
    }

    public void touch() { calls++; }

    public static String sName() {
        sCalls++;
        return "members";
    }
}
