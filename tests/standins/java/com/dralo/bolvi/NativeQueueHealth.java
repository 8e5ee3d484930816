package com.dralo.bolvi;

/** Test stand-in: the health figures of one message queue. */
public class NativeQueueHealth {
    public final int capacity;
    public final int free;
    public final int highestCount;
    public final int lowestAfterHighest;
    public final int dumpCount;
    public final int reserved;
    public final int avgBytesPerSecIn;
    public final int avgBytesPerSecOut;
    public final int badMsgCount;

    public NativeQueueHealth(int capacity, int free, int highestCount, int lowestAfterHighest,
                             int dumpCount, int reserved, int avgBytesPerSecIn,
                             int avgBytesPerSecOut, int badMsgCount) {
        this.capacity = capacity;
        this.free = free;
        this.highestCount = highestCount;
        this.lowestAfterHighest = lowestAfterHighest;
        this.dumpCount = dumpCount;
        this.reserved = reserved;
        this.avgBytesPerSecIn = avgBytesPerSecIn;
        this.avgBytesPerSecOut = avgBytesPerSecOut;
        this.badMsgCount = badMsgCount;
    }
}
