package ewe.sys;

/** Stand-in of the Ewe call-back interface. */
public interface CallBack {
    void callBack(Object data);
}
