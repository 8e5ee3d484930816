package com.dralo.camera;

/** Test stand-in for the maker's class: one adjustable camera control. */
public final class CamProperty {
    public final int type;
    public final int minimum;
    public final int maximum;
    public final int defaultValue;
    public final int step;
    public final int value;

    public CamProperty(int type, int minimum, int maximum, int defaultValue, int step, int value) {
        this.type = type;
        this.minimum = minimum;
        this.maximum = maximum;
        this.defaultValue = defaultValue;
        this.step = step;
        this.value = value;
    }
}
