// Figures of the frames a script measures: frames per second, the main thread's CPU time, the
// whole frame's time to the last pixel and the CPU time of all threads (the rasteriser's
// included) as medians and 99th percentiles, and draw calls.
#pragma once

#include <string>
#include <vector>

namespace hosts {

class FrameMeter {
public:
    static double threadCpuMillis();
    static double processCpuMillis();
    static double wallMillis();
    // The process's peak resident memory so far (kB), 0 where the system does not say.
    static long peakMemoryKb();

    void add(double cpuMillis, double wallMillis, unsigned int drawCalls, double allThreadsMillis);
    size_t count() const { return m_cpu.size(); }
    double framesPerSecond() const;
    double cpuPercentile(double p) const;
    double wallPercentile(double p) const;
    double allThreadsPercentile(double p) const;
    unsigned int drawCallsMedian() const;
    unsigned int drawCallsMax() const;
    // "measure LABEL: N frames, F fps, cpu median M ms, p99 P ms, frame median ..., all threads
    // median ..., draw calls median D, max X"
    std::string summary(const std::string& label) const;

private:
    std::vector<double> m_cpu;
    std::vector<double> m_wallSamples;
    std::vector<double> m_allThreads;
    std::vector<unsigned int> m_drawCalls;
    double m_wall = 0.0;
};

} // namespace hosts
