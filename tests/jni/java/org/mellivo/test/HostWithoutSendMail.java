package org.mellivo.test;

// Lacks the first method looked up.
public final class HostWithoutSendMail extends PartialHost {
    public float densityScale() { return 1.0f; }
    public void refreshDCIM(String path) {}
}
