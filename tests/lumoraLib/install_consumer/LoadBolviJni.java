/** Loads the installed drlBolviJni as a Java program does: from java.library.path. */
public final class LoadBolviJni {
    private LoadBolviJni() {}

    public static void main(String[] args) {
        System.loadLibrary("drlBolviJni");
        System.out.println("loaded libdrlBolviJni.so from " + System.getProperty("java.library.path"));
    }
}
