/*
 * Checks the script language at the level of its parser, without playing anything. Source text
 * goes through Script::parse, or Script::load for a path, and comes back as a list of
 * ScriptCommand values or as a ScriptError with a line number and message. Tables of good and bad
 * lines cover the grammar, and separate tests cover anchored coordinates, byte order marks, very
 * long lines, line counting and unreadable paths.
 */
#include "hosts/headless/Script.h"

#include <gtest/gtest.h>

namespace hosts {
namespace {

// One line and what it must parse to. For an anchored coordinate, numbers holds only the plain
// offset; the anchor and the scaled part are kept in the command's anchors.
struct GoodLine {
    const char* line;
    ScriptOp op;
    std::vector<double> numbers;
    std::string text;
};

TEST(Script, ParsesEveryCommandOfTheLanguage)
{
    // "tap @left+40 @top-60" gives the numbers 40 and -60, while "@centre+40s" gives 0, because a
    // scaled offset is not a plain number. A # starts a comment only outside quotes. For
    // expect-probe, text is the probe's name and not the expected value.
    const GoodLine cases[] = {
        {"wait 4.5", ScriptOp::Wait, {4.5}, ""},
        {"wait 0", ScriptOp::Wait, {0}, ""},
        {"tap 512 384", ScriptOp::Tap, {512, 384}, ""},
        {"  tap\t-10.5   +7  ", ScriptOp::Tap, {-10.5, 7}, ""},
        {"drag 864 416 600 440 1.0", ScriptOp::Drag, {864, 416, 600, 440, 1.0}, ""},
        {"tap @left+40 @top-60", ScriptOp::Tap, {40, -60}, ""},
        {"tap @centre @centre-12.5", ScriptOp::Tap, {0, -12.5}, ""},
        {"drag @right-5 @bottom @centre+1 300 0.5", ScriptOp::Drag, {-5, 0, 1, 300, 0.5}, ""},
        {"down 2 @left @top", ScriptOp::Down, {2, 0, 0}, ""},
        {"tap @centre+40s @centre-12s+3", ScriptOp::Tap, {0, 3}, ""},
        {"down 3 10 20", ScriptOp::Down, {3, 10, 20}, ""},
        {"move 3 11 21", ScriptOp::Move, {3, 11, 21}, ""},
        {"up 3 12 22", ScriptOp::Up, {3, 12, 22}, ""},
        {"cancel 0 1 2", ScriptOp::Cancel, {0, 1, 2}, ""},
        {"back", ScriptOp::Back, {}, ""},
        {"background", ScriptOp::Background, {}, ""},
        {"foreground # comes back", ScriptOp::Foreground, {}, ""},
        {"surface", ScriptOp::Surface, {}, ""},
        {"shot out/home.png", ScriptOp::Shot, {}, "out/home.png"},
        {"shot \"out/with space.png\"", ScriptOp::Shot, {}, "out/with space.png"},
        {"expect-scene GameSelectLayer", ScriptOp::ExpectScene, {}, "GameSelectLayer"},
        {"expect-log \"onPauseGameNotify ===>  1\"", ScriptOp::ExpectLog, {}, "onPauseGameNotify ===>  1"},
        {"expect-log \"a \\\"quoted\\\" # not a comment\"", ScriptOp::ExpectLog, {}, "a \"quoted\" # not a comment"},
        {"expect-log plain words", ScriptOp::ExpectLog, {}, "plain words"},
        {"expect-no-log \"==== Delegate is null ====\"", ScriptOp::ExpectNoLog, {}, "==== Delegate is null ===="},
        {"seed -42", ScriptOp::Seed, {-42}, ""},
        {"measure reward-board", ScriptOp::Measure, {}, "reward-board"},
        {"end-measure", ScriptOp::EndMeasure, {}, ""},
        {"probe hop-safe-rows", ScriptOp::Probe, {}, "hop-safe-rows"},
        {"expect-probe scene-entered enterHomeScene", ScriptOp::ExpectProbe, {}, "scene-entered"},
        {"expect-probe hop-safe-rows \"\"", ScriptOp::ExpectProbe, {}, "hop-safe-rows"},
    };
    for (const GoodLine& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<ScriptCommand> commands;
        ScriptError error;
        ASSERT_TRUE(Script::parse(c.line, commands, error)) << error.message;
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].op, c.op);
        EXPECT_EQ(commands[0].line, 1);
        EXPECT_EQ(commands[0].numbers, c.numbers);
        // There is one anchor entry per number, also for numbers that are no coordinates. "down 2
        // @left @top" has three, so the same index serves both lists.
        EXPECT_EQ(commands[0].anchors.size(), c.numbers.size());
        EXPECT_EQ(commands[0].text, c.text);
        // Leading blanks are cut off, and rfind with position 0 then works as a "starts with"
        // test: the line must begin with the keyword that Script gives for its operation.
        std::string trimmed = std::string(c.line).substr(std::string(c.line).find_first_not_of(" \t"));
        EXPECT_EQ(trimmed.rfind(Script::keyword(c.op), 0), 0u);
    }
}

