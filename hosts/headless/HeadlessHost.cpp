/*
 * Plays a script against the game without a window and turns the outcome into an exit code.
 * HeadlessHost::run loads the script, makes the offscreen surface, starts the engine on it and
 * hands the commands to a Runner, which turns them into touches, key and lifecycle events, frames
 * and checks. Game time passes only in Runner::frame, which advances the engine by the fixed
 * options.dt however long the real work took. The Runner carries the state that commands share:
 * the touches held down, the log gathered so far, the open measure and the stop code. The first
 * command that fails ends the script, and the engine is shut down while the surface still exists.
 */
#include "hosts/headless/HeadlessHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "engine/base/Log.h"
#include "engine/base/Probe.h"
#include "engine/core/Director.h"
#include "engine/host/HostEntries.h"
#include "engine/render/Renderer.h"
#include "hosts/StopSignals.h"
#include "hosts/headless/FrameMeter.h"
#include "hosts/headless/HeadlessSurface.h"
#include "hosts/headless/Script.h"

namespace hosts {
namespace {

// The values index kTouchEntries, so both lists must keep the same order: Ended is 2 and picks
// touchesEnded.
enum class Phase { Began, Moved, Ended, Cancelled };

using TouchEntry = void (*)(int, const int*, const float*, const float*);

constexpr TouchEntry kTouchEntries[] = {
    &engine::HostEntries::touchesBegan,
    &engine::HostEntries::touchesMoved,
    &engine::HostEntries::touchesEnded,
    &engine::HostEntries::touchesCancelled,
};

// How many lines of the log a failed expect-log shows.
constexpr size_t kShownLogLines = 8;

// Runs a parsed script against the host entries, one frame step at a time.
class Runner {
public:
    Runner(const HostOptions& options, HeadlessSurface& surface) : m_options(options), m_surface(surface) {}

    // Takes a log mark made before the script was loaded, so that start-up lines count for the log
    // expectations too. Call it before run().
    void start(size_t logMark) { m_logMark = logMark; }
    // The exit code: ok, an expect failed, or a script line that cannot run.
    int run(const std::vector<ScriptCommand>& commands);
    void frames(long count);
    // The exit code of a stop signal that has arrived, else 0; no frame runs after one.
    int stopCode() const { return m_stopCode; }

private:
    int execute(const ScriptCommand& command);
    int touch(const ScriptCommand& command, Phase phase, int id, double x, double y);
    int drag(const ScriptCommand& command);
    int expectScene(const ScriptCommand& command);
    int expectLog(const ScriptCommand& command, bool wanted);
    int measure(const ScriptCommand& command);
    int endMeasure(const ScriptCommand& command);
    int probe(const ScriptCommand& command);
    int expectProbe(const ScriptCommand& command);
    void frame();
    void printSampling() const;
    int fail(const ScriptCommand& command, int code, const std::string& message) const;
    int freeTouchId() const;
    void collectLog();

