// The art tool: draws every picture, atlas and sprite and synthesises every sound the manifest names.
#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "Atlas.h"
#include "Scenes.h"
#include "Sound.h"
#include "Sprites.h"
#include "content/ArtManifest.h"

namespace fs = std::filesystem;
using namespace art;

namespace {

const char* kUsage =
    "usage: vantoril_art --manifest FILE --out DIR [--only PREFIX]... [--threads N] [--stamp FILE]\n"
    "  Writes built-in resources under DIR/Assets/Resources and delivered assets under DIR by their key.\n"
    "  --only PREFIX   only the entries whose key starts with PREFIX (repeatable)\n"
    "  --threads N     drawing threads (default: all cores)\n"
    "  --stamp FILE    written last, listing every file made; files of the previous list no longer made\n"
    "                  are removed (whole runs only)\n"
    "  --review DIR    also writes into DIR a contact sheet of every mosaic picture (mosaics-sheet.png) and\n"
    "                  each one's perceptual hash (picture-hashes.txt), made from the pictures as drawn\n"
    "  --sheet FILE    also a PNG contact sheet of the chosen pictures, 256 pixels each, for looking\n"
    "                  them over\n";

struct Options {
    std::string manifest, out, stamp, sheet, review;
    std::vector<std::string> only;
    unsigned threads = 0;
};

struct Failures {
    std::mutex m;
    std::vector<std::string> lines;
    void add(const std::string& s) {
        std::lock_guard lock(m);
        lines.push_back(s);
    }
};

fs::path fileFor(const Options& o, const ArtEntry& e, const std::string& rel) {
    return e.delivered ? fs::path(o.out) / rel : fs::path(o.out) / "Assets" / "Resources" / rel;
}

// Draws and writes one entry; the files it made go into `made` (relative to --out).
// Mosaics that show a landmark: picture number -> the landmark and what the picture's description says.
struct LandmarkMosaic {
    int landmark = 0;
    std::string desc;
};
using LandmarkMosaics = std::map<int, LandmarkMosaic>;

// The manifest's "landmarkMosaics" list; an error text when it does not read.
std::string readLandmarkMosaics(const std::string& manifest, LandmarkMosaics& out) {
    std::ifstream in(manifest);
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) return "does not read as JSON";
    if (!doc.contains("landmarkMosaics")) return "";
    const auto& list = doc["landmarkMosaics"].value("list", nlohmann::json::array());
    for (const auto& e : list) {
        if (!e.is_object() || !e.contains("n") || !e["n"].is_number_integer() || !e.contains("landmark") ||
            !e["landmark"].is_number_integer() || !e.contains("desc") || !e["desc"].is_string())
            return "a landmarkMosaics entry needs n, landmark and desc";
        out[e["n"].get<int>()] = {e["landmark"].get<int>(), e["desc"].get<std::string>()};
    }
    return "";
}

// The built, working view of a landmark (its first production level) at a mosaic's size.
const ArtEntry* landmarkView(const ArtManifest& m, int landmark) {
    for (const auto& e : m.entries)
        if (e.landmark == landmark && e.state == e.stages + 2) return &e;
    return nullptr;
}

// A mosaic picture's thumbnail edge in the review sheet.
constexpr int kThumb = 128;
// The colour layout: a thumbnail's mean colours in a 4 x 4 grid.
constexpr int kLayout = 4;

bool isMosaic(const ArtEntry& e) {
    return e.kind == ArtKind::Picture && e.landmark <= 0;
}

// The pieces of a 10 x 10 jigsaw cut, as the neighbour-piece test compares them.
constexpr int kCut = 10;

// The sub-grid each piece is described by: its mean colours in a 4 x 4 grid.
constexpr int kPieceGrid = 4;

