package com.dralo.lumora;

/** A Cognit whose Fit has another constructor. */
public class Cognit {
    public static final class Fit {
        public Fit(String className, double score) {}
    }
}
