package drl.vision;

/**
 * The keyed block transform written again in Java from its description, with the key given in the
 * form of the DRL_VISION_KEY setting.
 */
final class KeyedReference {
    static final String BUILTIN = "mask1=0x00400007 mask2=0x000000AF seed1=7,301,618,1020 "
            + "seed2=3,512,777,1023 warmup1=97 warmup2=211 step=11";

    private final int[] mask = new int[2];
    private final int[][] seed = new int[2][4];
    private final int[] warmUp = new int[2];
    private int step;

    KeyedReference(String setting) {
        for (String field : setting.trim().split("\\s+")) {
            String[] nv = field.split("=", 2);
            String value = nv[1];
            switch (nv[0]) {
                case "mask1": mask[0] = number(value); break;
                case "mask2": mask[1] = number(value); break;
                case "seed1": seed[0] = positions(value); break;
                case "seed2": seed[1] = positions(value); break;
                case "warmup1": warmUp[0] = number(value); break;
                case "warmup2": warmUp[1] = number(value); break;
                case "step": step = number(value); break;
                default: throw new IllegalArgumentException(nv[0]);
            }
        }
    }

    private static int number(String s) {
        return s.startsWith("0x") ? (int) Long.parseLong(s.substring(2), 16) : (int) Long.parseLong(s);
    }

    private static int[] positions(String s) {
        String[] parts = s.split(",");
        int[] p = new int[4];
        for (int i = 0; i < 4; ++i) {
            p[i] = Integer.parseInt(parts[i]);
        }
        return p;
    }

    /** A Galois register: bits leave at bit 31, a 1 leaving XORs the taps in. */
    private static final class Register {
        int state;
        final int taps;

        Register(int taps, int state) {
            this.taps = taps;
            this.state = state;
        }

        int bit() {
            int out = state >>> 31;
            state <<= 1;
            if (out != 0) {
                state ^= taps;
            }
            return out;
        }

        int next(int skip) {
            for (int i = 0; i < skip; ++i) {
                bit();
            }
            int v = 0;
            for (int i = 0; i < 8; ++i) {
                v = (v << 1) | bit();
            }
            return v;
        }
    }

    byte[] transform(byte[] in) {
        Register[] g = new Register[2];
        for (int k = 0; k < 2; ++k) {
            int s = 0;
            for (int i = 0; i < 4; ++i) {
                s = (s << 8) | (in[seed[k][i]] & 0xff);
            }
            g[k] = new Register(mask[k], s);
            for (int i = 0; i < warmUp[k]; ++i) {
                g[k].next(0);
            }
        }
        byte[] out = new byte[1024];
        java.util.Arrays.fill(out, (byte) 0x20);
        for (int i = 0; i < 1024; ++i) {
            int b = (in[i] & 0xff) ^ g[0].next(step - 8) ^ g[1].next(step - 8);
            if (b == 0) {
                break;
            }
            out[i] = (byte) b;
        }
        return out;
    }

    /** A block without zero bytes of its own. */
    static byte[] block(long seed) {
        java.util.Random random = new java.util.Random(seed);
        byte[] b = new byte[1024];
        for (int i = 0; i < b.length; ++i) {
            b[i] = (byte) (1 + random.nextInt(255));
        }
        return b;
    }
}
