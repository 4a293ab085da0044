package org.mellivo.test;

// Loads a native library the way a host does, running its library-load entry.
public final class NativeLibrary {
    private NativeLibrary() {}

    public static void load(String path) { System.load(path); }
}
