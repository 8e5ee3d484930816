package drl.bolvi;

import com.dralo.bolvi.NativeBolvi;
import com.dralo.bolvi.NativeBolviException;
import com.dralo.bolvi.NativeBolviInfo;
import drl.sim.SimControl;

/** Calls the allocating natives in a loop, for a native test that watches memory and references. */
public final class LeakLoop {
    private static int handle;

    private LeakLoop() {}

    public static void setUp() {
        SimControl.reset();
        NativeBolvi.refreshBolviList();
        SimControl.addDevice("LEAK0001");
        NativeBolvi.refreshBolviList();
        NativeBolviInfo info = new NativeBolviInfo();
        if (NativeBolvi.getBolviInfo(info, 0) != 1) {
            throw new IllegalStateException("no simulated controller listed");
        }
        handle = info.handle;
    }

    /** n rounds of every allocating native, including one that throws; returns a checksum. */
    public static long run(int n) throws NativeBolviException {
        NativeBolviInfo info = new NativeBolviInfo();
        byte[] status = new byte[4];
        long sum = 0;
        for (int i = 0; i < n; ++i) {
            sum += NativeBolvi.getSerialNumber(handle).length();
            sum += NativeBolvi.getOwnerName(handle).length();
            sum += NativeBolvi.getBoxerHealth(handle).capacity;
            sum += NativeBolvi.getWriterHealth(handle).capacity;
            sum += NativeBolvi.getBolviInfo(info, 0);
            sum += NativeBolvi.readBolviStatus(handle, status);
            try {
                NativeBolvi.getSerialNumber(-1);
            } catch (NativeBolviException e) {
                sum += e.getMessage().length();
            }
        }
        return sum;
    }
}
