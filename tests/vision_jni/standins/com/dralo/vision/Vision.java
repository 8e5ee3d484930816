package com.dralo.vision;

/** Test stand-in for the maker's class: the three native methods of drlBolviJni's vision recognizer. */
public final class Vision {
    static {
        System.loadLibrary(System.getProperty("drl.vision.library", "drlBolviJni"));
    }

    private Vision() {}

    public static native int getLibVersion32();

    public static native MorvekCognit[] extractCognits(byte[] image, int width, int height,
            boolean polarity, int backgroundOrder, float thresholdFactor, float w0, float w1,
            float w2, int minSize, int maxSize, float minObjectFraction, int radialSamples,
            float fitFactor, int maxFits) throws VisionException;

    public static native byte[] init(byte[] block) throws VisionException;
}
