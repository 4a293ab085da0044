package org.mellivo.test;

// Has densityScale, but with another return type than the one looked up.
public final class HostWithDoubleDensity extends PartialHost {
    public void sendMailByIntent(String subject, String body) {}
    public double densityScale() { return 1.0; }
    public void refreshDCIM(String path) {}
}
