package drl.jni;

/** A class that carries native data in an int field. */
public class IntNativeData {
    public int nativeData;
}
