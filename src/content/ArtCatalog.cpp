// Listing the built art from the build tree and comparing it with what the game asks for.
#include "content/ArtCatalog.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/FileUtil.h"
#include "platform/Resources.h"

namespace {
namespace fs = std::filesystem;

// The length test comes first because the subtraction that finds the tail would wrap around for a
// string shorter than the suffix.
bool endsWith(const std::string& s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The string must be at least `n` long, or the unsigned subtraction wraps and the whole string
// comes back. Callers check the suffix first and pass its length: 4 for ".png" or ".wav", 11 for
// ".atlas.json".
std::string dropEnd(const std::string& s, size_t n) {
    return s.substr(0, s.size() - n);
}

// Reads from the highest byte down, so the bytes 44 AC give 0xAC44, which is 44100. Nothing is
// bounds-checked here: the caller must know that `at + bytes` lies within the data.
uint32_t little(std::string_view b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Why a file is not a sound the mixer can play as PCM WAV; empty when it is one.
std::string wavProblem(std::string_view b) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return "not a RIFF WAVE file";
    bool format = false;
    // Each turn needs a whole 8-byte chunk header, so one to seven stray bytes at the end finish
    // the walk instead of being read.
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string_view id = b.substr(at, 4);
        const uint32_t size = little(b, at + 4, 4);
        // The loop condition guarantees that the subtraction cannot go below zero. Comparing with
        // what remains, rather than adding `size` to `at`, keeps a huge declared size from
        // overflowing.
        if (size > b.size() - at - 8) return "chunk " + std::string(id) + " runs past the end";
        if (id == "fmt ") {
            // The fields below reach up to `at + 24`, which is exactly the 8-byte header plus
            // these 16 bytes.
            if (size < 16) return "short format chunk";
            const uint32_t codec = little(b, at + 8, 2), channels = little(b, at + 10, 2);
            const uint32_t rate = little(b, at + 12, 4), bits = little(b, at + 22, 2);
            if (codec != 1 || channels < 1 || rate < 8000 || (bits != 8 && bits != 16))
                return "not 8/16-bit PCM";
            format = true;
        } else if (id == "data") {
            // The samples mean nothing before their format is known, so the order of the two
            // chunks matters. The first data chunk settles the answer and later chunks are not
            // looked at.
            if (!format) return "data before the format chunk";
            if (size == 0) return "no samples";
            return "";
        }
        // RIFF pads odd chunks to an even length without counting the pad byte in the size: a
        // 5-byte chunk advances by 8 + 5 + 1 = 14. Unknown chunks are skipped this way too.
        at += 8 + size + (size & 1);
    }
    return "no data chunk";
}

// Why a file is not an Ogg Vorbis stream the mixer can play; empty when it is one.
std::string oggProblem(std::string_view b) {
    // Only the start of the stream is examined, and nothing is decoded.
    if (b.size() < 64 || b.substr(0, 4) != "OggS") return "not an Ogg stream";
    // The first page carries the Vorbis identification header.
    if (b.find("\x01vorbis") == std::string_view::npos || b.find("\x01vorbis") > 64)
        return "not Vorbis audio";
    return "";
}

// Sprite names of a usable atlas; nothing (with the reason in `problem`) when the description, its
// texture or one of its rectangles is unusable.
// `texture` is set whenever the description names one.
std::optional<std::vector<std::string>> readAtlas(const std::string& name, const fs::path& file,
                                                  std::string* texturePath, std::string* problem) {
    const auto json = engine::readWholeFile(file);
    // The comma expression stores the reason first and then returns nullopt. The failures below
    // use the same form.
    if (!json) return *problem = "cannot be read", std::nullopt;
    std::string error;
    const auto atlas = engine::SpriteAtlas::parse(name, *json, file.parent_path().string(), &error);
    if (!atlas) return *problem = error, std::nullopt;
    *texturePath = atlas->texture();
    const auto texture = engine::readWholeFile(atlas->texture());
    if (!texture) return *problem = "texture " + atlas->texture() + " is missing", std::nullopt;
    const auto size = engine::pngSize(*texture);
    if (!size) return *problem = "texture " + atlas->texture() + " is not a PNG", std::nullopt;
    std::vector<std::string> names = atlas->spriteNames();
    for (const auto& n : names) {
        const auto s = atlas->sprite(n);
        // A rectangle may touch the right or bottom edge: x 96 with width 32 fits a texture 128
        // wide, while x 97 does not.
        if (s->rect.x + s->rect.width > size->first || s->rect.y + s->rect.height > size->second)
            return *problem = "sprite " + n + " lies outside its texture", std::nullopt;
    }
    return names;
}

// Lists the files under `top`, named by their path relative to `base`, leaving out the folder `skip`.
void scanTree(const fs::path& base, const fs::path& top, bool delivered, const fs::path& skip,
              ArtCatalog& out) {
    // The error-code overloads report failures here instead of throwing, so a folder that is
    // absent simply adds nothing to the catalog.
    std::error_code ec;
    if (!fs::is_directory(top, ec)) return;
    std::set<std::string> textures;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_directory(ec)) {
            // `equivalent` compares the folders themselves, so a differently spelled path to the
            // same folder still matches. Recursion has to be switched off before the loop's
            // increment, which would otherwise descend into it.
            if (!skip.empty() && fs::equivalent(it->path(), skip, ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the order of the problem lines repeatable.
    std::sort(files.begin(), files.end());
    // Atlases first, so that their textures are not listed as pictures or sprites of their own.
    for (const auto& file : files) {
        // The generic form uses forward slashes on each platform, as the game's names do.
        const std::string rel = file.lexically_relative(base).generic_string();
        if (!endsWith(rel, ".atlas.json")) continue;
        const std::string name = dropEnd(rel, 11);
        std::string texture, problem;
        if (auto names = readAtlas(name, file, &texture, &problem))
            out.atlases[name] = std::move(*names);
        else
            out.problems.push_back("atlas " + name + ": " + problem);
        // This runs for a rejected atlas as well, as long as its description named a texture.
        // Otherwise the texture of a damaged atlas would turn up as a sprite or picture in the
        // second pass. The path takes the same relative form as `rel` so that the lookup there
        // matches.
        if (!texture.empty()) textures.insert(fs::path(texture).lexically_relative(base).generic_string());
    }
    for (const auto& file : files) {
        const std::string rel = file.lexically_relative(base).generic_string();
        if (textures.count(rel) || endsWith(rel, ".atlas.json")) continue;
        const bool png = endsWith(rel, ".png"), jpeg = endsWith(rel, ".jpg");
        if (png || jpeg) {
            const auto bytes = engine::readWholeFile(file);
            // An unreadable file stops at the first operand, so `bytes` is dereferenced only when
            // it holds something.
            const bool ok = bytes && (png ? engine::pngSize(*bytes) : engine::jpegSize(*bytes)).has_value();
            if (!ok) {
                out.problems.push_back("picture " + rel + ": not a readable " + (png ? "PNG" : "JPEG"));
            } else if (delivered) {
                // A PNG and a JPEG of the same base name fall together into one key here.
                out.pictures.insert(dropEnd(rel, 4) + ".png");
            } else if (png) {
                out.sprites.insert(dropEnd(rel, 4));
            } else {
                out.problems.push_back("picture " + rel + ": built-in sprites are PNG");
            }
        } else if (endsWith(rel, ".wav") || endsWith(rel, ".ogg")) {
            const auto bytes = engine::readWholeFile(file);
            // An empty result means the sound is usable; an unreadable file never reaches the
            // format checks.
            const std::string problem = !bytes                  ? "cannot be read"
                                        : endsWith(rel, ".wav") ? wavProblem(*bytes)
                                                                : oggProblem(*bytes);
            if (problem.empty())
                out.sounds.insert(dropEnd(rel, 4));
            else
                out.problems.push_back("sound " + rel + ": " + problem);
        }
    }
}

}  // namespace

ArtCatalog ArtCatalog::scan(const std::string& resourceRoot, const std::string& deliveredRoot) {
    ArtCatalog out;
    scanTree(resourceRoot, resourceRoot, false, {}, out);
    // Names stay relative to the delivered root although only its "Assets" folder is walked, so
    // they keep the "Assets/" prefix. An empty delivered root limits the catalog to built-in
    // resources.
    if (!deliveredRoot.empty())
        scanTree(deliveredRoot, fs::path(deliveredRoot) / "Assets", true, resourceRoot, out);
    return out;
}

// Lines come out in the order of `entries`.
std::vector<std::string> missingArt(const std::vector<ArtEntry>& entries, const ArtCatalog& catalog) {
    std::vector<std::string> missing;
    for (const auto& e : entries) {
        switch (e.kind) {
            case ArtKind::Atlas: {
                const auto it = catalog.atlases.find(e.key);
                if (it == catalog.atlases.end()) {
                    // An absent atlas gives this single line, not a further one for each of its
                    // sprites.
                    missing.push_back("missing atlas " + e.key);
                    break;
                }
                // The catalog keeps sprite names as a list in description order, so a set is built
                // once per atlas for the lookups.
                const std::set<std::string> have(it->second.begin(), it->second.end());
                for (const auto& s : e.sprites)
                    if (!have.count(s.name))
                        missing.push_back("missing sprite " + s.name + " in atlas " + e.key);
                break;
            }
            case ArtKind::Sprite:
                if (!catalog.sprites.count(e.key)) missing.push_back("missing sprite " + e.key);
                break;
            case ArtKind::Picture:
                // Picture keys keep their ".png" ending, unlike sprite and sound keys, which carry
                // no extension.
                if (!catalog.pictures.count(e.key)) missing.push_back("missing picture " + e.key);
                break;
            case ArtKind::Sound:
                if (!catalog.sounds.count(e.key)) missing.push_back("missing sound " + e.key);
                break;
        }
    }
    return missing;
}
