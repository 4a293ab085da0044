package org.mellivo.test;

// Lacks the last method looked up: everything before it is found.
public final class HostWithoutRefreshDCIM extends PartialHost {
    public void sendMailByIntent(String subject, String body) {}
    public float densityScale() { return 1.0f; }
}
