package com.dralo.bolvi;

/** Test stand-in for the maker's exception thrown by the controller link's native methods. */
public class NativeBolviException extends Exception {
    private static final long serialVersionUID = 1L;

    public NativeBolviException(String message) {
        super(message);
    }
}
