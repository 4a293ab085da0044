package com.common.android.jni;

import java.util.ArrayList;
import java.util.List;

// A host's system-functions object with every method the game looks up. It answers the
// storage path it was made with and records the gallery refreshes it is asked for.
public final class STSystemFunction {
    private final String sdCardPath;
    private final List<String> calls = new ArrayList<>();

    public STSystemFunction(String sdCardPath) { this.sdCardPath = sdCardPath; }

    public native void nativeInit();
    public native void nativeDestroy();

    private synchronized void record(String call) {
        calls.add(call + " " + Thread.currentThread().getName());
    }

    // The calls since the last take, oldest first, each "operation argument thread".
    public synchronized String[] takeCalls() {
        String[] taken = calls.toArray(new String[0]);
        calls.clear();
        return taken;
    }

    public void sendMailByIntent(String subject, String body) { record("sendMailByIntent " + subject); }
    public void popAlertDialog(String message) { record("popAlertDialog " + message); }
    public void makeToast(String message) { record("makeToast " + message); }
    public void showMoreGame() { record("showMoreGame"); }
    public void go2MarketDetail(String id) { record("go2MarketDetail " + id); }
    public void rating() { record("rating"); }
    public void contactUs() { record("contactUs"); }
    public void sendEmailAndAssetPic(String subject, String body, String asset) { record("sendEmailAndAssetPic"); }
    public void sendEmailAndFilePic(String subject, String body, String file) { record("sendEmailAndFilePic"); }

    public String getSdCardPath() {
        record("getSdCardPath");
        if ("throw".equals(sdCardPath)) {
            throw new IllegalStateException("storage not mounted");
        }
        return sdCardPath;
    }

    public boolean checkNetworkAvailable() { return false; }
    public boolean isTabletAvailable() { return true; }
    public float densityScale() { return 2.0f; }
    public void newsBlast() { record("newsBlast"); }
    public void endAnalytics() { record("endAnalytics"); }

    public void refreshDCIM(String path) {
        if (path.endsWith("/throw.jpg")) {
            throw new IllegalStateException("media scanner gone");
        }
        record("refreshDCIM " + path);
    }
}
