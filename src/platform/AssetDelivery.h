// The delivered-asset store: large art, music and word packs loaded by path from a folder, asynchronously.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Resources.h"

namespace engine {

enum class AssetKind { Bytes, Sprite, Atlas, Audio };

struct DeliveredAsset {
    std::string path;  // the key it was asked by: "Assets/Mosaics/0007.png"
    std::string file;  // where it was read from
    AssetKind kind = AssetKind::Bytes;
    std::string bytes;
    std::shared_ptr<const Sprite> sprite;      // for a picture
    std::shared_ptr<const SpriteAtlas> atlas;  // for an atlas
};

// One request for an asset. It is valid from loadAsync until it is released, or until a failed load
// has been reported; a default handle is never valid.
class AssetHandle {
  public:
    AssetHandle() = default;
    explicit AssetHandle(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    bool valid() const;
    bool isDone() const;
    // The loaded asset; null while loading and once released.
    std::shared_ptr<const DeliveredAsset> asset() const;
    bool operator==(const AssetHandle&) const = default;

  private:
    uint64_t id_ = 0;
};

struct AssetLoadResult {
    AssetHandle handle;
    std::shared_ptr<const DeliveredAsset> asset;  // null on failure
    std::string error;
    bool ok() const { return asset != nullptr; }
};

// Main thread only. Files are read on a loader thread of their own, so a long board build on the
// game's worker never holds up a picture.
//
// A path names a file under the root folder, with or without its ending: "Assets/Skins/Atlases/Theme3"
// finds "Theme3.atlas.json" (an atlas), "Theme3.png" (a picture), "Theme3.ogg"/".wav" (music) or
// "Theme3.bytes"; the exact name is tried first. A picture asked for as "0007.png" is also found as the
// JPEG "0007.jpg" when no PNG of that name exists.
class AssetDelivery {
  public:
    using Done = std::function<void(const AssetLoadResult&)>;

    static void setRoot(std::string folder);
    static std::string root();

    // Starts loading; `done` runs on the main thread in a later frame, never inside this call. Once
    // the handle is released first, `done` is never called.
    static AssetHandle loadAsync(const std::string& path, Done done);
    // Drops the handle's hold on its asset; false when it was not valid.
    static bool release(const AssetHandle& handle);
    // Bytes still to download before the asset can load: 0 when it is on the device, nothing when
    // the path names no asset at all.
    static std::optional<int64_t> downloadSize(const std::string& path);

    // Marks an asset as not yet on the device (as delivered content is before its first download); its
    // first successful load clears the mark.
    static void markRemote(const std::string& path, int64_t bytes);
    // Handles not yet released.
    static size_t liveHandles();
    // Loaded handles holding this path.
    static int references(const std::string& path);
    // Blocks until the loader thread has read everything asked so far (tests).
    static void waitForReads();
    // Runs on the loader thread before each read, with the path asked for; tests slow the reads with it
    // to stand for a loaded machine. Empty runs nothing.
    static void setReadHook(std::function<void(const std::string& path)> hook);
    // Forgets every handle and mark; completions still on their way are dropped.
    static void reset();
};

}  // namespace engine
