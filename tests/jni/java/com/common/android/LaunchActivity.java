package com.common.android;

// The launch activity's entries into the game: start-up and shut-down, where the files are,
// the drawing surface, every frame, the fingers (ids and pixel positions, y down), the back key,
// and the activity going to the background and coming back.
public final class LaunchActivity {
    public native void nativeInit();
    public native void nativeFinalize();

    public native void nativeSetFolders(String assets, String writable, String externalStorage);
    public native void nativeOnSurfaceCreated(int width, int height);
    public native void nativeOnFrame(float dt);
    public native void nativeOnTouchesBegan(int[] ids, float[] xs, float[] ys);
    public native void nativeOnTouchesMoved(int[] ids, float[] xs, float[] ys);
    public native void nativeOnTouchesEnded(int[] ids, float[] xs, float[] ys);
    public native void nativeOnTouchesCancelled(int[] ids, float[] xs, float[] ys);
    public native void nativeOnBack();
    public native void nativeOnPause();
    public native void nativeOnResume();
}
