// Holds the desktop window to the display's refresh rate when the buffer swap does not wait for it
// (no vsync, or a driver that ignores it): without this a window would draw as fast as it can.
#pragma once

namespace hosts {

class FramePacer {
public:
    // The display's refresh rate in Hz; 0 or less when unknown, which paces to 60.
    explicit FramePacer(int refreshHz);

    double interval() const { return m_interval; }
    // Whether frames were seen coming faster than the refresh: the swap does not wait, so we do.
    bool isPacing() const { return m_pacing; }

    // A frame begins at `now` (seconds on a steady clock).
    void frameBegins(double now);
    // The frame has been swapped at `now`: the seconds to sleep before the next one begins (0 when
    // the swap waits for the display by itself, or the frame ran late).
    double sleepAfterSwap(double now);
    // The frame had nothing new to show and was not swapped: nothing waited for the display, so
    // this always sleeps until the next refresh; the frame says nothing of whether swaps wait.
    double sleepWithoutSwap(double now);
    // After a pause (the window away): the time in between is neither judged nor caught up.
    void restart();

private:
    // Frames judged at a time: long enough to see through one slow frame, short enough to react
    // within a fraction of a second.
    static constexpr int kJudged = 30;
    // A swap that waits never lets frames come faster than the refresh; some slack for clock jitter.
    static constexpr double kFasterThanRefresh = 0.85;

    double m_interval;
    bool m_pacing = false;
    bool m_started = false;
    double m_lastBegin = 0.0;
    double m_deadline = 0.0; // when the next frame should begin
    double m_slept = 0.0;    // asked for since the last frame began
    bool m_swapped = true;   // the last frame was swapped
    double m_periods = 0.0;  // frame to frame, without the sleeps, over the frames judged so far
    int m_count = 0;
};

} // namespace hosts
