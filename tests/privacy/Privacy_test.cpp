// What the program does to the outside world over a full headless road, watched with strace:
// it opens no network socket and writes only the store and the photos. The GL driver's own
// shader cache (under XDG_CACHE_HOME, pointed into the scratch folder) and GPU device nodes are
// the driver's, not the program's; local sockets (AF_UNIX, AF_NETLINK) would be a driver's too.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kStrace = "/usr/bin/strace";
constexpr const char* kSyscalls =
    "socket,socketpair,connect,openat,open,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,truncate,"
    "link,linkat,symlink,symlinkat";
constexpr const char* kNetworkFamilies[] = {"AF_INET", "AF_INET6", "AF_PACKET"};

struct Scratch {
    fs::path root, data, storage, cache, cwd;
};

bool under(const std::string& path, const fs::path& folder)
{
    const std::string prefix = folder.string() + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

std::string baseName(const std::string& path)
{
    return fs::path(path).filename().string();
}

// The store's database and its companions; a photo and the temporary files it is written through.
bool isStoreOrPhoto(const std::string& name)
{
    static const std::regex kAllowed(
        R"((UserDefault\.sqlite(-wal|-shm|-journal)?)|(\.?(album-)?-?[0-9]+\.jpg(\.part)?))");
    return std::regex_match(name, kAllowed);
}

// Every path a traced call writes to, made absolute with the directory strace printed for it.
std::vector<std::string> writtenPaths(const std::string& line, const fs::path& cwd)
{
    static const std::regex kCall(R"(^\d+\s+(\w+)\((.*)$)");
    static const std::regex kPathArg(R"re((?:(AT_FDCWD|\d+)(?:<([^>]*)>)?,\s*)?"([^"]*)")re");
    std::smatch call;
    if (!std::regex_search(line, call, kCall)) {
        return {};
    }
    const std::string name = call[1];
    const std::string args = call[2];
    if (name == "open" || name == "openat") {
        static const std::regex kWriteFlags(R"(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND)");
        if (!std::regex_search(args, kWriteFlags)) {
            return {};
        }
    } else if (name.find("socket") == 0 || name == "connect") {
        return {};
    }
    std::vector<std::string> paths;
    for (auto it = std::sregex_iterator(args.begin(), args.end(), kPathArg); it != std::sregex_iterator(); ++it) {
        std::string path = (*it)[3];
        if (path.empty() || path[0] != '/') {
            fs::path base = (*it)[2].matched ? fs::path((*it)[2].str()) : cwd;
            path = (base / path).lexically_normal().string();
        }
        paths.push_back(path);
    }
    return paths;
}

class Privacy : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (access(kStrace, X_OK) != 0) {
            GTEST_SKIP() << "strace is not installed";
        }
        if (std::system((std::string(kStrace) + " -f -qq -o /dev/null true >/dev/null 2>&1").c_str()) != 0) {
            GTEST_SKIP() << "strace may not trace here (ptrace refused)";
        }
        m_dir.root = fs::temp_directory_path() / ("mellivo-privacy-" + std::to_string(getpid()));
        m_dir.data = m_dir.root / "data";
        m_dir.storage = m_dir.root / "storage";
        m_dir.cache = m_dir.root / "driver-cache";
        m_dir.cwd = m_dir.root / "cwd";
        for (const fs::path& dir : {m_dir.data, m_dir.storage, m_dir.cache, m_dir.cwd}) {
            fs::create_directories(dir);
        }
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_dir.root, ec);
    }
    Scratch m_dir;
};

TEST_F(Privacy, AFullRoadOpensNoNetworkSocketAndWritesOnlyTheStoreAndThePhotos)
{
    const fs::path trace = m_dir.root / "trace.txt";
    // The leak checker cannot run under ptrace; leaks are the soak's business.
    const std::string command =
        "cd '" + m_dir.cwd.string() + "' && XDG_CACHE_HOME='" + m_dir.cache.string() + "' HOME='" + m_dir.cwd.string() +
        "' ASAN_OPTIONS=detect_leaks=0 " + kStrace + " -f -qq -y -e trace=" + kSyscalls + " -o '" + trace.string() +
        "' '" MELLIVO_BINARY_DIR "/mellivo' --headless --assets '" + MELLIVO_ASSET_DIR "' --data-dir '" +
        m_dir.data.string() + "' --storage-dir '" + m_dir.storage.string() +
        "' --script '" MELLIVO_SOURCE_DIR "/tests/privacy/data/road.txt' >'" + (m_dir.root / "run.log").string() +
        "' 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the road did not run through; see " << (m_dir.root / "run.log") << " (status " << status << ")";

    std::ifstream in(trace);
    int storeWrites = 0;
    int photoWrites = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find("socket(") != std::string::npos || line.find("connect(") != std::string::npos) {
            for (const char* family : kNetworkFamilies) {
                EXPECT_EQ(line.find(std::string(family) + ","), std::string::npos) << "a network socket: " << line;
            }
        }
        for (const std::string& path : writtenPaths(line, m_dir.cwd)) {
            if (under(path, m_dir.cache) || under(path, "/dev/dri") || path == "/dev/null") {
                continue;
            }
            const bool inData = under(path, m_dir.data);
            const bool inStorage = under(path, m_dir.storage) || path == (m_dir.storage / "Mellivo").string();
            const std::string name = baseName(path);
            EXPECT_TRUE((inData || inStorage) && (isStoreOrPhoto(name) || name == "Mellivo"))
                << "a write outside the store and the photos: " << line;
            storeWrites += inData && name.find("UserDefault") == 0;
            photoWrites += inStorage && name.find(".jpg") != std::string::npos;
        }
    }
    // The road did write what it should, so the checks above saw real traffic.
    EXPECT_GT(storeWrites, 0);
    EXPECT_GT(photoWrites, 0);
    EXPECT_FALSE(fs::is_empty(m_dir.storage / "Mellivo"));
}

} // namespace
