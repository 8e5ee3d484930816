package com.dralo.camera;

/** A CamProperty without the six-int constructor the native code builds records with. */
public final class CamProperty {
    public final int type;

    public CamProperty(int type) {
        this.type = type;
    }
}
