package drl.jni;

/** A Handle whose check differs from Handle's own. */
public class CountingHandle extends ewe.sys.Handle {
    @Override
    public int check() { return -1; }
}
