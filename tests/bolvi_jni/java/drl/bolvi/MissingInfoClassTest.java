package drl.bolvi;

import static org.junit.Assert.assertEquals;

import com.dralo.bolvi.NativeBolvi;
import drl.sim.SimControl;
import org.junit.Test;

/** Run with NativeBolviInfo left off the class path. */
public class MissingInfoClassTest {
    @Test
    public void listingReportsNothingAndThrowsNothing() {
        SimControl.addDevice("SIMY");
        NativeBolvi.refreshBolviList();
        for (int i = 0; i < 3; ++i) {
            assertEquals(0, NativeBolvi.getBolviInfo(null, 0));
        }
    }
}
