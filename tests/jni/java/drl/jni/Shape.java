package drl.jni;

/** An abstract class: allocating it fails. */
public abstract class Shape {
    public abstract int corners();
}
