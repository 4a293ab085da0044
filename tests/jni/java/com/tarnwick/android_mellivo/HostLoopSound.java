package com.tarnwick.android_mellivo;

import java.util.ArrayList;
import java.util.List;

// The looping-sound player of a host, reduced to a record of the calls it receives.
public final class HostLoopSound {
    private static final List<String> calls = new ArrayList<>();

    private HostLoopSound() {}

    private static synchronized void record(String call) {
        calls.add(call + " " + Thread.currentThread().getName());
    }

    public static void preloadLoopSounds(String path) { record("preload " + path); }

    public static void unloadLoopSounds(String path) { record("unload " + path); }

    public static void playLoopSound(String path, boolean loop) {
        if (path.startsWith("throw/")) {
            throw new IllegalStateException("player broken for " + path);
        }
        record("play " + path + " " + loop);
    }

    public static void stopLoopSound(String path) { record("stop " + path); }

    // The calls since the last take, oldest first, each "operation path [loop] thread".
    public static synchronized String[] takeCalls() {
        String[] taken = calls.toArray(new String[0]);
        calls.clear();
        return taken;
    }
}
