package drl.jni;

/** A call-back that remembers its data. */
public class Recorder implements ewe.sys.CallBack {
    public Object seen;

    @Override
    public void callBack(Object data) { seen = data; }
}
