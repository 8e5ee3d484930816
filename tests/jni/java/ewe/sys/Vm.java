package ewe.sys;

/** Stand-in of the Ewe VM class: only what the bridge calls. */
public class Vm {
    public static final Object SYNC = new Object();
    public static int syncFetches;

    public static Object getSyncObject() {
        syncFetches++;
        return SYNC;
    }

    public static int callInSystemQueue(CallBack callBack, Object data) {
        callBack.callBack(data);
        return 77;
    }
}