// Each piece of a 10 x 10 cut of `c` in the order of reading, as the mean red, green and blue (a byte each)
// of every cell of a 4 x 4 grid over the piece, in the order of reading: what a player compares when
// telling one piece from the next.
std::vector<uint8_t> pieceSignatures(const Canvas& c) {
    const int w = c.width(), h = c.height(), n = kCut * kPieceGrid;
    std::vector<double> sum(static_cast<size_t>(n) * n * 3, 0.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Col p = c.at(x, y);
            const int gy = y * n / h, gx = x * n / w;
            // Cells in the order piece by piece, then cell by cell within the piece.
            const int piece = (gy / kPieceGrid) * kCut + gx / kPieceGrid;
            const int cell = (gy % kPieceGrid) * kPieceGrid + gx % kPieceGrid;
            double* s = &sum[(static_cast<size_t>(piece) * kPieceGrid * kPieceGrid + cell) * 3];
            s[0] += p.r;
            s[1] += p.g;
            s[2] += p.b;
        }
    const double area = static_cast<double>(w) * h / (static_cast<double>(n) * n);
    std::vector<uint8_t> out(sum.size());
    for (size_t i = 0; i < sum.size(); ++i)
        out[i] = static_cast<uint8_t>(std::lround(std::clamp(sum[i] / area, 0.0, 1.0) * 255));
    return out;
}

// Draws and writes one entry; the files it made go into `made` (relative to --out). A mosaic picture also
// leaves its thumbnail in `thumb`.
bool build(const Options& o, const ArtManifest& m, const LandmarkMosaics& lms, const ArtEntry& e,
           std::vector<std::string>& made, std::vector<uint8_t>& thumb, std::vector<uint8_t>& pieces,
           std::string& description, std::string& error) {
    const uint64_t seed = hashText(e.key, m.seed);
    const fs::path file = fileFor(o, e, artFileOf(e));
    auto record = [&](const fs::path& f) { made.push_back(f.lexically_relative(o.out).generic_string()); };
    switch (e.kind) {
        case ArtKind::Atlas: {
            std::vector<Placed> placed;
            std::vector<Canvas> pictures;
            for (const auto& s : e.sprites) {
                Canvas c(s.width, s.height);
                Rng r(hashText(e.key + "/" + s.name, m.seed));
                if (!drawSprite(c, s, e.skin, r))
                    return error = "unknown look '" + s.look + "' for sprite " + s.name, false;
                pictures.push_back(std::move(c));
                placed.push_back({s.name, 0, 0, s.width, s.height, sliceBorder(s)});
            }
            const auto [w, h] = pack(placed);
            Canvas atlas(w, h);
            for (size_t i = 0; i < placed.size(); ++i) atlas.paste(pictures[i], placed[i].x, placed[i].y);
            const fs::path texture = fileFor(o, e, artTextureOf(e));
            if (!savePng(atlas, texture.string(), &error)) return false;
            std::ofstream f(file, std::ios::binary | std::ios::trunc);
            f << atlasJson(texture.filename().string(), h, placed);
            if (!f) return error = "cannot write " + file.string(), false;
            record(texture);
            record(file);
            return true;
        }
        case ArtKind::Sprite: {
            Canvas c(e.width, e.height);
            Rng r(seed);
            if (!drawSingleSprite(c, e, r)) return error = "unknown look '" + e.look + "'", false;
            if (!savePng(c, file.string(), &error)) return false;
            record(file);
            return true;
        }
        case ArtKind::Picture: {
            Canvas c(e.width, e.height);
            bool drawn = false;
            const auto lm = isMosaic(e) ? lms.find(e.number) : lms.end();
            if (lm != lms.end()) {
                const ArtEntry* view = landmarkView(m, lm->second.landmark);
                if (!view) return error = "no landmark " + std::to_string(lm->second.landmark), false;
                ArtEntry sized = *view;
                sized.width = e.width;
                sized.height = e.height;
                drawn = drawLandmarkPicture(c, sized, seed);
                description = lm->second.desc;
            } else {
                drawn = e.landmark > 0 ? drawLandmarkPicture(c, e, seed)
                                       : drawMosaicPicture(c, e, seed, &description);
            }
            if (!drawn) return error = "unknown look '" + e.look + "'", false;
            if (!saveJpeg(c, file.string(), 88, &error)) return false;
            if (isMosaic(e) && e.width >= kThumb && e.width % kThumb == 0) {
                thumb = c.shrunk(e.width / kThumb).rgba8();  // 8-bit: 1,131 of them stay small
                pieces = pieceSignatures(c);
            }
            record(file);
            return true;
        }
        case ArtKind::Sound: {
            Rng r(seed);
            const std::vector<float> samples =
                e.look == "music" ? music(e.skin, r) : effect(e.look, e.pitch, e.number, r);
            if (samples.empty()) return error = "unknown sound recipe '" + e.look + "'", false;
            const bool saved = e.look == "music"
                                   ? saveOgg(samples, file.string(), static_cast<uint32_t>(seed), &error)
                                   : saveWav(samples, file.string(), &error);
            if (!saved) return false;
            record(file);
            return true;
        }
    }
    return false;
}

