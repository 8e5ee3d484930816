package com.dralo.vision;

/** Test stand-in for the maker's class: a failed request of the vision natives. */
public class VisionException extends Exception {
    private static final long serialVersionUID = 1L;

    public VisionException(String message) {
        super(message);
    }
}
