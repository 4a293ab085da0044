#include "RoadTest.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {
namespace {

// A road that ran through ends its process with one of these; anything else (0 included) means
// the process ended on its own before the road was over.
constexpr int kRoadPassed = 10;
constexpr int kRoadFailed = 11;

} // namespace

void RoadTest::SetUp()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_folder = std::filesystem::path(MELLIVO_BINARY_DIR) / "test-out" / "e2e" /
               (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
}

void RoadTest::TearDown()
{
    // The folder stays when something failed, for the shots and the store.
    if (!HasFailure()) {
        std::error_code ec;
        std::filesystem::remove_all(m_folder / "data", ec);
        std::filesystem::remove_all(m_folder / "storage", ec);
    }
}

void RoadTest::play(const std::function<void(GameDriver&)>& road, long seed)
{
    ++m_runs;
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    ASSERT_GE(child, 0) << "cannot fork";
    if (child == 0) {
        bool failed = false;
        {
            GameDriver game(m_folder);
            if (!game.launch(seed)) {
                ADD_FAILURE() << "no headless surface";
            } else {
                road(game);
            }
            failed = HasFailure();
            game.shot(m_folder / ("run" + std::to_string(m_runs) + ".png"));
            if (failed) {
                std::printf("The road stopped on %s; the last lines of the log:\n%s", game.screen().c_str(),
                            game.logTail().c_str());
            }
        }
        std::fflush(stdout);
        std::fflush(stderr);
        // The singletons die with the process, as they do on a phone; no exit handlers run.
        _exit(failed ? kRoadFailed : kRoadPassed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "run " << m_runs << " of the game died (signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    EXPECT_NE(WEXITSTATUS(status), kRoadFailed) << "run " << m_runs << " of the game failed; see above";
    EXPECT_TRUE(WEXITSTATUS(status) == kRoadPassed || WEXITSTATUS(status) == kRoadFailed)
        << "run " << m_runs << " of the game ended by itself (exit code " << WEXITSTATUS(status)
        << ") before the road was over";
}

} // namespace e2e
