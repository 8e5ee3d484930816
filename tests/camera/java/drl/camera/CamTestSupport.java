package drl.camera;

import com.dralo.camera.NativeCam;
import com.dralo.camera.NativeCamException;
import drl.camsim.CamSimControl;
import java.io.File;
import java.io.IOException;

/** The device directory of the test cameras and the library under test. */
final class CamTestSupport {
    private CamTestSupport() {}

    static final String PREFIX = "Terminal error in native camera library.\n";

    static File devDir() {
        File dir = new File(System.getProperty("drl.cam.devdir"));
        dir.mkdirs();
        return dir;
    }

    static String path(String node) {
        return new File(devDir(), node).getPath();
    }

    /** Removes every node, the scripts and the registry's cameras. */
    static void clean() {
        File[] nodes = devDir().listFiles();
        if (nodes != null) {
            for (File f : nodes) f.delete();
        }
        CamSimControl.reset();
        NativeCam.clearCamList();
    }

    static void addNode(String node) throws IOException {
        new File(devDir(), node).createNewFile();
    }

    static void removeNode(String node) {
        new File(devDir(), node).delete();
    }

    /** The handle of the listed camera of this node, 0 when none. */
    static int handleOf(String node) throws NativeCamException {
        for (int i = 0; ; ++i) {
            int h = NativeCam.getHandle(i);
            if (h == 0) return 0;
            if (path(node).equals(NativeCam.getPersistentId(h))) return h;
        }
    }

    static int attach(String node) throws IOException, NativeCamException {
        addNode(node);
        NativeCam.refreshCamList();
        return handleOf(node);
    }

    static String library() {
        String name = System.mapLibraryName(System.getProperty("drl.bolvi.library", "drlBolviJni"));
        for (String dir : System.getProperty("java.library.path").split(File.pathSeparator)) {
            File f = new File(dir, name);
            if (f.exists()) return f.getPath();
        }
        throw new IllegalStateException("library not on java.library.path: " + name);
    }
}
