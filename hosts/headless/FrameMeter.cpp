#include "hosts/headless/FrameMeter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace hosts {
namespace {

template<typename T>
T percentileOf(std::vector<T> values, double p)
{
    if (values.empty()) {
        return T{};
    }
    std::sort(values.begin(), values.end());
    double rank = std::ceil(p * static_cast<double>(values.size()));
    size_t index = rank < 1.0 ? 0 : static_cast<size_t>(rank) - 1;
    return values[std::min(index, values.size() - 1)];
}

} // namespace

double FrameMeter::threadCpuMillis()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double FrameMeter::processCpuMillis()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double FrameMeter::wallMillis()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

long FrameMeter::peakMemoryKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        long kb = 0;
        if (std::sscanf(line.c_str(), "VmHWM: %ld kB", &kb) == 1) {
            return kb;
        }
    }
    return 0;
}

void FrameMeter::add(double cpuMillis, double wallMillis, unsigned int drawCalls, double allThreadsMillis)
{
    m_cpu.push_back(cpuMillis);
    m_wallSamples.push_back(wallMillis);
    m_allThreads.push_back(allThreadsMillis);
    m_drawCalls.push_back(drawCalls);
    m_wall += wallMillis;
}

double FrameMeter::framesPerSecond() const
{
    return m_wall > 0.0 ? static_cast<double>(m_cpu.size()) * 1000.0 / m_wall : 0.0;
}

double FrameMeter::cpuPercentile(double p) const
{
    return percentileOf(m_cpu, p);
}

double FrameMeter::wallPercentile(double p) const
{
    return percentileOf(m_wallSamples, p);
}

double FrameMeter::allThreadsPercentile(double p) const
{
    return percentileOf(m_allThreads, p);
}

unsigned int FrameMeter::drawCallsMedian() const
{
    return percentileOf(m_drawCalls, 0.5);
}

unsigned int FrameMeter::drawCallsMax() const
{
    return m_drawCalls.empty() ? 0 : *std::max_element(m_drawCalls.begin(), m_drawCalls.end());
}

std::string FrameMeter::summary(const std::string& label) const
{
    char line[400];
    std::snprintf(
        line, sizeof line,
        "measure %s: %zu frames, %.1f fps, cpu median %.2f ms, p99 %.2f ms, frame median %.2f ms, p99 %.2f ms, "
        "all threads median %.2f ms, p99 %.2f ms, draw calls median %u, max %u",
        label.c_str(), count(), framesPerSecond(), cpuPercentile(0.5), cpuPercentile(0.99), wallPercentile(0.5),
        wallPercentile(0.99), allThreadsPercentile(0.5), allThreadsPercentile(0.99), drawCallsMedian(), drawCallsMax());
    return line;
}

} // namespace hosts
