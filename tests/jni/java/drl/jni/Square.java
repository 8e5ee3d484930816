package drl.jni;

public class Square extends Shape {
    public int side;

    public Square() { side = 1; }

    public Square(int side) { this.side = side; }

    @Override
    public int corners() { return 4; }
}
