package com.dralo.bolvi;

/** Test stand-in: what getBolviInfo reports of one controller. */
public class NativeBolviInfo {
    public String serial;
    public int handle;
    public int calls;

    public void setInfo(String serial, int handle) {
        this.serial = serial;
        this.handle = handle;
        ++calls;
    }
}
