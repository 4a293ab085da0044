#include "hosts/headless/Script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

namespace hosts {
namespace {

// A longer wait is a typing slip (1e300 would make no frames at all), not a plan.
constexpr double kLongestSeconds = 1e6;
// What an error message shows of a line or a word of it.
constexpr size_t kShownCharacters = 200;
// What text editors put before the first line of a UTF-8 file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The kind decides both the check and where the argument is stored. A new kind needs a case in
// takeArgument and a wording in argName.
enum class Arg {
    None,
    Seconds, // a finite number from 0 to kLongestSeconds
    Coord,   // a finite number
    Id,      // an integer >= 0
    Integer, // any integer
    PngPath, // one path ending in .png
    Name,    // one word
    Label,   // one word naming a measurement
    Text,    // a quoted string (or the bare rest of the line)
    Value,   // a word or a quoted string, possibly empty: what a probe must read
};

struct Row {
    const char* keyword;
    ScriptOp op;
    // Filled from the left: the first None ends the list, and arity() and usageOf() look no
    // further.
    std::array<Arg, 5> args;
};

constexpr Arg N = Arg::None;

// Script::keyword() searches this table by operation as well, so a new command needs its row here
// even for error messages about it.
constexpr Row kRows[] = {
    {"wait", ScriptOp::Wait, {Arg::Seconds, N, N, N, N}},
    {"tap", ScriptOp::Tap, {Arg::Coord, Arg::Coord, N, N, N}},
    {"drag", ScriptOp::Drag, {Arg::Coord, Arg::Coord, Arg::Coord, Arg::Coord, Arg::Seconds}},
    {"down", ScriptOp::Down, {Arg::Id, Arg::Coord, Arg::Coord, N, N}},
    {"move", ScriptOp::Move, {Arg::Id, Arg::Coord, Arg::Coord, N, N}},
    {"up", ScriptOp::Up, {Arg::Id, Arg::Coord, Arg::Coord, N, N}},
    {"cancel", ScriptOp::Cancel, {Arg::Id, Arg::Coord, Arg::Coord, N, N}},
    {"back", ScriptOp::Back, {N, N, N, N, N}},
    {"background", ScriptOp::Background, {N, N, N, N, N}},
    {"foreground", ScriptOp::Foreground, {N, N, N, N, N}},
    {"surface", ScriptOp::Surface, {N, N, N, N, N}},
    {"shot", ScriptOp::Shot, {Arg::PngPath, N, N, N, N}},
    {"expect-scene", ScriptOp::ExpectScene, {Arg::Name, N, N, N, N}},
    {"expect-log", ScriptOp::ExpectLog, {Arg::Text, N, N, N, N}},
    {"expect-no-log", ScriptOp::ExpectNoLog, {Arg::Text, N, N, N, N}},
    {"seed", ScriptOp::Seed, {Arg::Integer, N, N, N, N}},
    {"measure", ScriptOp::Measure, {Arg::Label, N, N, N, N}},
    {"end-measure", ScriptOp::EndMeasure, {N, N, N, N, N}},
    {"probe", ScriptOp::Probe, {Arg::Label, N, N, N, N}},
    {"expect-probe", ScriptOp::ExpectProbe, {Arg::Label, Arg::Value, N, N, N}},
};

struct Token {
    std::string text;
    // Kept because quotes change the meaning: a quoted word is never a keyword, a number or a
    // label.
    bool quoted = false;
};

bool isSpace(char c)
{
    // Counting the carriage return as space lets files with Windows line endings parse the same
    // way.
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits a line into words and quoted strings; a '#' outside quotes at the start of a word
// begins a comment. Inside quotes, \" and \\ stand for the character itself.
bool tokenize(const std::string& line, std::vector<Token>& tokens, std::string& problem)
{
    size_t i = 0;
    while (i < line.size()) {
        if (isSpace(line[i])) {
            ++i;
            continue;
        }
        // Seen only between tokens, so in a#b the sign is part of the word.
        if (line[i] == '#') {
            return true;
        }
        Token token;
        if (line[i] == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Other backslashes stay as they are, so \n in quotes remains two characters.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    c = line[i++];
                }
                token.text.push_back(c);
            }
            if (!closed) {
                problem = "unclosed quote";
                return false;
            }
            // Without this, "a"b would silently become two arguments.
            if (i < line.size() && !isSpace(line[i]) && line[i] != '#') {
                problem = "text right after a closing quote";
                return false;
            }
        } else {
            while (i < line.size() && !isSpace(line[i])) {
                token.text.push_back(line[i++]);
            }
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

bool parseNumber(const std::string& text, double& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (begin != end && *begin == '+') {
        ++begin;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be used up, which refuses 12px, and the value must be finite, as
    // from_chars also reads inf and nan.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

bool parseInteger(const std::string& text, long long& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // from_chars stops at the point in 1.5, so ptr is not at the end and the text is refused; a
    // value too large for the type sets ec.
    return ec == std::errc() && ptr == end;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

const char* argName(Arg arg)
{
    switch (arg) {
    case Arg::Seconds:
        return "seconds (a number from 0 to 1000000)";
    case Arg::Coord:
        return "a coordinate";
    case Arg::Id:
        return "a touch id (an integer >= 0)";
    case Arg::Integer:
        return "an integer";
    case Arg::PngPath:
        return "a file name ending in .png";
    case Arg::Name:
        return "a class name";
    case Arg::Label:
        return "a one-word label";
    case Arg::Text:
        return "a quoted text";
    case Arg::Value:
        return "a word or a quoted text";
    case Arg::None:
        break;
    }
    return "nothing";
}

// Builds the hint from the table, for example: tap <a coordinate> <a coordinate>.
std::string usageOf(const Row& row)
{
    std::string usage = row.keyword;
    for (Arg arg : row.args) {
        if (arg == Arg::None) {
            break;
        }
        usage += " <";
        usage += argName(arg);
        usage += ">";
    }
    return usage;
}

// Checks one argument and stores it in the command; false with a message when it does not fit.
struct AnchorRow {
    std::string_view name;
    // 0 for x, 1 for y, -1 for a name that fits both.
    int axis;
    double fraction;
};

constexpr AnchorRow kAnchors[] = {
    {"left", 0, 0.0}, {"right", 0, 1.0}, {"bottom", 1, 0.0}, {"top", 1, 1.0}, {"centre", -1, 0.5},
};

// Reads the signed offsets after an anchor's name: "+40", "-12.5", "+40s" (times the layout's
// scale), any number of them; false on anything else, a bare sign or a doubled one included.
bool parseOffsets(std::string_view rest, double& plain, double& scaled)
{
    plain = 0;
    scaled = 0;
    while (!rest.empty()) {
        const char sign = rest[0];
        rest.remove_prefix(1);
        // from_chars takes no sign itself, so "+-4" and "++4" fail here.
        if ((sign != '+' && sign != '-') || rest.empty() || rest[0] == '+' || rest[0] == '-') {
            return false;
        }
        double value = 0;
        auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (ec != std::errc() || !std::isfinite(value)) {
            return false;
        }
        rest.remove_prefix(static_cast<size_t>(ptr - rest.data()));
        const bool inScaled = !rest.empty() && rest[0] == 's';
        if (inScaled) {
            rest.remove_prefix(1);
        }
        (inScaled ? scaled : plain) += sign == '-' ? -value : value;
    }
    return std::isfinite(plain) && std::isfinite(scaled);
}

// Reads "@edge" and its offsets ("@edge+N", "@edge-Ns+M", ...) for the coordinate on the given axis.
bool parseAnchored(const std::string& text, int axis, CoordAnchor& anchor, double& offset)
{
    if (text.size() < 2 || text[0] != '@') {
        return false;
    }
    for (const AnchorRow& row : kAnchors) {
        std::string_view rest = std::string_view(text).substr(1);
        if (rest.substr(0, row.name.size()) != row.name || (row.axis != -1 && row.axis != axis)) {
            continue;
        }
        rest.remove_prefix(row.name.size());
        double scaled = 0;
        if (!parseOffsets(rest, offset, scaled)) {
            return false;
        }
        anchor = CoordAnchor{true, axis, row.fraction, scaled};
        return true;
    }
    return false;
}

// Checks one argument and stores it in the command; false with a message when it does not fit.
bool takeArgument(Arg arg, const Token& token, ScriptCommand& command, std::string& problem)
{
    switch (arg) {
    case Arg::Coord: {
        // Coordinates come in pairs: x then y.
        long coords = std::count_if(command.anchors.begin(), command.anchors.end(),
                                    [](const CoordAnchor& a) { return a.axis != -1; });
        // Entries for ids and seconds have axis -1 and are not counted, so the coordinate after a
        // touch id is still x. The four of a drag get 0, 1, 0, 1.
        int axis = static_cast<int>(coords % 2);
        double value = 0;
        CoordAnchor anchor;
        // Set for plain numbers too, or the next coordinate would be counted as x again.
        anchor.axis = axis;
        if (token.quoted || (!parseNumber(token.text, value) && !parseAnchored(token.text, axis, anchor, value))) {
            break;
        }
        // A number and an anchor are pushed together, here and for the other numeric kinds,
        // because the two lists are later read by the same index.
        command.numbers.push_back(value);
        command.anchors.push_back(anchor);
        return true;
    }
    case Arg::Seconds: {
        double value = 0;
        if (token.quoted || !parseNumber(token.text, value) ||
            (arg == Arg::Seconds && (value < 0 || value > kLongestSeconds))) {
            break;
        }
        command.numbers.push_back(value);
        command.anchors.push_back(CoordAnchor{false, -1, 0});
        return true;
    }
    case Arg::Id:
    case Arg::Integer: {
        long long value = 0;
        // The upper limit on a touch id also keeps its later conversion to int exact.
        if (token.quoted || !parseInteger(token.text, value) || (arg == Arg::Id && (value < 0 || value > 1000000))) {
            break;
        }
        command.numbers.push_back(static_cast<double>(value));
        command.anchors.push_back(CoordAnchor{false, -1, 0});
        return true;
    }
    case Arg::PngPath:
        // A bare ".png" has no name and is refused. Quotes are allowed, so a path may contain
        // spaces.
        if (!endsWith(token.text, ".png") || token.text.size() <= 4) {
            break;
        }
        command.text = token.text;
        return true;
    case Arg::Name:
    case Arg::Label:
        if (token.quoted || token.text.empty()) {
            break;
        }
        command.text = token.text;
        return true;
    case Arg::Text:
        if (token.text.empty()) {
            break;
        }
        command.text = token.text;
        return true;
    case Arg::Value:
        // Some probes read empty ("" outside a hopping game), so only a quoted word may be empty.
        if (!token.quoted && token.text.empty()) {
            break;
        }
        command.value = token.text;
        return true;
    case Arg::None:
        break;
    }
    // Reached by the break of any kind that did not fit.
    problem = "\"" + Script::shown(token.text) + "\" is not " + argName(arg);
    return false;
}

size_t arity(const Row& row)
{
    size_t count = 0;
    while (count < row.args.size() && row.args[count] != Arg::None) {
        ++count;
    }
    return count;
}

// A bare text argument takes the rest of the line, so expect-log needs no quotes for plain words.
void joinBareText(const Row& row, std::vector<Token>& tokens)
{
    // Applies when the sole argument is a text and several bare words follow; a text that starts
    // with a quote is left alone.
    if (arity(row) != 1 || row.args[0] != Arg::Text || tokens.size() <= 2 || tokens[1].quoted) {
        return;
    }
    for (size_t i = 2; i < tokens.size(); ++i) {
        // Mixed bare and quoted words stay apart, and the argument count then refuses the line.
        if (tokens[i].quoted) {
            return;
        }
    }
    Token joined;
    for (size_t i = 1; i < tokens.size(); ++i) {
        // Words are joined with one space each, so a run of blanks in the script becomes a single
        // one in the text searched for.
        joined.text += (i > 1 ? " " : "") + tokens[i].text;
    }
    tokens.resize(1);
    tokens.push_back(joined);
}

const Row* findRow(const std::string& keyword)
{
    for (const Row& row : kRows) {
        if (keyword == row.keyword) {
            return &row;
        }
    }
    return nullptr;
}

bool parseLine(const std::string& line, int number, std::vector<ScriptCommand>& out, std::string& problem)
{
    // A file name would end at it ("out/a\0b.png" writes out/a), and no text holds one.
    if (line.find('\0') != std::string::npos) {
        problem = "a NUL byte in the line";
        return false;
    }
    std::vector<Token> tokens;
    if (!tokenize(line, tokens, problem)) {
        return false;
    }
    // Blank lines and lines holding just a comment are fine and add no command.
    if (tokens.empty()) {
        return true;
    }
    const Row* row = tokens[0].quoted ? nullptr : findRow(tokens[0].text);
    if (row == nullptr) {
        problem = "unknown command \"" + Script::shown(tokens[0].text) + "\"";
        return false;
    }
    // Has to come before the count, or a bare text of several words would be refused as too many
    // arguments.
    joinBareText(*row, tokens);
    if (tokens.size() - 1 != arity(*row)) {
        problem = "wrong number of arguments; expected: " + usageOf(*row);
        return false;
    }
    ScriptCommand command;
    command.op = row->op;
    command.line = number;
    for (size_t i = 1; i < tokens.size(); ++i) {
        // Token 0 is the keyword, so token i belongs to argument i - 1. The count check above
        // keeps that index within the table's row.
        if (!takeArgument(row->args[i - 1], tokens[i], command, problem)) {
            problem += "; expected: " + usageOf(*row);
            return false;
        }
    }
    out.push_back(std::move(command));
    return true;
}

} // namespace

bool Script::parse(const std::string& source, std::vector<ScriptCommand>& out, ScriptError& error)
{
    // On failure the list still holds the commands of the lines before the bad one, so callers
    // must go by the result.
    out.clear();
    const bool marked = source.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0;
    std::istringstream lines(marked ? source.substr(kByteOrderMark.size()) : source);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counts blank and comment lines as well, so the number in a message matches the one an
        // editor shows.
        ++number;
        std::string problem;
        if (!parseLine(line, number, out, problem)) {
            error.line = number;
            error.message = problem;
            return false;
        }
    }
    return true;
}

bool Script::load(const std::string& path, std::vector<ScriptCommand>& out, ScriptError& error)
{
    // Stays 0 for failures of the file itself, while parse() numbers lines from 1; the caller
    // tells the two apart by this.
    error.line = 0;
    std::error_code ec;
    // Asked first because opening a folder can succeed on Linux and fail only when read. With an
    // error code a missing path just gives false and is reported below.
    if (std::filesystem::is_directory(path, ec)) {
        error.message = "the script " + path + " is a folder, not a file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error.message = "cannot read the script " + path;
        return false;
    }
    std::ostringstream source;
    source << file.rdbuf();
    if (file.bad()) {
        error.message = "cannot read the script " + path;
        return false;
    }
    return parse(source.str(), out, error);
}

std::string Script::shown(const std::string& text)
{
    if (text.size() <= kShownCharacters) {
        return text;
    }
    // The text is longer than the limit here, so text[cut] is a valid index.
    size_t cut = kShownCharacters;
    // Never inside a UTF-8 character: back up over its continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        // If a three-byte character covers bytes 199 to 201, byte 200 is a continuation byte and
        // the cut moves back to 199, leaving the whole character out.
        --cut;
    }
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

const char* Script::keyword(ScriptOp op)
{
    for (const Row& row : kRows) {
        if (row.op == op) {
            return row.keyword;
        }
    }
    // Keeps error messages printable for an operation that has no row.
    return "?";
}

} // namespace hosts
