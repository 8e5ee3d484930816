package drl.bolvi;

import static org.junit.Assert.assertEquals;

import com.dralo.bolvi.NativeBolvi;
import com.dralo.bolvi.NativeBolviInfo;
import drl.sim.SimControl;
import org.junit.Test;

/** Run with a NativeBolviInfo whose setInfo has another signature. */
public class MissingSetInfoTest {
    @Test
    public void listingReportsNothingAndThrowsNothing() {
        SimControl.addDevice("SIMZ");
        NativeBolvi.refreshBolviList();
        NativeBolviInfo info = new NativeBolviInfo();
        for (int i = 0; i < 3; ++i) {
            assertEquals(0, NativeBolvi.getBolviInfo(info, 0));
        }
        assertEquals(0, info.calls);
    }
}
