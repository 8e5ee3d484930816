package drl.bolvi;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;

import com.dralo.bolvi.NativeBolvi;
import drl.sim.SimControl;
import org.junit.Test;

/**
 * Run with NativeBolviException left off the class path: failures throw nothing and the methods
 * return their default results.
 */
public class MissingExceptionClassTest {
    @Test
    public void failuresReturnDefaultsWithNothingPending() throws Exception {
        assertEquals(0, NativeBolvi.getMsgAvail(-1));
        assertNull(NativeBolvi.getSerialNumber(-1));
        assertNull(NativeBolvi.getBoxerHealth(-1));
        NativeBolvi.openQueues(-1);

        int device = SimControl.addDevice("SIMX");
        NativeBolvi.refreshBolviList();
        com.dralo.bolvi.NativeBolviInfo info = new com.dralo.bolvi.NativeBolviInfo();
        assertEquals(1, NativeBolvi.getBolviInfo(info, 0));
        assertEquals(0, NativeBolvi.readBolviStatus(info.handle, new byte[2]));
        NativeBolvi.invalidate(info.handle);
        assertEquals(0, NativeBolvi.waitForMsgAvail(info.handle, 0));
        SimControl.detach(device);
    }
}
