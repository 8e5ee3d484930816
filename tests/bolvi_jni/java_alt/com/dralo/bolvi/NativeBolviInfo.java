package com.dralo.bolvi;

/** A NativeBolviInfo without setInfo(String, int): the library must report nothing through it. */
public class NativeBolviInfo {
    public String serial;
    public int handle;
    public int calls;

    public void setInfo(String serial) {
        this.serial = serial;
        ++calls;
    }
}
