// The delivered-asset store: handles, the loader thread, and how a path becomes a picture, atlas or bytes.
#include "platform/AssetDelivery.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/FileUtil.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Worker.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

// Turns an asset path into shared, loaded data while the main thread carries on. A request gets an
// entry under a fresh id, a loader job resolves, reads and parses the file into a result held for
// that request alone, and finish() looks the id up again, stores the asset and calls the
// requester. Handles, weak links to loaded assets and remote marks share one State, which the job
// never touches. Releasing a handle cancels no read; the outcome is dropped once its id is
// missing.
struct HandleState {
    std::string path;
    bool done = false;
    std::shared_ptr<const DeliveredAsset> asset;
    AssetDelivery::Done onDone;
};

struct State {
    std::string root;
    // Starts at 1 because id 0 marks a default handle. It survives reset(), so a late completion
    // from before finds no entry instead of hitting a newer request with the same id.
    uint64_t nextId = 1;
    std::unordered_map<uint64_t, HandleState> handles;
    // Assets still held by someone, so that a second request for a path shares the first one's data.
    std::unordered_map<std::string, std::weak_ptr<const DeliveredAsset>> loaded;
    std::unordered_map<std::string, int64_t> remote;
    std::function<void(const std::string&)> readHook;
    Worker loader;
};

State& state() {
    static State s;
    return s;
}

bool endsWith(const std::string& s, std::string_view end) {
    // The size test comes first, as the unsigned subtraction would wrap for a string shorter than
    // the ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::optional<fs::path> resolve(const std::string& root, const std::string& path) {
    // With an empty root the joined path would be looked up relative to the working directory.
    if (root.empty() || !isContainedName(path)) return std::nullopt;
    std::error_code ec;
    // The order decides between files of one name: "Theme3" gives the atlas when both
    // Theme3.atlas.json and Theme3.png exist. A file system error counts as no match, since the
    // error code overload does not throw.
    for (const char* ext : {"", ".atlas.json", ".png", ".ogg", ".wav", ".bytes"}) {
        const fs::path candidate = fs::path(root) / (path + ext);
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    // Photographic pictures ship as JPEG to keep downloads small; they are still asked for by ".png" key.
    if (endsWith(path, ".png")) {
        const fs::path jpeg = fs::path(root) / (path.substr(0, path.size() - 4) + ".jpg");
        if (fs::is_regular_file(jpeg, ec)) return jpeg;
    }
    return std::nullopt;
}

struct ReadResult {
    std::shared_ptr<const DeliveredAsset> asset;
    std::string error;
};

// Runs on the loader thread: touches nothing shared.
ReadResult readAsset(const std::string& root, const std::string& path) {
    const auto file = resolve(root, path);
    if (!file) return {nullptr, "Delivered asset not found: " + path};
    std::ifstream in(*file, std::ios::binary);
    if (!in) return {nullptr, "Delivered asset cannot be read: " + path};
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return {nullptr, "Delivered asset cannot be read: " + path};

    auto asset = std::make_shared<DeliveredAsset>();
    asset->path = path;
    asset->file = file->string();
    asset->bytes = ss.str();
    // The kind follows the file found, not the path asked for: "Theme3" may turn out an atlas, and
    // a ".png" key answered by a JPEG must be measured as one. Other endings stay Bytes.
    const std::string name = file->string();
    if (endsWith(name, ".atlas.json")) {
        std::string error;
        asset->kind = AssetKind::Atlas;
        asset->atlas = SpriteAtlas::parse(path, asset->bytes, file->parent_path().string(), &error);
        if (!asset->atlas) return {nullptr, "Delivered atlas " + path + " is damaged: " + error};
    } else if (endsWith(name, ".png") || endsWith(name, ".jpg")) {
        const bool png = endsWith(name, ".png");
        const auto size = png ? pngSize(asset->bytes) : jpegSize(asset->bytes);
        if (!size)
            return {nullptr, std::string("Delivered picture is not a ") + (png ? "PNG: " : "JPEG: ") + path};
        asset->kind = AssetKind::Sprite;
        asset->sprite = std::make_shared<const Sprite>(
            pictureSprite(fs::path(path).stem().string(), asset->file, size->first, size->second));
    } else if (endsWith(name, ".ogg") || endsWith(name, ".wav")) {
        asset->kind = AssetKind::Audio;
    }
    return {asset, ""};
}

// Main thread: hands the outcome to the requester unless the handle was released meanwhile.
void finish(uint64_t id, std::shared_ptr<const DeliveredAsset> asset, const std::string& error) {
    State& s = state();
    const auto it = s.handles.find(id);
    if (it == s.handles.end()) return;
    // Taken out before the entry can be erased. The callback may itself load or release and so
    // change the map, which is why the iterator is not used after calling it.
    AssetDelivery::Done done = std::move(it->second.onDone);
    if (!asset) {
        // A failed request holds nothing; its handle ends with the report.
        s.handles.erase(it);
        Log::error(error);
        if (done) done({AssetHandle(id), nullptr, error});
        return;
    }
    // Two requests made before either finishes both read the file. The second to arrive finds the
    // first one's asset alive and drops its own copy; an expired link is replaced.
    auto& shared = s.loaded[it->second.path];
    if (auto existing = shared.lock())
        asset = existing;
    else
        shared = asset;
    s.remote.erase(it->second.path);
    // Set before the callback runs, so isDone() and asset() already answer from inside it.
    it->second.done = true;
    it->second.asset = asset;
    if (done) done({AssetHandle(id), asset, ""});
}

}  // namespace

