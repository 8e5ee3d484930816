package com.dralo.camera;

/** Test stand-in for the maker's class: a failed camera request. */
public class NativeCamException extends Exception {
    private static final long serialVersionUID = 1L;

    public NativeCamException(String message) {
        super(message);
    }
}
