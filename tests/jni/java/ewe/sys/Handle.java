package ewe.sys;

/** Stand-in of the Ewe Handle class: the members the native glue uses, with a journal. */
public class Handle {
    public float progress;
    public boolean shouldStop;
    public int errorCode;
    public String error;
    public Object errorObject;
    public Object returnValue;
    public int status;
    public int flags;
    public int changes;
    public String journal = "";

    public synchronized void changed() {
        changes++;
        journal += "changed;";
    }

    public void set(int value) { status = value; }

    public int check() { return status; }

    public synchronized void setFlags(int toSet, int toClear) {
        flags = (flags | toSet) & ~toClear;
        journal += "flags(" + Integer.toHexString(toSet) + "," + Integer.toHexString(toClear) + ");";
        notifyAll();
    }

    public synchronized String journal() { return journal; }
}