// An offset may be in layout points or, ending in s, in layout points times the layout's scale;
// a coordinate sums any number of both after its anchor.
TEST(Script, AnchoredOffsetsKeepTheirScaledPartApart)
{
    // Fraction is the anchor's place along the axis: 0 for left or bottom, 0.5 for the centre, 1
    // for right or top. Plain and scaled are the sums of the offsets without and with the s.
    struct Coord {
        double fraction;
        double plain;
        double scaled;
    };
    struct Case {
        const char* line;
        Coord x;
        Coord y;
    };
    // In "@right-5+2.5s-1" the plain parts add up to -5 - 1 = -6 and the scaled part is 2.5; at a
    // layout scale of 2 that is -6 + 5 = -1 from the right edge. "1e2s" is 100 scaled, so the
    // exponent is read before the s.
    const Case cases[] = {
        {"tap @centre+40s @top", {0.5, 0, 40}, {1, 0, 0}},
        {"tap @left+410-362s @bottom+1e2s", {0, 410, -362}, {0, 0, 100}},
        {"tap @right-5+2.5s-1 @centre-0.5s-0.5s", {1, -6, 2.5}, {0.5, 0, -1}},
        {"tap @centre @centre+127s-21", {0.5, 0, 0}, {0.5, -21, 127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<ScriptCommand> commands;
        ScriptError error;
        ASSERT_TRUE(Script::parse(c.line, commands, error)) << error.message;
        ASSERT_EQ(commands.size(), 1u);
        ASSERT_EQ(commands[0].anchors.size(), 2u);
        const Coord expected[] = {c.x, c.y};
        for (int axis = 0; axis < 2; ++axis) {
            const CoordAnchor& anchor = commands[0].anchors[static_cast<size_t>(axis)];
            EXPECT_TRUE(anchor.anchored);
            // Axis 0 is x and 1 is y, matching the order in which a tap takes its coordinates.
            EXPECT_EQ(anchor.axis, axis);
            // Exact comparison works here because the fractions 0, 0.5 and 1 and the offsets in
            // the table have exact binary values.
            EXPECT_EQ(anchor.fraction, expected[axis].fraction);
            EXPECT_EQ(commands[0].numbers[static_cast<size_t>(axis)], expected[axis].plain);
            EXPECT_EQ(anchor.scaled, expected[axis].scaled);
        }
    }
}

TEST(Script, RejectsBadLinesWithTheirNumber)
{
    struct BadLine {
        std::string line; // may hold a NUL
        const char* inMessage;
    };
    // An anchor belongs to its axis, so @top is refused as x and @left as y. The s needs an
    // anchor, so "40s" alone fails, and every sign needs digits after it. A line with a NUL is
    // built with an explicit length, since a plain literal would end at the NUL. The text after
    // the byte order mark is a separate literal, because "\xBFback" would take b, a and c as
    // further hex digits.
    const BadLine cases[] = {
        {"jump 1 2", "unknown command \"jump\""},
        {"Tap 1 2", "unknown command"},
        {"tap 1", "wrong number of arguments"},
        {"tap 1 2 3", "wrong number of arguments"},
        {"tap one 2", "\"one\" is not a coordinate"},
        {"tap 1e999 2", "is not a coordinate"},
        {"tap nan 2", "is not a coordinate"},
        {"tap 1,5 2", "is not a coordinate"},
        {"tap @top 2", "\"@top\" is not a coordinate"},
        {"tap 1 @left", "is not a coordinate"},
        {"tap @left+ 2", "is not a coordinate"},
        {"tap @left+-4 2", "is not a coordinate"},
        {"tap @left4 2", "is not a coordinate"},
        {"tap @middle 2", "is not a coordinate"},
        {"tap @ 2", "is not a coordinate"},
        {"tap \"@left\" 2", "is not a coordinate"},
        {"tap @centre+40ss 2", "is not a coordinate"},
        {"tap @centre+s 2", "is not a coordinate"},
        {"tap @lefts 2", "is not a coordinate"},
        {"tap @centre+40s- 2", "is not a coordinate"},
        {"tap @centre+40s+-2 2", "is not a coordinate"},
        {"tap @centre+infs 2", "is not a coordinate"},
        {"tap @centre+4e 2", "is not a coordinate"},
        {"tap 40s 2", "is not a coordinate"},
        {"wait -1", "is not seconds"},
        {"wait", "wrong number of arguments"},
        {"drag 1 2 3 4", "wrong number of arguments"},
        {"drag 1 2 3 4 -0.5", "is not seconds"},
        {"down -1 10 20", "is not a touch id"},
        {"down 1.5 10 20", "is not a touch id"},
        {"back now", "wrong number of arguments"},
        {"shot out/home.jpg", "ending in .png"},
        {"shot .png", "ending in .png"},
        {"shot", "wrong number of arguments"},
        {"expect-scene", "wrong number of arguments"},
        {"expect-scene Home Scene", "wrong number of arguments"},
        {"expect-log \"never closed", "unclosed quote"},
        {"expect-log \"a\"b", "right after a closing quote"},
        {"expect-log \"\"", "is not a quoted text"},
        {"expect-log \"one\" \"two\"", "wrong number of arguments"},
        {"seed 1.5", "is not an integer"},
        {"measure \"two words\"", "is not a one-word label"},
        {"measure", "wrong number of arguments"},
        {"end-measure now", "wrong number of arguments"},
        {"\"tap\" 1 2", "unknown command"},
        {"wait 1e300", "is not seconds"},
        {"wait 1000001", "is not seconds"},
        {"drag 1 2 3 4 1e7", "is not seconds"},
        {std::string("shot out/a\0b.png", 16), "a NUL byte in the line"},
        {std::string("expect-log \"a\0b\"", 17), "a NUL byte in the line"},
        {"tap 1 2\n\xEF\xBB\xBF"
         "back",
         "unknown command \"\xEF\xBB\xBF"
         "back\""},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<ScriptCommand> commands;
        ScriptError error;
        std::string source = std::string("# a comment\n\nwait 1\n") + c.line + "\ntap 1 2\n";
        if (c.line.find('\n') != std::string::npos) {
            source = "# a comment\nwait 1\n" + c.line + "\n";
        }
        EXPECT_FALSE(Script::parse(source, commands, error));
        EXPECT_EQ(error.line, 4);
        EXPECT_NE(error.message.find(c.inMessage), std::string::npos) << error.message;
    }
}

// Text editors may start a UTF-8 file with a byte order mark: the script reads as without it.
TEST(Script, AByteOrderMarkBeforeTheFirstLineIsNoText)
{
    std::vector<ScriptCommand> commands;
    ScriptError error;
    ASSERT_TRUE(Script::parse("\xEF\xBB\xBFwait 1\ntap 5 6\n", commands, error)) << error.message;
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].op, ScriptOp::Wait);
    EXPECT_EQ(commands[0].line, 1);
}

