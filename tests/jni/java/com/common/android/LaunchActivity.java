package com.common.android;

// The two start-up entries a host's launch activity calls.
public final class LaunchActivity {
    public native void nativeInit();
    public native void nativeFinalize();
}
