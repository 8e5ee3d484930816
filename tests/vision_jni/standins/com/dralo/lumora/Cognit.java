package com.dralo.lumora;

/** Test stand-in for the maker's class: a recognised object of the robot API. */
public class Cognit {
    /** One accepted recognition result: class name and score (lower is better). */
    public static final class Fit {
        public final String className;
        public final float score;

        public Fit(String className, float score) {
            this.className = className;
            this.score = score;
        }
    }
}
