package com.dralo.vision;

/** A MorvekCognit of another shape: its constructor takes no features. */
public class MorvekCognit {
    public MorvekCognit(byte[] mask) {}
}
