package org.mellivo.test;

// The host methods that every incomplete host below has; each adds its own subset of the rest.
public class PartialHost {
    public void popAlertDialog(String message) {}
    public void makeToast(String message) {}
    public void showMoreGame() {}
    public void go2MarketDetail(String id) {}
    public void rating() {}
    public void contactUs() {}
    public void sendEmailAndAssetPic(String subject, String body, String asset) {}
    public void sendEmailAndFilePic(String subject, String body, String file) {}
    public String getSdCardPath() { return "/partial"; }
    public boolean checkNetworkAvailable() { return false; }
    public boolean isTabletAvailable() { return false; }
    public void newsBlast() {}
    public void endAnalytics() {}
}