bool AssetHandle::valid() const {
    return id_ != 0 && state().handles.count(id_) != 0;
}

bool AssetHandle::isDone() const {
    const auto it = state().handles.find(id_);
    return it != state().handles.end() && it->second.done;
}

std::shared_ptr<const DeliveredAsset> AssetHandle::asset() const {
    const auto it = state().handles.find(id_);
    return it == state().handles.end() ? nullptr : it->second.asset;
}

void AssetDelivery::setRoot(std::string folder) {
    state().root = std::move(folder);
}
std::string AssetDelivery::root() {
    return state().root;
}

AssetHandle AssetDelivery::loadAsync(const std::string& path, Done done) {
    State& s = state();
    const uint64_t id = s.nextId++;
    s.handles[id] = {path, false, nullptr, std::move(done)};

    if (!isContainedName(path)) {
        // Even a refusal is posted, which keeps the callback from running inside loadAsync.
        MainThread::post([id, path] { finish(id, nullptr, "Delivered asset path refused: " + path); });
        return AssetHandle(id);
    }
    if (const auto it = s.loaded.find(path); it != s.loaded.end())
        if (auto asset = it->second.lock()) {
            // The capture owns the asset, so it outlives a release by its other holders before
            // finish() runs.
            MainThread::post([id, asset] { finish(id, asset, ""); });
            return AssetHandle(id);
        }
    auto result = std::make_shared<ReadResult>();
    // Root and hook are copied at the time of the request; a later setRoot affects only later
    // requests.
    s.loader.run(
        [root = s.root, path, result, hook = s.readHook] {
            if (hook) hook(path);
            *result = readAsset(root, path);
        },
        [id, result](const JobResult& job) {
            // The result may be unfilled when the job failed, so only the job's own error is used.
            if (!job.ok) return finish(id, nullptr, "Delivered asset failed to load: " + job.error);
            finish(id, result->asset, result->error);
        });
    return AssetHandle(id);
}

bool AssetDelivery::release(const AssetHandle& handle) {
    // The store keeps only weak links, so the asset is freed once the last handle or outside
    // holder lets go.
    return state().handles.erase(handle.id()) != 0;
}

std::optional<int64_t> AssetDelivery::downloadSize(const std::string& path) {
    State& s = state();
    // A mark wins over a file on disk: after markRemote(path, 500) the answer is 500 until a load
    // succeeds, then 0.
    if (const auto it = s.remote.find(path); it != s.remote.end()) return it->second;
    if (resolve(s.root, path)) return 0;
    Log::error("Delivered asset not found: " + path);
    return std::nullopt;
}

void AssetDelivery::markRemote(const std::string& path, int64_t bytes) {
    state().remote[path] = bytes;
}

size_t AssetDelivery::liveHandles() {
    return state().handles.size();
}

int AssetDelivery::references(const std::string& path) {
    int n = 0;
    for (const auto& [id, h] : state().handles)
        if (h.path == path && h.asset) ++n;
    return n;
}

void AssetDelivery::waitForReads() {
    state().loader.waitIdle();
}

void AssetDelivery::setReadHook(std::function<void(const std::string& path)> hook) {
    state().readHook = std::move(hook);
}

void AssetDelivery::reset() {
    // Root, read hook and id counter are kept.
    State& s = state();
    s.handles.clear();
    s.loaded.clear();
    s.remote.clear();
}

}  // namespace engine
