// The fixture of the end-to-end roads. Each run of the game is a process of its own, as on a
// phone: a road runs in a forked child with fresh singletons, and a second run with the same
// folder is a restart of the program that finds what the first one stored.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "GameDriver.h"

namespace e2e {

class RoadTest : public ::testing::Test {
protected:
    static constexpr long kSeed = 20261222;

    void SetUp() override;
    void TearDown() override;

    // Launches the game in a child process with the test's folder and plays the road there;
    // its failures show in the output and fail this test. The road's last screen is shot into
    // the folder as "<run>.png".
    void play(const std::function<void(GameDriver&)>& road, long seed = kSeed);

    std::filesystem::path m_folder;

private:
    int m_runs = 0;
};

} // namespace e2e
