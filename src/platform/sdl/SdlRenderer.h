// Drawing a frame's draw list with SDL2: picture textures, rendered labels and the real font's metrics.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/DrawList.h"
#include "platform/Graphics.h"

namespace engine {

// The DejaVu faces by label font and pixel size, opened when first asked.
class SdlFonts {
  public:
    static constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    SdlFonts() = default;
    ~SdlFonts();
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    // nullptr when the font file cannot be opened (logged once).
    TTF_Font* get(const std::string& font, int pixels, int outline = 0);

  private:
    struct Key {
        bool bold;
        int pixels;
        int outline;
        bool operator<(const Key& o) const {
            return std::tie(bold, pixels, outline) < std::tie(o.bold, o.pixels, o.outline);
        }
    };
    std::map<Key, TTF_Font*> fonts_;
    bool failed_ = false;
};

// Measures labels with the font they are drawn in; installed while the window runs.
class SdlTextMeasurer : public TextMeasurer {
  public:
    explicit SdlTextMeasurer(SdlFonts& fonts) : fonts_(fonts) {}
    Vec2 measure(std::string_view text, float fontSize, const std::string& font) const override;

  private:
    SdlFonts& fonts_;
    HeadlessTextMeasurer fallback_;
};

// Labels and flat colours share one texture page (labels packed in rows, plus a white corner for flat
// colour), so a board of tiles and letters goes to the renderer in a few calls instead of one per
// item. Labels too large for the page get a texture of their own.
class SdlRenderer {
  public:
    static constexpr int kPageSize = 2048;
    static constexpr int kPageLabelLimit = 1024;

    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    SdlFonts& fonts() { return fonts_; }
    // Clears to the list's background and draws its items; the caller presents.
    void draw(const DrawList& list);
    size_t cachedTexts() const { return texts_.size(); }

  private:
    struct Picture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    struct Label {
        SDL_Texture* texture = nullptr;  // its own texture, or the page
        SDL_Rect rect{0, 0, 0, 0};       // where it lies in its texture
        int textureWidth = 0, textureHeight = 0;
        int64_t lastUsed = 0;
    };
    struct Shelf {
        int y, height, x;
    };
    // The picture of a file, or its greyed copy.
    const Picture* picture(const std::string& file, bool grey = false);
    SDL_Texture* greyTexture(const std::string& file);
    const Label* label(const DrawItem& item);
    // The cut-out picture of a jigsaw piece, made when first drawn; nullptr when it cannot be.
    struct PieceTexture;
    const PieceTexture* pieceTexture(const DrawItem& item);
    // A picture file's pixels as RGBA rows from the top; nullptr when it cannot be read.
    SDL_Surface* pixels(const std::string& file);
    void forgetOldPieces();
    bool placeOnPage(int w, int h, SDL_Rect& out);
    void resetPage();
    void forgetOldLabels();
    void flush();

    SDL_Renderer* renderer_;
    SdlFonts fonts_;
    std::unordered_map<std::string, Picture> pictures_;
    std::unordered_set<std::string> badPictures_;
    std::unordered_map<std::string, Label> texts_;
    // Piece pictures share pages, in square cells of one size per page, so a board of pieces goes to
    // the renderer in a few calls.
    static constexpr int kPiecePageSize = 2048;
    struct PieceTexture {
        SDL_Texture* texture = nullptr;  // a page
        SDL_Rect rect{0, 0, 0, 0};       // where it lies on its page
        size_t page = 0;
        int64_t lastUsed = 0;
    };
    struct PiecePage {
        SDL_Texture* texture = nullptr;
        int cell = 0;
        std::vector<int> free;  // free cells, by index
    };
    std::unordered_map<std::string, PieceTexture> pieces_;
    std::vector<PiecePage> piecePages_;
    // The piece picture each object showed last, shown on while its new one waits for a later frame.
    std::unordered_map<const GameObject*, std::string> lastPieceOf_;
    // Seconds spent cutting pieces in this frame.
    double cutThisFrame_ = 0;
    std::unordered_map<std::string, SDL_Surface*> surfaces_;
    std::vector<uint8_t> pieceBuffer_;
    SDL_Texture* page_ = nullptr;
    std::vector<Shelf> shelves_;
    int pageTop_ = 0;
    std::vector<SDL_Vertex> batch_;
    SDL_Texture* batchTexture_ = nullptr;
    std::optional<SDL_Rect> batchClip_;
    int64_t frame_ = 0;
};

}  // namespace engine