// A line of megabytes is shown by its start: the message stays readable, UTF-8 stays whole.
TEST(Script, AnErrorEchoesAtMost200CharactersOfALine)
{
    const std::string word = "\xC3\xA9" + std::string(10 * 1024 * 1024, 'x');
    // The two-byte character sits at different places. In the last line it follows 199 digits, so
    // it fills bytes 200 and 201 and a cut after exactly 200 bytes would split it.
    const std::string lines[] = {"jump" + word, "tap 1 " + word, "wait " + std::string(199, '1') + "\xC3\xA9"};
    for (const std::string& line : lines) {
        std::vector<ScriptCommand> commands;
        ScriptError error;
        EXPECT_FALSE(Script::parse(line, commands, error));
        EXPECT_LT(error.message.size(), 400u) << error.message.substr(0, 400);
        // The message must also tell that it was shortened, by ending the echo with a size in
        // bytes.
        EXPECT_NE(error.message.find(" bytes)"), std::string::npos) << error.message.substr(0, 400);
        // 0xC3 is the first byte of the two-byte character. Directly before the closing quote it
        // would mean that its second byte was lost.
        EXPECT_EQ(error.message.find("\xC3\""), std::string::npos) << "a character cut in half";
    }
    // A text of exactly 200 characters is at the limit and comes back unchanged.
    EXPECT_EQ(Script::shown(std::string(200, 'y')), std::string(200, 'y'));
}

TEST(Script, KeepsLineNumbersAcrossCommentsAndBlankLines)
{
    std::vector<ScriptCommand> commands;
    ScriptError error;
    ASSERT_TRUE(Script::parse("# start\n\n   \nwait 1\r\n  # indented comment\ntap 5 6 # trailing\n", commands, error));
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].line, 4);
    EXPECT_EQ(commands[1].line, 6);
}

TEST(Script, AMissingFileOrAFolderIsAnErrorOnLineZero)
{
    std::vector<ScriptCommand> commands;
    ScriptError error;
    EXPECT_FALSE(Script::load("/nonexistent/script.txt", commands, error));
    // Lines are counted from 1, so 0 marks an error of the file itself and not of a line in it.
    EXPECT_EQ(error.line, 0);
    EXPECT_NE(error.message.find("/nonexistent/script.txt"), std::string::npos);
    // A folder opens as a stream of no lines: it must not pass for an empty script.
    EXPECT_FALSE(Script::load(MELLIVO_SOURCE_DIR "/tests", commands, error));
    EXPECT_EQ(error.line, 0);
    EXPECT_NE(error.message.find("is a folder"), std::string::npos) << error.message;
}

} // namespace
} // namespace hosts
