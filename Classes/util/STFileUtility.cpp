/*
 * Asks the host for the storage path, makes a folder and writes files into it. A write goes
 * through a hidden partial file: the folder is opened once, the partial is created, filled, synced
 * and closed, and only then renamed to its final name. A failure after the partial was created
 * unlinks it, so the final name changes in the last step or not at all.
 */
#include "Classes/util/STFileUtility.h"

#include "Classes/util/DeviceServices.h"
#include "Classes/util/HostServices.h"
#include "engine/base/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isPlainName(const std::string& name)
{
    // A slash would let the name reach another folder, and a NUL would cut it short at c_str(),
    // giving a file of another name.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool writeAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    // write() may take fewer bytes than offered: if 4096 of 10000 go out, the next call starts at
    // 4096 with 5904 left.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            // A signal came before a byte was written; the same piece is tried again.
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A new file under the directory that is surely ours: never an existing name, never a link.
int createExclusive(int directory, const std::string& name)
{
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(directory, name.c_str(), kFlags, 0666);
    if (fd < 0 && errno == EEXIST) {
        // Left by an interrupted save: unlinking removes a link itself, not what it points to.
        ::unlinkat(directory, name.c_str(), 0);
        // One retry only: if the name is taken again by now, the caller gets the failure.
        fd = ::openat(directory, name.c_str(), kFlags, 0666);
    }
    return fd;
}

} // namespace

std::string STFileUtility::getStoragePath()
{
    return HostServices::device()->storagePath();
}

bool STFileUtility::createDirectory(const std::string& path)
{
    // Never world-writable, and the process's mask is left alone: other threads create files too.
    int result = ::mkdir(path.c_str(), 0755);
    // Kept at once, since lstat() below may change errno before it is reported.
    int error = errno;
    if (result == 0) {
        return true;
    }
    struct stat info {};
    // lstat() describes a link itself, so even a link to a folder fails the S_ISDIR test.
    if (error == EEXIST && ::lstat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            return true;
        }
        engine::log("STFileUtility::createDirectory: %s is there but is not a folder%s", path.c_str(),
                    S_ISLNK(info.st_mode) ? " (a link, not followed)" : "");
        return false;
    }
    engine::log("STFileUtility::createDirectory: cannot create %s: %s", path.c_str(), std::strerror(error));
    return false;
}

bool STFileUtility::writeFileInDirectory(const std::string& directory, const std::string& name,
                                         const std::vector<uint8_t>& bytes)
{
    if (!isPlainName(name)) {
        engine::log("STFileUtility::writeFileInDirectory: refused the name \"%s\"", name.c_str());
        return false;
    }
    // The steps below work relative to this descriptor, so they stay in one folder even if its
    // path is renamed meanwhile.
    int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        engine::log("STFileUtility::writeFileInDirectory: cannot open the folder %s: %s", directory.c_str(),
                    std::strerror(errno));
        return false;
    }
    const std::string partial = "." + name + ".part";
    int fd = createExclusive(folder, partial);
    if (fd < 0) {
        engine::log("STFileUtility::writeFileInDirectory: cannot create %s/%s: %s", directory.c_str(), name.c_str(),
                    std::strerror(errno));
        ::close(folder);
        return false;
    }
    // Synced before the rename, or a power cut could leave the final name on a file whose bytes
    // never reached storage.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    // close() can still report a delayed write error; an earlier error is kept in preference to
    // it.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    // Renaming onto a link replaces the link; it never writes through it.
    if (ok && ::renameat(folder, partial.c_str(), folder, name.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        engine::log("STFileUtility::writeFileInDirectory: cannot write %s/%s: %s", directory.c_str(), name.c_str(),
                    std::strerror(error));
        ::unlinkat(folder, partial.c_str(), 0);
    }
    ::close(folder);
    return ok;
}