bool selected(const Options& o, const ArtEntry& e) {
    if (o.only.empty()) return true;
    for (const auto& p : o.only)
        if (e.key.rfind(p, 0) == 0) return true;
    return false;
}

std::set<std::string> readList(const fs::path& stamp) {
    std::set<std::string> out;
    std::ifstream in(stamp);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') out.insert(line);
    return out;
}

// A difference hash of a thumbnail: 8 x 8 bits, each whether a block of a 9 x 8 grey grid is brighter than
// its right-hand neighbour. Pictures alike at a glance have hashes a few bits apart.
uint64_t differenceHash(const Canvas& c) {
    double grey[8][9] = {};
    const int w = c.width(), h = c.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Col p = c.at(x, y);
            grey[y * 8 / h][x * 9 / w] += 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
        }
    uint64_t bits = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) bits = (bits << 1) | (grey[y][x] > grey[y][x + 1] ? 1u : 0u);
    return bits;
}

// A thumbnail's colour layout as hex: its mean red, green and blue (one byte each) in every cell of a
// 4 x 4 grid, in the order of reading. Pictures alike at a glance have their colours in the same places.
std::string colourLayout(const Canvas& c) {
    double sum[kLayout * kLayout][3] = {};
    const int w = c.width(), h = c.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Col p = c.at(x, y);
            double* s = sum[(y * kLayout / h) * kLayout + x * kLayout / w];
            s[0] += p.r;
            s[1] += p.g;
            s[2] += p.b;
        }
    const double area = static_cast<double>(w) * h / (kLayout * kLayout);
    std::string out;
    for (const auto& cell : sum)
        for (double v : cell) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x",
                          static_cast<int>(std::lround(std::clamp(v / area, 0.0, 1.0) * 255)));
            out += hex;
        }
    return out;
}

