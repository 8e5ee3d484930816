package drl.demo;

import java.io.File;

/** Loads drlBolviJni into this VM and reports what it found. */
public final class Demo {
    private Demo() {}

    public static void main(String[] args) {
        if (args.length != 1) {
            System.err.println("usage: Demo <path of libdrlBolviJni.so>");
            System.exit(2);
        }
        File lib = new File(args[0]).getAbsoluteFile();
        System.load(lib.getPath());
        System.out.println("Java " + System.getProperty("java.version") + " ("
                + System.getProperty("os.arch") + ") loaded " + lib.getPath());
    }
}
