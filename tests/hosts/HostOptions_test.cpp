/*
 * Checks how a command line becomes a HostOptions value and a Result, covering defaults, accepted
 * spellings and refusals. The tests list arguments without the program's name and send them
 * through parseArgs, which adds it and calls HostOptions::parse. On Run they compare the filled
 * fields; on Error they look for a fragment of the message, so its full wording may change.
 */
#include "hosts/HostOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace hosts {
namespace {

HostOptions::Result parseArgs(std::vector<const char*> args, HostOptions& options, std::string& error)
{
    // The vector is taken by value, so the caller's list stays as it was. The name fills the place
    // of argv[0]: {"--headless", "--frames", "1"} is parsed with a count of 4.
    args.insert(args.begin(), "mellivo");
    return HostOptions::parse(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(HostOptions, DefaultsAreTheDesktopWindow)
{
    HostOptions options;
    std::string error;
    ASSERT_EQ(parseArgs({}, options, error), HostOptions::Result::Run);
    EXPECT_FALSE(options.headless);
    EXPECT_EQ(options.width, 1024);
    EXPECT_EQ(options.height, 768);
    EXPECT_DOUBLE_EQ(options.dt, 1.0 / 60.0);
    // Stands for "no count given". It cannot be mistaken for a request, since "--frames -1" is
    // refused.
    EXPECT_EQ(options.frames, -1);
    EXPECT_FALSE(options.sizeGiven) << "the window takes the display's largest 4:3 size";
    // Unsaid is kept apart from Off, so a run that does not mention kiosk can be told from one
    // that turns it off.
    EXPECT_EQ(options.kiosk, HostOptions::Kiosk::Unsaid);
    EXPECT_TRUE(options.hints);
    EXPECT_EQ(options.redraw, HostOptions::Redraw::Unsaid);
}

TEST(HostOptions, ReadsEveryOption)
{
    HostOptions options;
    std::string error;
    // The list mixes both spellings, a value as the next argument and a value after an equals
    // sign, as in "--size 1920x1080" and "--dt=0.02".
    ASSERT_EQ(parseArgs({"--headless", "--size", "1920x1080", "--dt=0.02", "--frames", "30", "--script", "s.txt",
                         "--assets", "/a", "--data-dir=/d", "--storage-dir", "/s", "--hints=off", "--redraw=changed"},
                        options, error),
              HostOptions::Result::Run)
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.width, 1920);
    EXPECT_EQ(options.height, 1080);
    EXPECT_DOUBLE_EQ(options.dt, 0.02);
    EXPECT_EQ(options.frames, 30);
    EXPECT_EQ(options.script, "s.txt");
    EXPECT_EQ(options.assets, "/a");
    EXPECT_EQ(options.dataDir, "/d");
    EXPECT_EQ(options.storageDir, "/s");
    EXPECT_TRUE(options.sizeGiven);
    EXPECT_FALSE(options.hints);
    EXPECT_EQ(options.redraw, HostOptions::Redraw::Changed);
}

TEST(HostOptions, KioskForOneRunOrKeptAndTheVersion)
{
    struct Case {
        std::vector<const char*> args;
        HostOptions::Kiosk kiosk;
    };
    // The last case matters together with the error below: --kiosk=on may go with --headless,
    // while the bare --kiosk for one run may not.
    const Case cases[] = {
        {{"--kiosk"}, HostOptions::Kiosk::ThisRun},
        {{"--kiosk=on"}, HostOptions::Kiosk::On},
        {{"--kiosk=off"}, HostOptions::Kiosk::Off},
        {{"--kiosk=on", "--headless", "--frames", "1"}, HostOptions::Kiosk::On},
    };
    for (const Case& c : cases) {
        HostOptions options;
        std::string error;
        ASSERT_EQ(parseArgs(c.args, options, error), HostOptions::Result::Run) << error;
        EXPECT_EQ(options.kiosk, c.kiosk) << c.args[0];
    }
    HostOptions options;
    std::string error;
    EXPECT_EQ(parseArgs({"--kiosk=maybe"}, options, error), HostOptions::Result::Error);
    EXPECT_NE(error.find("bad value for --kiosk"), std::string::npos) << error;
    EXPECT_EQ(parseArgs({"--headless", "--frames", "1", "--kiosk"}, options, error), HostOptions::Result::Error);
    // The version is reported even though an unknown option follows it.
    EXPECT_EQ(parseArgs({"--version", "--bogus"}, options, error), HostOptions::Result::Version);
    // Only fragments of the usage text are checked, so the rest can be reworded freely.
    for (const char* documented :
         {"--kiosk", "--kiosk=on|off", "--version", "F11", "Escape is the back key", "3 no window"}) {
        EXPECT_NE(std::string(HostOptions::usage()).find(documented), std::string::npos) << documented;
    }
}

TEST(HostOptions, RejectsWhatItDoesNotKnow)
{
    struct Case {
        std::vector<const char*> args;
        const char* inError;
    };
    // A size needs exactly two positive numbers, so "1024", "0x768", "1024x768x2" and "-5x7" all
    // fail. The step is bounded on both sides: 0 and 5 are refused. An option that needs a value
    // reports a missing one, but a plain switch given a value, such as --headless=1, counts as
    // unknown.
    const Case cases[] = {
        {{"--window"}, "unknown option \"--window\""},
        {{"extra"}, "unknown option"},
        {{"--size"}, "--size needs a value"},
        {{"--size", "1024"}, "bad value for --size"},
        {{"--size", "0x768"}, "bad value for --size"},
        {{"--size", "1024x768x2"}, "bad value for --size"},
        {{"--size", "-5x7"}, "bad value for --size"},
        {{"--headless", "--frames", "-1"}, "bad value for --frames"},
        {{"--headless", "--frames", "ten"}, "bad value for --frames"},
        {{"--headless", "--frames", "1", "--dt", "0"}, "bad value for --dt"},
        {{"--headless", "--frames", "1", "--dt", "5"}, "bad value for --dt"},
        {{"--script", "s.txt"}, "need --headless"},
        {{"--headless"}, "--headless needs --script FILE or --frames N"},
        {{"--headless", "--frames", "1", "--fullscreen"}, "cannot go with --headless"},
        {{"--headless=1", "--frames", "1"}, "unknown option"},
        {{"--assets="}, "bad value for --assets"},
        {{"--hints=no"}, "bad value for --hints"},
        {{"--hints"}, "--hints needs a value"},
        {{"--redraw=some"}, "bad value for --redraw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inError);
        // Fresh objects for every case keep a field or message of one case from leaking into the
        // next.
        HostOptions options;
        std::string error;
        EXPECT_EQ(parseArgs(c.args, options, error), HostOptions::Result::Error);
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    }
}

TEST(HostOptions, HelpWinsOverEverythingElse)
{
    HostOptions options;
    std::string error;
    // The unknown option after --help would be an error by itself; help is still the result.
    EXPECT_EQ(parseArgs({"--size", "9x9", "--help", "--bogus"}, options, error), HostOptions::Result::Help);
    EXPECT_NE(std::string(HostOptions::usage()).find("--headless"), std::string::npos);
}

} // namespace
} // namespace hosts
