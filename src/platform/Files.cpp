// The app's persistent data folder.
#include "platform/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/FileUtil.h"
#include "platform/Log.h"

namespace engine {
namespace {

// Keeps named files under one root folder and replaces them without exposing a half-written
// target. write fills a temporary file beside the target, syncs it, links the old file under a
// second name if asked, renames the new one into place and syncs the folder. The root and the test
// hooks are process-wide statics; until setRoot is called, the root lies under the system's
// temporary directory.
std::string& rootRef() {
    static std::string r = (std::filesystem::temp_directory_path() / "vantoril-data").string();
    return r;
}

std::function<bool(const std::string&)>& hookRef() {
    static std::function<bool(const std::string&)> h;
    return h;
}

struct ReplaceHook {
    std::function<bool(int)> fn;
    int count = 0;
};
ReplaceHook& replaceHookRef() {
    static ReplaceHook h;
    return h;
}
// Without a hook nothing is counted and the replace goes ahead. With one, a first write that keeps
// a previous file asks twice: 1 for the previous name, 2 for the target.
bool replaceAllowed() {
    ReplaceHook& h = replaceHookRef();
    return !h.fn || h.fn(++h.count);
}

// Keeps the file about to be replaced as `previous`, through a second name for the same data, so the
// file itself never goes missing. Best effort: a save goes on without it.
void keepPrevious(const std::string& target, const std::string& previous) {
    // A leftover temp would make link fail, so it is removed first. Once linked, both names share
    // the old data, and the later rename over target leaves it reachable through previous.
    const std::string temp = previous + ".tmp";
    ::unlink(temp.c_str());
    if (::link(target.c_str(), temp.c_str()) != 0) return;
    if (!replaceAllowed() || ::rename(temp.c_str(), previous.c_str()) != 0) {
        ::unlink(temp.c_str());
        Log::error("Cannot keep the previous " + target);
    }
}

// write may take fewer bytes than asked: of 100, a result of 60 moves done to 60 and the next call
// sends the other 40.
bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A rename changes the directory, which needs its own sync to survive a power loss. Failure is
// ignored, as the new file is already in place.
void syncDirectory(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void DataFolder::setRoot(std::string root) {
    rootRef() = std::move(root);
}
const std::string& DataFolder::root() {
    return rootRef();
}

// Leading slashes must go, because joining an absolute path would discard the root: "/prefsV2.dat"
// becomes "prefsV2.dat" under it.
std::string DataFolder::pathOf(std::string_view name) {
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    return (std::filesystem::path(rootRef()) / std::string(name)).string();
}

bool DataFolder::exists(std::string_view name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(pathOf(name), ec);
}

std::optional<std::string> DataFolder::read(std::string_view name) {
    return readWholeFile(pathOf(name));
}

// symlink_status does not follow links, so a link whose target is missing still counts.
bool DataFolder::present(std::string_view name) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(pathOf(name), ec));
}

std::vector<std::string> DataFolder::list() {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list; an error midway keeps the names found so
    // far.
    for (std::filesystem::directory_iterator it(rootRef(), ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

bool DataFolder::write(std::string_view name, std::string_view bytes, std::string_view previous) {
    const std::filesystem::path target = pathOf(name);
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    const std::string temp = target.string() + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::error("Cannot write " + target.string());
        return false;
    }
    // The bytes must reach the disk before the rename, or a crash could leave the target name on
    // incomplete data.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write.
    ok = (::close(fd) == 0) && ok;
    if (ok && hookRef()) ok = hookRef()(temp);
    if (!ok) {
        ::unlink(temp.c_str());
        Log::error("Cannot write " + target.string());
        return false;
    }
    if (!previous.empty() && exists(name)) keepPrevious(target.string(), pathOf(previous));
    if (!replaceAllowed() || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        Log::error("Cannot replace " + target.string());
        return false;
    }
    syncDirectory(target.parent_path());
    return true;
}

bool DataFolder::remove(std::string_view name) {
    std::error_code ec;
    return std::filesystem::remove(pathOf(name), ec);
}

bool DataFolder::removeAll(std::string_view name) {
    std::error_code ec;
    return std::filesystem::remove_all(pathOf(name), ec) > 0;
}

bool DataFolder::rename(std::string_view from, std::string_view to) {
    std::error_code ec;
    std::filesystem::rename(pathOf(from), pathOf(to), ec);
    return !ec;
}

void DataFolder::setReplaceHook(std::function<bool(int)> hook) {
    replaceHookRef() = ReplaceHook{std::move(hook), 0};
}

void DataFolder::setBeforeRenameHook(std::function<bool(const std::string&)> hook) {
    hookRef() = std::move(hook);
}

}  // namespace engine
