package com.dralo.vision;

import com.dralo.lumora.Cognit;

/** Test stand-in for the maker's class: one object that the recognizer found. */
public class MorvekCognit {
    /** Object mask, width x height bytes: 0 background, 128 or 255 object. */
    public final byte[] mask;
    /** Contour, axes, ellipse and radial sample points: 255, else 0. */
    public final byte[] contour;
    public final Cognit.Fit[] fits;
    public final int area;
    /**
     * Features 0 to 16: bounding box, centre, contour entries, area, orientation, its cosines and
     * sines, ellipse parameters, eccentricity, compactness.
     */
    public final float[] shape;
    public final float[] moments;
    public final float holeCount;
    public final float holeFraction;
    public final float[] holeMoments;
    public final float[] radial;

    /** A test's code to run at the end of every constructor, on the constructing thread. */
    public static volatile Runnable onConstruct;

    public MorvekCognit(byte[] mask, byte[] contour, Cognit.Fit[] fits, int area, float xMin,
            float yMin, float xMax, float yMax, float centreX, float centreY, float contourEntries,
            float areaFeature, float orientation, float cos, float sin, float minusSin, float cos2,
            float ellipseA, float ellipseB, float eccentricity, float compactness, float[] moments,
            float holeCount, float holeFraction, float[] holeMoments, float[] radial) {
        this.mask = mask;
        this.contour = contour;
        this.fits = fits;
        this.area = area;
        this.shape = new float[] {xMin, yMin, xMax, yMax, centreX, centreY, contourEntries,
            areaFeature, orientation, cos, sin, minusSin, cos2, ellipseA, ellipseB, eccentricity,
            compactness};
        this.moments = moments;
        this.holeCount = holeCount;
        this.holeFraction = holeFraction;
        this.holeMoments = holeMoments;
        this.radial = radial;
        Runnable hook = onConstruct;
        if (hook != null) {
            hook.run();
        }
    }
}
