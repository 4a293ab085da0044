#include "hosts/desktop/FramePacer.h"

#include "engine/base/Log.h"

namespace hosts {

namespace {
constexpr double kUnknownRefreshHz = 60.0;
}

FramePacer::FramePacer(int refreshHz) : m_interval(1.0 / (refreshHz > 0 ? refreshHz : kUnknownRefreshHz)) {}

void FramePacer::frameBegins(double now)
{
    if (m_started && m_swapped) {
        m_periods += now - m_lastBegin - m_slept;
        if (++m_count == kJudged) {
            // Frames that came faster than the refresh prove that the swap does not wait; slow
            // frames prove nothing (they may only be slow), so pacing, once on, stays on.
            if (!m_pacing && m_periods / m_count < m_interval * kFasterThanRefresh) {
                engine::log("FramePacer: the swap does not wait for the display; frames are paced to %.0f Hz",
                            1.0 / m_interval);
                m_pacing = true;
            }
            m_periods = 0.0;
            m_count = 0;
        }
    }
    // A frame that began more than a refresh late starts the count anew rather than racing to catch up.
    if (!m_started || now - m_deadline > m_interval) {
        m_deadline = now;
    }
    m_deadline += m_interval;
    m_lastBegin = now;
    m_slept = 0.0;
    m_started = true;
}

double FramePacer::sleepAfterSwap(double now)
{
    m_swapped = true;
    if (!m_pacing || !m_started || now >= m_deadline) {
        return 0.0;
    }
    m_slept = m_deadline - now;
    return m_slept;
}

double FramePacer::sleepWithoutSwap(double now)
{
    m_swapped = false;
    if (!m_started || now >= m_deadline) {
        return 0.0;
    }
    m_slept = m_deadline - now;
    return m_slept;
}

void FramePacer::restart()
{
    m_started = false;
    m_swapped = true;
    m_periods = 0.0;
    m_count = 0;
}

} // namespace hosts
