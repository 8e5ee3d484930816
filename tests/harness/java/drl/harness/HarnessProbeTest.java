package drl.harness;

import static org.junit.Assert.assertEquals;

import org.junit.Test;

public class HarnessProbeTest {
    @Test
    public void runsUnderCheckJni() {
        assertEquals(42, HarnessProbe.twice(21));
    }
}
