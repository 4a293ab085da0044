// The headless host's script: one action a line (wait, tap, drag, shot, expect-scene, measure, ...).
// Parsing checks every line before anything runs, so a bad line never runs half a script.
#pragma once

#include <string>
#include <vector>

namespace hosts {

enum class ScriptOp {
    Wait,   // seconds
    Tap,    // x y
    Drag,   // x1 y1 x2 y2 seconds
    Down,   // id x y
    Move,   // id x y
    Up,     // id x y
    Cancel, // id x y
    Back,
    Background,
    Foreground,
    Surface,     // the drawing surface is lost and created again
    Shot,        // file.png
    ExpectScene, // class name
    ExpectLog,   // text
    ExpectNoLog, // text
    Seed,        // integer
    Measure,     // label: the frames from here on are measured...
    EndMeasure,  // ...up to here, and their figures printed
    Probe,       // name: prints "probe NAME = VALUE" on standard output
    ExpectProbe, // name, value: the probe must read exactly the value
};

// Where a coordinate is measured from: a plain layout point, or an offset from an edge or the
// centre of the visible part of the layout (written @left+40, @top-60, @centre, @centre+40s).
struct CoordAnchor {
    bool anchored = false;
    int axis = 0;        // 0: x, 1: y
    double fraction = 0; // 0: left or bottom, 0.5: centre, 1: right or top
    double scaled = 0;   // the offset's part in layout points times the layout's scale ("+40s")
};

struct ScriptCommand {
    ScriptOp op = ScriptOp::Wait;
    int line = 0;                     // 1-based line of the script
    std::vector<double> numbers;      // the numeric arguments, in order
    std::vector<CoordAnchor> anchors; // one per number; a coordinate's plain offset is its number
    std::string text;                 // the path, class name, probe name or log text
    std::string value;                // the value a probe must read
};

struct ScriptError {
    int line = 0;
    std::string message;
};

class Script {
public:
    // Parses a whole script. On a bad line returns false and fills error; out is then unusable.
    // A UTF-8 byte order mark before the first line is read as editors mean it: as nothing.
    static bool parse(const std::string& source, std::vector<ScriptCommand>& out, ScriptError& error);
    // Reads and parses a file; a missing file or a folder is an error on line 0.
    static bool load(const std::string& path, std::vector<ScriptCommand>& out, ScriptError& error);
    // A line or a word of it as an error message echoes it: its first 200 characters and its
    // length when it is longer.
    static std::string shown(const std::string& text);
    // The keyword of an operation, as written in a script.
    static const char* keyword(ScriptOp op);
};

} // namespace hosts