// The review files: every mosaic picture side by side, the hashes the near-twin test reads and the piece
// signatures the neighbour-piece test reads.
bool writeReview(const Options& o, const std::vector<const ArtEntry*>& jobs,
                 const std::vector<std::vector<uint8_t>>& thumbs,
                 const std::vector<std::vector<uint8_t>>& pieces,
                 const std::vector<std::string>& descriptions) {
    std::vector<size_t> shown;
    for (size_t i = 0; i < jobs.size(); ++i)
        if (!thumbs[i].empty()) shown.push_back(i);
    if (shown.empty()) return true;
    fs::create_directories(o.review);
    const int columns = 40, rows = (static_cast<int>(shown.size()) + columns - 1) / columns;
    Canvas sheet(columns * kThumb, rows * kThumb);
    std::ofstream hashes(fs::path(o.review) / "picture-hashes.txt", std::ios::trunc);
    hashes << "# mosaic picture key, 64-bit difference hash of its thumbnail, its 4 x 4 colour layout\n";
    std::ofstream cuts(fs::path(o.review) / "piece-signatures.txt", std::ios::trunc);
    cuts
        << "# mosaic picture key, then for each piece of a 10 x 10 cut in reading order the mean red, green\n"
           "# and blue of each cell of a 4 x 4 grid over it, in reading order, as hex bytes\n";
    // What each picture shows, in the picture-description source's own form: Assets/Sources/MosDescDB.json
    // is a copy of it, and a test keeps the two alike.
    std::ofstream desc(fs::path(o.review) / "MosDescDB.json", std::ios::trunc);
    desc << "{\n  \"mosdesc\": [";
    for (size_t k = 0; k < shown.size(); ++k) {
        Canvas t(kThumb, kThumb);
        const std::vector<uint8_t>& px = thumbs[shown[k]];
        for (int y = 0; y < kThumb; ++y)
            for (int x = 0; x < kThumb; ++x) {
                const uint8_t* q = &px[(static_cast<size_t>(y) * kThumb + x) * 4];
                t.blend(x, y, rgb(q[0], q[1], q[2], q[3] / 255.f), 1);
            }
        sheet.paste(t, static_cast<int>(k % columns) * kThumb, static_cast<int>(k / columns) * kThumb);
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(differenceHash(t)));
        hashes << jobs[shown[k]]->key << " " << hex << " " << colourLayout(t) << "\n";
        cuts << jobs[shown[k]]->key;
        const std::vector<uint8_t>& cut = pieces[shown[k]];
        for (size_t i = 0; i < cut.size(); ++i) {
            char byte[4];
            std::snprintf(byte, sizeof byte, "%02x", cut[i]);
            cuts << (i % (kPieceGrid * kPieceGrid * 3) == 0 ? " " : "") << byte;
        }
        cuts << "\n";
        const std::string& key = jobs[shown[k]]->key;
        const std::string id = fs::path(key).stem().string();
        std::string text;
        for (char ch : descriptions[shown[k]]) text += ch == '"' ? std::string("\\\"") : std::string(1, ch);
        desc << (k ? "," : "") << "\n    {\"id\": \"" << id << "\", \"desc\": \"" << text << "\"}";
    }
    desc << "\n  ]\n}\n";
    std::string error;
    if (!hashes || !cuts || !desc ||
        !savePng(sheet, (fs::path(o.review) / "mosaics-sheet.png").string(), &error))
        return std::fprintf(stderr, "vantoril_art: cannot write the review files in %s %s\n",
                            o.review.c_str(), error.c_str()),
               false;
    return true;
}