    // Both references are kept, not copied, so the options and the surface must outlive the
    // runner.
    const HostOptions& m_options;
    HeadlessSurface& m_surface;
    size_t m_logMark = 0;
    std::vector<std::string> m_log; // every line since the script started
    // Only the presence of a key matters; the stored value is never read.
    std::map<int, bool> m_down;     // touch ids held by the script
    long m_framesRun = 0;
    std::optional<FrameMeter> m_meter; // while a measure is open
    std::string m_measureLabel;
    std::vector<double> m_filteredPixels; // each measured frame's
    // Once set it is never cleared, which is what keeps frames() from running anything more.
    int m_stopCode = 0;
};

long framesFor(double seconds, double dt)
{
    // Rounds to the nearest whole frame: with dt 0.1, 0.52 s gives 5 frames and 0.04 s gives none.
    return std::lround(seconds / dt);
}

int Runner::run(const std::vector<ScriptCommand>& commands)
{
    for (const ScriptCommand& command : commands) {
        int code = execute(command);
        collectLog();
        // The stop code goes before the command's own result, because a command cut short by a
        // signal can still report success: a wait, for one, returns ok however few frames it ran.
        if (m_stopCode != 0) {
            return m_stopCode;
        }
        if (code != HeadlessHost::kExitOk) {
            return code;
        }
    }
    // Reached only when every command passed. A measure left open still gets its summary, but not
    // the sampling lines, and closing it here keeps the frames that follow the script out of it.
    if (m_meter) {
        std::printf("%s (open at the end of the script)\n", m_meter->summary(m_measureLabel).c_str());
        m_meter.reset();
    }
    return HeadlessHost::kExitOk;
}

void Runner::frames(long count)
{
    for (long i = 0; i < count && m_stopCode == 0; ++i) {
        frame();
    }
}

void Runner::frame()
{
    // Signals are looked for before the engine is stepped, so a stop takes effect between frames
    // and never in the middle of one.
    if (int signal = StopSignals::pending(); signal != 0) {
        m_stopCode = StopSignals::exitCode(signal);
        return;
    }
    const double wall0 = FrameMeter::wallMillis();
    const double cpu0 = FrameMeter::threadCpuMillis();
    const double all0 = FrameMeter::processCpuMillis();
    engine::HostEntries::frame(static_cast<float>(m_options.dt));
    if (m_meter) {
        // Each measured frame is waited for to the last pixel, so the frame rate is honest.
        const double cpu1 = FrameMeter::threadCpuMillis();
        // The thread's CPU time was read just before this, so waiting for the rasteriser does not
        // count as main thread work. The wall time and the CPU time of all threads are read after
        // it and do include the drawing.
        glFinish();
        m_meter->add(cpu1 - cpu0, FrameMeter::wallMillis() - wall0, engine::Director::getInstance()->getDrawCalls(),
                     FrameMeter::processCpuMillis() - all0);
        if (const engine::Renderer* renderer = engine::Director::getInstance()->getRenderer()) {
            m_filteredPixels.push_back(renderer->getFilteredPixels());
        }
    }
    collectLog();
    // The count goes up with or without --bench, so only the very first frame of the process can
    // print this line, be it run by the script or after it.
    if (++m_framesRun == 1 && m_options.bench) {
        // The cold-start benchmark compares this moment with the one it launched us at.
        glFinish();
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::printf("bench: first frame done at %lld.%09ld s (realtime)\n", static_cast<long long>(now.tv_sec),
                    now.tv_nsec);
        std::fflush(stdout);
    }
}

int Runner::measure(const ScriptCommand& command)
{
    // Measures do not nest: there is one meter and one label, and a second start would discard the
    // samples taken so far.
    if (m_meter) {
        return fail(command, HeadlessHost::kExitBadScript, "\"" + m_measureLabel + "\" is still being measured");
    }
    // Frames before the measure are not waited for: let the rasteriser finish them first, or the
    // first measured frame would carry their pixels.
    glFinish();
    m_meter.emplace();
    m_measureLabel = command.text;
    m_filteredPixels.clear();
    if (engine::Renderer* renderer = engine::Director::getInstance()->getRenderer()) {
        renderer->takeSamplingReport(); // the tally starts with the measure
    }
    return HeadlessHost::kExitOk;
}

int Runner::endMeasure(const ScriptCommand& command)
{
    if (!m_meter) {
        return fail(command, HeadlessHost::kExitBadScript, "nothing is being measured");
    }
    std::printf("%s\n", m_meter->summary(m_measureLabel).c_str());
    // Must come before the next measure begins, since that clears the label's pixel samples and
    // the renderer's tally.
    printSampling();
    std::fflush(stdout);
    m_meter.reset();
    return HeadlessHost::kExitOk;
}

// With --bench: the measured frames' filtered pixels, and the textures that had most of them.
void Runner::printSampling() const
{
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    // The check for samples also protects the code below: with none there would be no median or
    // last element to read, and the division per frame would be by zero.
    if (!m_options.bench || renderer == nullptr || m_filteredPixels.empty()) {
        return;
    }
    std::vector<double> sorted = m_filteredPixels;
    std::sort(sorted.begin(), sorted.end());
    const auto frames = static_cast<double>(sorted.size());
    // With an even number of frames the median is the upper of the two middle values: of 4
    // samples, index 2, the third smallest.
    std::printf("sampling %s: filtered pixels median %.0f, max %.0f a frame\n", m_measureLabel.c_str(),
                sorted[sorted.size() / 2], sorted.back());
    // The rows hold totals over the whole measure, so they are divided by the number of frames:
    // 6000 filtered pixels over 30 frames print as 200 a frame.
    for (const engine::SamplingReport::Row& row : renderer->takeSamplingReport()) {
        if (row.filteredPixels <= 0.0) {
            continue;
        }
        std::printf("sampling %s:   %s (%dx%d): %.0f filtered pixels a frame, drawn at %.3f-%.3f; one texel a "
                    "pixel but off whole pixels %.0f (by up to %.3f)\n",
                    m_measureLabel.c_str(), row.name.c_str(), row.width, row.height, row.filteredPixels / frames,
                    static_cast<double>(row.smallestScale), static_cast<double>(row.largestScale),
                    row.unscaledFilteredPixels / frames, static_cast<double>(row.largestOffset));
    }
}

void Runner::collectLog()
{
    std::vector<std::string> lines = engine::LogRing::linesSince(m_logMark);
    // Moving the mark past what was just copied keeps the next call from adding the same lines to
    // m_log again.
    m_logMark = engine::LogRing::mark();
    m_log.insert(m_log.end(), lines.begin(), lines.end());
}

int Runner::fail(const ScriptCommand& command, int code, const std::string& message) const
{
    // Prints script, line, keyword and reason, and hands the code back so that a caller can report
    // and return in one statement.
    std::fprintf(stderr, "mellivo: %s:%d: %s: %s\n", m_options.script.c_str(), command.line,
                 Script::keyword(command.op), message.c_str());
    return code;
}

int Runner::freeTouchId() const
{
    // Finds the smallest id not held: with 0 and 2 down it is 1. The id is not reserved until
    // touch() records it as Began, so a tap or drag can run while the script holds other fingers.
    int id = 0;
    while (m_down.count(id) != 0) {
        ++id;
    }
    return id;
}

// How much larger the layout space is than the part of it the screen shows, on the axis where it
// is cut (1 when the screen shows it all): a layout that fills a screen of another shape by
// growing its space grows what spans the screen by this much.
double layoutScale(const engine::Director& director)
{
    const engine::Size layout = director.getWinSize();
    const engine::Size visible = director.getVisibleSize();
    if (visible.width <= 0.0f || visible.height <= 0.0f) {
        return 1.0;
    }
    // The larger ratio belongs to the axis that is cut: a layout of 1280x960 of which 1280x720 is
    // visible gives max(1, 1.333), so 1.333.
    const double scale = std::max(layout.width / visible.width, layout.height / visible.height);
    return std::isfinite(scale) && scale > 1.0 ? scale : 1.0;
}

// Anchored coordinates become layout points from the visible rectangle as the director sees it now.
std::vector<double> resolved(const ScriptCommand& command)
{
    std::vector<double> n = command.numbers;
    const engine::Director& director = *engine::Director::getInstance();
    const engine::Vec2 origin = director.getVisibleOrigin();
    const engine::Size size = director.getVisibleSize();
    const double scale = layoutScale(director);
    for (size_t i = 0; i < n.size() && i < command.anchors.size(); ++i) {
        const CoordAnchor& anchor = command.anchors[i];
        if (!anchor.anchored) {
            continue;
        }
        double low = anchor.axis == 0 ? origin.x : origin.y;
        double extent = anchor.axis == 0 ? size.width : size.height;
        // The number in the script is an offset from the anchor. With the origin at 0, a width of
        // 480, fraction 0.5 and the number -20, x becomes 0 + 240 - 20 = 220; a scaled part of 10
        // at scale 1.5 adds 15 more. Numbers without an anchor stay as written.
        n[i] += low + extent * anchor.fraction + anchor.scaled * scale;
    }
    return n;
}

int Runner::execute(const ScriptCommand& command)
{
    // Resolved as the command starts, so an anchor follows the visible area even when a surface or
    // scene change has altered it since the last command. The cases below index n without
    // checking, so each command must carry the numbers its op needs.
    const std::vector<double> n = resolved(command);
    switch (command.op) {
    case ScriptOp::Wait:
        frames(framesFor(n[0], m_options.dt));
        return HeadlessHost::kExitOk;
    case ScriptOp::Tap: {
        int id = freeTouchId();
        // Cannot be refused, since the id was just found free. The frame that follows lets the
        // game see the press before the lift arrives.
        touch(command, Phase::Began, id, n[0], n[1]);
        frames(1);
        return touch(command, Phase::Ended, id, n[0], n[1]);
    }
    case ScriptOp::Drag:
        return drag(command);
    case ScriptOp::Down:
        return touch(command, Phase::Began, static_cast<int>(n[0]), n[1], n[2]);
    case ScriptOp::Move:
        return touch(command, Phase::Moved, static_cast<int>(n[0]), n[1], n[2]);
    case ScriptOp::Up:
        return touch(command, Phase::Ended, static_cast<int>(n[0]), n[1], n[2]);
    case ScriptOp::Cancel:
        return touch(command, Phase::Cancelled, static_cast<int>(n[0]), n[1], n[2]);
    case ScriptOp::Back:
        engine::HostEntries::backKey();
        return HeadlessHost::kExitOk;
    case ScriptOp::Background:
        engine::HostEntries::enterBackground();
        return HeadlessHost::kExitOk;
    case ScriptOp::Foreground:
        engine::HostEntries::enterForeground();
        return HeadlessHost::kExitOk;
    case ScriptOp::Surface:
        if (!m_surface.recreate()) {
            return fail(command, HeadlessHost::kExitNoSurface, "the surface could not be created again");
        }
        // Told to the engine only once the new context exists, because GL objects of the lost one
        // are gone and have to be made again in this one.
        engine::HostEntries::surfaceCreated(m_surface.width(), m_surface.height());
        return HeadlessHost::kExitOk;
    case ScriptOp::Shot:
        if (!m_surface.shot(command.text)) {
            return fail(command, HeadlessHost::kExitExpectFailed, "could not write " + Script::shown(command.text));
        }
        return HeadlessHost::kExitOk;
    case ScriptOp::ExpectScene:
        return expectScene(command);
    case ScriptOp::ExpectLog:
        return expectLog(command, true);
    case ScriptOp::ExpectNoLog:
        return expectLog(command, false);
    case ScriptOp::Seed:
        srand48(static_cast<long>(n[0]));
        return HeadlessHost::kExitOk;
    case ScriptOp::Measure:
        return measure(command);
    case ScriptOp::EndMeasure:
        return endMeasure(command);
    case ScriptOp::Probe:
        return probe(command);
    case ScriptOp::ExpectProbe:
        return expectProbe(command);
    }
    // Each case above returns, so only an op without a case gets here, and it counts as passed.
    return HeadlessHost::kExitOk;
}

int Runner::touch(const ScriptCommand& command, Phase phase, int id, double x, double y)
{
    // Both checks come before m_down changes, so a refused touch leaves the record as it was and
    // never reaches the engine.
    bool down = m_down.count(id) != 0;
    if (phase == Phase::Began && down) {
        return fail(command, HeadlessHost::kExitBadScript, "touch " + std::to_string(id) + " is already down");
    }
    if (phase != Phase::Began && !down) {
        return fail(command, HeadlessHost::kExitBadScript, "touch " + std::to_string(id) + " is not down");
    }
    if (phase == Phase::Began) {
        m_down[id] = true;
    } else if (phase != Phase::Moved) {
        // Ended and Cancelled both free the id, so a later press may use it again; a move leaves
        // the record alone.
        m_down.erase(id);
    }
    float px = 0;
    float py = 0;
    // Scripts write layout points with y up, while the host entries are given pixels with y down,
    // as a real window would send them.
    m_surface.layoutToPixels(static_cast<float>(x), static_cast<float>(y), px, py);
    kTouchEntries[static_cast<int>(phase)](1, &id, &px, &py);
    return HeadlessHost::kExitOk;
}

// The finger goes down at the start, moves once a frame along the line, and lifts at the end.
int Runner::drag(const ScriptCommand& command)
{
    // execute() passes the command itself and not its resolved numbers, so the anchors are worked
    // out again here: start x and y, end x and y, then the seconds.
    const std::vector<double> n = resolved(command);
    int id = freeTouchId();
    touch(command, Phase::Began, id, n[0], n[1]);
    // At least one step, so even a drag of zero seconds moves to its end point and never divides
    // by zero.
    long steps = std::max(1L, framesFor(n[4], m_options.dt));
    for (long i = 1; i <= steps; ++i) {
        frames(1);
        double t = static_cast<double>(i) / static_cast<double>(steps);
        // With 5 steps from x 100 to 200 the moves land on 120, 140, 160, 180 and 200. After a
        // stop signal the loop still sends its moves, but no frame runs between them.
        touch(command, Phase::Moved, id, n[0] + (n[2] - n[0]) * t, n[1] + (n[3] - n[1]) * t);
    }
    // The last move has already reached the end point; this frame shows it to the game before the
    // finger lifts, so a drag takes steps + 1 frames.
    frames(1);
    return touch(command, Phase::Ended, id, n[2], n[3]);
}

int Runner::expectScene(const ScriptCommand& command)
{
    std::string seen = m_surface.mainLayerName();
    if (seen == command.text) {
        return HeadlessHost::kExitOk;
    }
    return fail(command, HeadlessHost::kExitExpectFailed,
                "expected " + Script::shown(command.text) + ", the running scene's main layer is " +
                    (seen.empty() ? "(none)" : seen));
}

// The game's state by name must read exactly the value written in the script.
int Runner::expectProbe(const ScriptCommand& command)
{
    std::optional<std::string> value = engine::Probe::read(command.text);
    if (!value) {
        return fail(command, HeadlessHost::kExitExpectFailed, "no probe named " + command.text);
    }
    if (*value == command.value) {
        return HeadlessHost::kExitOk;
    }
    return fail(command, HeadlessHost::kExitExpectFailed,
                command.text + " reads \"" + Script::shown(*value) + "\", expected \"" + Script::shown(command.value) +
                    "\"");
}

// The game's state by name, read now; an unknown name ends the script like a failed expectation.
int Runner::probe(const ScriptCommand& command)
{
    std::optional<std::string> value = engine::Probe::read(command.text);
    if (!value) {
        return fail(command, HeadlessHost::kExitExpectFailed, "no probe named " + command.text);
    }
    std::printf("probe %s = %s\n", command.text.c_str(), value->c_str());
    std::fflush(stdout);
    return HeadlessHost::kExitOk;
}

int Runner::expectLog(const ScriptCommand& command, bool wanted)
{
    // Run() collects only after a command, so without this a script that opens with a log
    // expectation would miss the lines logged during start-up.
    collectLog();
    const std::string* found = nullptr;
    for (const std::string& line : m_log) {
        if (line.find(command.text) != std::string::npos) {
            found = &line;
            break;
        }
    }
    // One test serves both commands: expect-log passes when a line was found, its opposite when
    // none was. If the opposite fails, found is therefore set and can be printed below.
    if ((found != nullptr) == wanted) {
        return HeadlessHost::kExitOk;
    }
    if (!wanted) {
        return fail(command, HeadlessHost::kExitExpectFailed,
                    "\"" + Script::shown(command.text) + "\" was logged: \"" + Script::shown(*found) + "\"");
    }
    std::string message = "\"" + Script::shown(command.text) + "\" is in none of the " + std::to_string(m_log.size()) +
                          " lines logged since the script started";
    // With 20 lines the listing starts at index 12 and shows the last 8. The comparison comes
    // first because the sizes are unsigned: 5 - 8 would wrap to a huge index.
    size_t first = m_log.size() > kShownLogLines ? m_log.size() - kShownLogLines : 0;
    if (first < m_log.size()) {
        message += "; the last ones:";
    }
    for (size_t i = first; i < m_log.size(); ++i) {
        message += "\n    " + Script::shown(m_log[i]);
    }
    return fail(command, HeadlessHost::kExitExpectFailed, message);
}

} // namespace

int HeadlessHost::run(const HostOptions& options)
{
    size_t logMark = engine::LogRing::mark();
    std::vector<ScriptCommand> commands;
    if (!options.script.empty()) {
        ScriptError error;
        // Loaded before any surface is made, so a script that does not parse ends the run with
        // code 2 even where no GL context can be had. Without a script the command list stays
        // empty and only options.frames are run.
        if (!Script::load(options.script, commands, error)) {
            if (error.line > 0) {
                std::fprintf(stderr, "mellivo: %s:%d: %s\n", options.script.c_str(), error.line, error.message.c_str());
            } else {
                std::fprintf(stderr, "mellivo: %s\n", error.message.c_str());
            }
            return kExitBadScript;
        }
    }
    HeadlessSurface surface(options.width, options.height);
    if (!surface.create()) {
        std::fprintf(stderr, "mellivo: cannot create a %dx%d offscreen surface\n", options.width, options.height);
        return kExitNoSurface;
    }
    Runner runner(options, surface);
    runner.start(logMark);
    // The offscreen framebuffer keeps its pixels from frame to frame.
    engine::HostEntries::setFrameReuse(options.redraw == HostOptions::Redraw::Changed ? engine::FrameReuse::Kept
                                                                                      : engine::FrameReuse::None);
    engine::HostEntries::surfaceCreated(options.width, options.height);
    if (engine::Renderer* renderer = engine::Director::getInstance()->getRenderer(); renderer && options.bench) {
        // Which pictures are filtered, and which are drawn at under half their size.
        renderer->setSamplingReport(true);
    }
    int code = runner.run(commands);
    if (code == kExitOk) {
        // These extra frames run only after a script that passed, and a negative count runs none.
        // A signal may arrive during them, so the stop code is asked for again.
        runner.frames(std::max(0L, options.frames));
        code = runner.stopCode();
    }
    if (code == kExitOk && options.bench) {
        std::printf("bench: peak memory %ld kB\n", FrameMeter::peakMemoryKb());
    }
    // Also reached after a failed script or a stop signal. The surface is a local that lives until
    // the return, so the GL context still exists while the engine shuts down; the early returns
    // above come before the engine was given a surface.
    engine::HostEntries::shutDown();
    return code;
}

} // namespace hosts
