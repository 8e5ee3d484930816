package drl.demo;

import com.dralo.bolvi.NativeBolvi;
import com.dralo.bolvi.NativeBolviException;
import com.dralo.bolvi.NativeBolviInfo;
import com.dralo.bolvi.NativeQueueHealth;
import drl.usbsim.UsbSim;
import java.nio.charset.StandardCharsets;

/**
 * A session with one Bolvi controller through the shipped drlBolviJni: discovery, names, messages
 * both ways, status, queue health and an unplug. There is no controller on this machine: the
 * usbfs simulation of the tests is preloaded into this VM and answers the driver's system calls.
 */
public final class Demo {
    private static final String PERIODIC = "<msg>periodic</msg>";

    private final UsbSim sim;
    private final String serial;
    private int heartbeats;

    private Demo(UsbSim sim, String serial) {
        this.sim = sim;
        this.serial = serial;
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 1) {
            System.err.println("usage: Demo <serial number of the simulated controller>");
            System.exit(2);
        }
        UsbSim sim = UsbSim.get();
        new Demo(sim, args[0]).run();
    }

    private static void say(String text) {
        System.out.println(text);
    }

    /** Linux errno names of the codes a controller can fail with. */
    private static final String[][] ERRNO_NAMES = {
        {"1", "EPERM"}, {"2", "ENOENT"}, {"4", "EINTR"}, {"5", "EIO"}, {"11", "EAGAIN"},
        {"12", "ENOMEM"}, {"13", "EACCES"}, {"16", "EBUSY"}, {"19", "ENODEV"}, {"22", "EINVAL"},
        {"32", "EPIPE"}, {"71", "EPROTO"}, {"75", "EOVERFLOW"}, {"103", "ECONNABORTED"},
        {"104", "ECONNRESET"}, {"108", "ESHUTDOWN"}, {"110", "ETIMEDOUT"},
    };

    /** The message with the name of its "ErrCode: 0x..." beside the raw code, e.g. "(-19 ENODEV)". */
    static String withErrorName(String message) {
        java.util.regex.Matcher m =
                java.util.regex.Pattern.compile("ErrCode: 0x([0-9a-fA-F]{8})").matcher(message);
        if (!m.find()) {
            return message;
        }
        int code = (int) Long.parseLong(m.group(1), 16);
        String name = "unknown code";
        for (String[] e : ERRNO_NAMES) {
            if (Integer.parseInt(e[0]) == -code) {
                name = "-" + e[0] + " " + e[1];
            }
        }
        return message.substring(0, m.end()) + " (" + (code < 0 ? name : String.valueOf(code)) + ")"
                + message.substring(m.end());
    }

    private static String hex(byte[] bytes, int n) {
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < n; ++i) {
            sb.append(String.format(i == 0 ? "%02x" : " %02x", bytes[i] & 0xff));
        }
        return sb.toString();
    }

    private static String health(NativeQueueHealth h) {
        return h.capacity + " slots, " + h.free + " free, peak " + h.highestCount + ", "
                + h.dumpCount + " dropped, " + h.badMsgCount + " bad, " + h.avgBytesPerSecIn
                + " B/s in, " + h.avgBytesPerSecOut + " B/s out";
    }

    /** The next message other than the firmware's heartbeat, or null after the wait. */
    private String receive(int handle, int ms) throws NativeBolviException {
        long deadline = System.currentTimeMillis() + ms;
        byte[] buf = new byte[8192];
        while (System.currentTimeMillis() < deadline) {
            if (NativeBolvi.waitForMsgAvail(handle, 100) == 0) {
                continue;
            }
            int n = NativeBolvi.readMsgBytes(handle, buf);
            String msg = new String(buf, 0, n, StandardCharsets.US_ASCII);
            if (!msg.equals(PERIODIC)) {
                return msg;
            }
            if (heartbeats++ == 0) {
                say("  controller -> host  " + msg + "   (its heartbeat; counted from here on)");
            }
        }
        return null;
    }

    private void exchange(int handle, String command, String reply) throws Exception {
        int before = sim.received(serial).length;
        NativeBolvi.sendMessage(handle, command);
        byte[] got = sim.awaitReceived(serial, before + command.length(), 3000);
        say("  host -> controller  " + command + "   (the controller got "
                + (got.length - before) + " bytes)");
        sim.send(serial, reply);
        String answer = receive(handle, 3000);
        say("  controller -> host  " + (answer != null ? answer : "(no answer)"));
    }

    private void run() throws Exception {
        int version = NativeBolvi.getLibVersion32();
        say("A session with a Bolvi controller through libdrlBolviJni.so: its own version word is "
                + String.format("0x%08x (%d.%d.%d.%d)", version, version >>> 24, (version >> 16) & 0xff,
                        (version >> 8) & 0xff, version & 0xff)
                + "; the symbol version node of its exports is listed at the end.");
        say("No controller is plugged in here: a simulated usbfs under " + sim.root()
                + " stands in for /proc/bus/usb.");
        say("");

        say("1. Discovery: NativeBolvi.refreshBolviList() scans the usbfs tree.");
        NativeBolvi.refreshBolviList();
        NativeBolviInfo info = new NativeBolviInfo();
        int found = 0;
        int handle = 0;
        while (NativeBolvi.getBolviInfo(info, found) == 1) {
            say("  controller " + found + ": serial " + info.serial + ", handle " + info.handle);
            handle = info.handle;
            ++found;
        }
        say("  (a handle is the registry's random number of at least 256 from the C library's rand(),"
                + " which nothing seeds: 1804289383 is glibc's first)");
        say("  " + found + " controller(s) found.");
        if (found == 0) {
            throw new IllegalStateException("no controller found");
        }
        say("  serial number " + NativeBolvi.getSerialNumber(handle) + ", owner name \""
                + NativeBolvi.getOwnerName(handle) + "\"");
        say("");

        say("2. Status: vendor request 0 on endpoint 0.");
        byte[] status = new byte[4];
        int n = NativeBolvi.readBolviStatus(handle, status);
        say("  " + n + " status bytes: " + hex(status, n));
        say("");

        say("3. Messages: openQueues starts the reader and writer threads (bulk IN 0x81, OUT 0x01).");
        NativeBolvi.openQueues(handle);
        receive(handle, 1500);  // shows the first heartbeat
        say("  (the simulated controller is scripted to answer each command)");
        exchange(handle, "<msg cmd=\"ping\">hello</msg>", "<msg cmd=\"pong\">hello</msg>");
        exchange(handle, "<msg cmd=\"servo\" id=\"3\">120</msg>", "<msg cmd=\"servo\" id=\"3\">ok</msg>");
        exchange(handle, "<msg cmd=\"sensor\" id=\"1\">read</msg>", "<msg cmd=\"sensor\" id=\"1\">742</msg>");
        say("  " + heartbeats + " heartbeat(s) received meanwhile.");
        say("");

        say("4. Queue health.");
        say("  read queue:  " + health(NativeBolvi.getBoxerHealth(handle)));
        say("  write queue: " + health(NativeBolvi.getWriterHealth(handle)));
        say("");

        say("5. Unplug: the controller leaves the bus while its queues are open.");
        sim.unplug(serial);
        long deadline = System.currentTimeMillis() + 5000;
        try {
            while (System.currentTimeMillis() < deadline) {
                receive(handle, 100);
            }
            throw new IllegalStateException("the unplugged controller still reads");
        } catch (NativeBolviException e) {
            say("  the next read throws NativeBolviException: " + withErrorName(e.getMessage()));
        }
        say("  isGhost = " + NativeBolvi.isGhost(handle));
        NativeBolvi.closeQueues(handle);
        NativeBolvi.refreshBolviList();
        int left = 0;
        while (NativeBolvi.getBolviInfo(info, left) == 1) {
            ++left;
        }
        say("  after the next refresh: " + left + " controller(s) listed.");
        try {
            NativeBolvi.getSerialNumber(handle);
        } catch (NativeBolviException e) {
            say("  the old handle is gone: " + withErrorName(e.getMessage()));
        }
    }
}