// Pictures drawn again at a quarter size, side by side, so that a person can judge a run at a glance.
bool writeSheet(const Options& o, const ArtManifest& m, const std::vector<const ArtEntry*>& jobs) {
    std::vector<const ArtEntry*> pictures;
    for (const auto* e : jobs)
        if (e->kind == ArtKind::Picture || e->kind == ArtKind::Sprite) pictures.push_back(e);
    if (pictures.empty()) return std::fprintf(stderr, "vantoril_art: no pictures for the sheet\n"), false;
    const int cell = 256, columns = std::min<int>(6, static_cast<int>(pictures.size()));
    const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    Canvas sheet(columns * cell, rows * cell);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const ArtEntry& e = *pictures[i];
        // Sprites sit on a grey ground so that white masks and transparent edges show.
        Canvas c(std::max(e.width, 512), std::max(e.height, 512));
        const uint64_t seed = hashText(e.key, m.seed);
        if (e.kind == ArtKind::Sprite) {
            c.paintAll([](V2) { return rgb(90, 100, 110); });
            Canvas s(e.width, e.height);
            Rng r(seed);
            drawSingleSprite(s, e, r);
            for (int y = 0; y < s.height(); ++y)
                for (int x = 0; x < s.width(); ++x) c.blend(x, y, s.at(x, y), 1);
        } else if (e.landmark > 0) {
            drawLandmarkPicture(c, e, seed);
        } else {
            drawMosaicPicture(c, e, seed);
        }
        sheet.paste(c.shrunk(std::max(1, c.width() / cell)), static_cast<int>(i % columns) * cell,
                    static_cast<int>(i / columns) * cell);
    }
    std::string error;
    if (!savePng(sheet, o.sheet, &error))
        return std::fprintf(stderr, "vantoril_art: %s\n", error.c_str()), false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vantoril_art: %s needs a value\n%s", a.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--manifest")
            o.manifest = value();
        else if (a == "--out")
            o.out = value();
        else if (a == "--stamp")
            o.stamp = value();
        else if (a == "--sheet")
            o.sheet = value();
        else if (a == "--review")
            o.review = value();
        else if (a == "--only")
            o.only.push_back(value());
        else if (a == "--threads")
            o.threads = static_cast<unsigned>(std::max(1, std::atoi(value().c_str())));
        else if (a == "--help")
            return std::printf("%s", kUsage), 0;
        else
            return std::fprintf(stderr, "vantoril_art: unknown argument %s\n%s", a.c_str(), kUsage), 2;
    }
    if (o.manifest.empty() || o.out.empty()) return std::fprintf(stderr, "%s", kUsage), 2;

    std::string error;
    const auto manifest = ArtManifest::load(o.manifest, &error);
    if (!manifest)
        return std::fprintf(stderr, "vantoril_art: %s: %s\n", o.manifest.c_str(), error.c_str()), 1;

    LandmarkMosaics landmarkMosaics;
    if (const std::string why = readLandmarkMosaics(o.manifest, landmarkMosaics); !why.empty())
        return std::fprintf(stderr, "vantoril_art: %s: %s\n", o.manifest.c_str(), why.c_str()), 1;

    std::vector<const ArtEntry*> jobs;
    for (const auto& e : manifest->entries)
        if (selected(o, e)) jobs.push_back(&e);
    if (jobs.empty()) return std::fprintf(stderr, "vantoril_art: nothing matches --only\n"), 1;
    for (const auto* e : jobs) fs::create_directories(fileFor(o, *e, artFileOf(*e)).parent_path());

    // The image libraries load their codecs once, before the drawing threads share them.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    const auto started = std::chrono::steady_clock::now();
    const unsigned threads = o.threads ? o.threads : std::max(1u, std::thread::hardware_concurrency());
    std::atomic<size_t> next{0};
    Failures failures;
    std::vector<std::vector<std::string>> made(jobs.size());
    std::vector<std::vector<uint8_t>> thumbs(jobs.size());
    std::vector<std::vector<uint8_t>> pieces(jobs.size());
    std::vector<std::string> descriptions(jobs.size());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i = next++; i < jobs.size(); i = next++) {
                std::string why;
                if (!build(o, *manifest, landmarkMosaics, *jobs[i], made[i], thumbs[i], pieces[i],
                           descriptions[i], why))
                    failures.add(jobs[i]->key + ": " + why);
            }
        });
    for (auto& t : pool) t.join();
    IMG_Quit();
    for (const auto& f : failures.lines) std::fprintf(stderr, "vantoril_art: %s\n", f.c_str());
    if (!failures.lines.empty()) return 1;

    size_t files = 0;
    std::set<std::string> written;
    for (const auto& list : made)
        for (const auto& f : list) written.insert(f), ++files;
    if (!o.stamp.empty()) {
        if (o.only.empty())
            for (const auto& old : readList(o.stamp))
                if (!written.count(old)) fs::remove(fs::path(o.out) / old);
        std::ofstream s(o.stamp, std::ios::trunc);
        s << "# files made by vantoril_art from " << o.manifest << "\n";
        for (const auto& f : written) s << f << "\n";
        if (!s) return std::fprintf(stderr, "vantoril_art: cannot write %s\n", o.stamp.c_str()), 1;
    }
    if (!o.sheet.empty() && !writeSheet(o, *manifest, jobs)) return 1;
    if (!o.review.empty() && !writeReview(o, jobs, thumbs, pieces, descriptions)) return 1;
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("vantoril_art: %zu entries, %zu files in %.1f s on %u threads\n", jobs.size(), files, secs,
                threads);
    return 0;
}
