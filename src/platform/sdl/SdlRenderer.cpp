// Drawing the draw list with SDL2's renderer, picture and label textures, and font measuring.
#include "platform/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/Log.h"
#include "platform/PieceCutter.h"

namespace engine {
namespace {

// Labels drawn in no frame for this long are let go once the cache is big.
constexpr int64_t kLabelFrames = 120;
// The label sweep runs only above this many entries, so a screen with few labels keeps them
// however long they stay undrawn.
constexpr size_t kLabelCacheSize = 512;
// Piece pictures drawn in no frame for this long are let go once there are many.
constexpr int64_t kPieceFrames = 240;
constexpr size_t kPieceCacheSize = 400;
// A glowing border is made in steps of a tenth, so a glow's few frames share their pictures.
constexpr float kBorderSteps = 10;
// Seconds of a frame that may go to cutting new piece pictures.
constexpr double kCutBudget = 0.004;

// Reads the steady clock, so a change of the system time cannot distort a measured cut. Only
// differences between two calls mean anything.
double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The face is chosen by looking for "bold" in any letter case within the font name, so
// "Title-BOLD" gets the bold face and every other name the regular one. The cast to unsigned char
// is needed because tolower is undefined for negative values.
bool wantsBold(const std::string& font) {
    std::string lower(font);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("bold") != std::string::npos;
}

// Clamping comes before scaling, since a value outside 0 to 1 would not fit the byte. Rounding
// goes to the nearest step: 0.5 gives 127.5, stored as 128.
Uint8 channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Trailing blanks take no room, as with the headless measurer.
std::string_view trimEnd(std::string_view line) {
    // Carriage returns go too, so text with CRLF line ends measures like text with plain line
    // feeds. A line of blanks ends up empty.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

}  // namespace

// ---- fonts ----

SdlFonts::~SdlFonts() {
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
}

// Looks up an opened font by face, size and outline, or opens it. The cache owns the handle and
// closes it in the destructor, so callers must not close it. Each outline width has its own
// handle, because the outline is a setting of the font itself and would otherwise change labels
// drawn without it.
TTF_Font* SdlFonts::get(const std::string& font, int pixels, int outline) {
    pixels = std::clamp(pixels, 1, 512);
    outline = std::clamp(outline, 0, 64);
    const Key key{wantsBold(font), pixels, outline};
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(key.bold ? kBold : kRegular, pixels);
    // A missing bold face falls back to a second handle on the regular file, stored under the bold
    // key. No handle is shared between entries, so the destructor closes each one once.
    if (!f && key.bold) f = TTF_OpenFont(kRegular, pixels);
    if (!f) {
        if (!failed_)
            Log::error(std::string("Label font cannot be opened: ") + kRegular + " (" + TTF_GetError() + ")");
        // Failures are not cached: a later call tries the file again, and this flag only keeps the
        // log from repeating.
        failed_ = true;
        return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(f, outline);
    fonts_.emplace(key, f);
    return f;
}

Vec2 SdlTextMeasurer::measure(std::string_view text, float fontSize, const std::string& font) const {
    if (text.empty() || !(fontSize > 0)) return {};
    // Glyph sizes come from the nearest whole pixel size and are scaled to the asked size.
    const int pixels = std::clamp(static_cast<int>(std::lround(fontSize)), 1, 512);
    TTF_Font* f = fonts_.get(font, pixels);
    if (!f) return fallback_.measure(text, fontSize, font);
    const float k = fontSize / static_cast<float>(pixels);
    int widest = 0, lines = 0;
    size_t start = 0;
    std::string line;
    // Each pass handles one line and leaves after the last, which has no newline behind it. Blank
    // lines add height but no width, so "A\n" counts as two lines. The copy into `line` gives
    // SDL_ttf the terminated string it needs, which a string_view does not promise.
    while (true) {
        const size_t nl = text.find('\n', start);
        line.assign(
            trimEnd(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start)));
        int w = 0, h = 0;
        if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
        ++lines;
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return {static_cast<float>(widest) * k, static_cast<float>(TTF_FontLineSkip(f) * lines) * k};
}

// ---- renderer ----

namespace {

// The page's white corner, 4 x 4 pixels, sampled at its middle for flat colour.
constexpr int kWhite = 4;
// The middle of the 4-pixel square is 2 pixels in. Smooth sampling there blends only white pixels,
// so the vertex colour comes out unchanged.
constexpr float kWhiteUv = 2.0f / SdlRenderer::kPageSize;

}  // namespace

// Without a page the renderer still works: page_ stays null, flat items are drawn with no texture,
// and placeOnPage refuses every label so each gets its own texture.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    page_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
    if (page_) {
        SDL_SetTextureBlendMode(page_, SDL_BLENDMODE_BLEND);
        // A new static texture has undefined contents, so the page is cleared to transparent
        // before resetPage puts in the white corner.
        std::vector<Uint32> clear(static_cast<size_t>(kPageSize) * kPageSize, 0);
        SDL_UpdateTexture(page_, nullptr, clear.data(), kPageSize * 4);
        resetPage();
    } else {
        Log::error(std::string("No label page (") + SDL_GetError() + "); labels are drawn one by one");
    }
}

// Textures belong to their SDL_Renderer, so this must run before that renderer is destroyed. Piece
// entries and labels on the page only borrow a texture; the pages are destroyed once, on their
// own.
SdlRenderer::~SdlRenderer() {
    for (auto& [file, p] : pictures_) SDL_DestroyTexture(p.texture);
    for (auto& page : piecePages_) SDL_DestroyTexture(page.texture);
    for (auto& [file, s] : surfaces_)
        if (s) SDL_FreeSurface(s);
    for (auto& [key, l] : texts_)
        if (l.texture && l.texture != page_) SDL_DestroyTexture(l.texture);
    if (page_) SDL_DestroyTexture(page_);
}

// Starts the shared page over. Label pointers into the page are invalid afterwards and its space
// is handed out again, so vertices already batched from it must be flushed first. Labels with
// their own texture, and those remembered as nothing, are kept.
void SdlRenderer::resetPage() {
    // Labels on the page are rendered again when next drawn.
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.texture == page_)
            it = texts_.erase(it);
        else
            ++it;
    }
    shelves_.clear();
    const std::vector<Uint32> white(kWhite * kWhite, 0xffffffffu);
    const SDL_Rect corner{0, 0, kWhite, kWhite};
    SDL_UpdateTexture(page_, &corner, white.data(), kWhite * 4);
    // Shelves begin at row 5, leaving one row between them and the white corner.
    pageTop_ = kWhite + 1;
}

// Packs labels in horizontal shelves filled from left to right. A false result means no page, a
// label over the size limit, or no room left; `out` is then untouched. Space is never returned
// singly, only by resetPage.
bool SdlRenderer::placeOnPage(int w, int h, SDL_Rect& out) {
    if (!page_ || w > kPageLabelLimit || h > kPageLabelLimit) return false;
    // One clear pixel around each label keeps smooth sampling from bleeding into its neighbours.
    const int pw = w + 2, ph = h + 2;
    // Takes the lowest shelf that fits without wasting much height. A label 30 high needs 32 rows
    // with its margin and accepts shelves from 32 to 42 (32 + 8 + 2); a taller one would be left
    // for taller labels.
    Shelf* best = nullptr;
    for (Shelf& shelf : shelves_)
        if (shelf.height >= ph && shelf.height <= ph + ph / 4 + 2 && shelf.x + pw <= kPageSize &&
            (!best || shelf.height < best->height))
            best = &shelf;
    if (!best) {
        if (pageTop_ + ph > kPageSize) return false;
        shelves_.push_back({pageTop_, ph, 0});
        pageTop_ += ph;
        best = &shelves_.back();
    }
    // The stored rectangle leaves out the margin: on a fresh page a 100 x 30 label lies at (1, 6),
    // and the next one on that shelf starts from x = 102.
    out = {best->x + 1, best->y + 1, w, h};
    best->x += pw;
    return true;
}

// Coloured and grey copies are separate entries, told apart by a suffix on the key. The returned
// pointer stays good when more pictures load, because unordered_map does not move its elements.
const SdlRenderer::Picture* SdlRenderer::picture(const std::string& file, bool grey) {
    const std::string key = grey ? file + "\x1fgrey" : file;
    if (auto it = pictures_.find(key); it != pictures_.end()) return &it->second;
    // Failures are noted by file name alone, so after one form fails neither is loaded from disk
    // again. A form already loaded is found above before this test.
    if (badPictures_.count(file)) return nullptr;
    SDL_Texture* t = grey ? greyTexture(file) : IMG_LoadTexture(renderer_, file.c_str());
    if (!t) {
        Log::error("Picture cannot be drawn: " + file + " (" + IMG_GetError() +
                   "); its sprites show as flat colour");
        badPictures_.insert(file);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    Picture p{t, 0, 0};
    SDL_QueryTexture(t, nullptr, nullptr, &p.width, &p.height);
    return &pictures_.emplace(key, p).first->second;
}

// Greys the picture on the CPU before upload. RGBA32 fixes the byte order as red, green, blue,
// alpha on any machine, and rows are stepped by pitch since they may be padded. The caller owns
// the texture.
SDL_Texture* SdlRenderer::greyTexture(const std::string& file) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return nullptr;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            uint8_t* px = row + x * 4;
            // Green weighs most and blue least: pure red becomes 76, pure green 150 and pure blue
            // 28. The fourth byte, alpha, is left alone, so the shape of the picture stays.
            const auto l = static_cast<uint8_t>(0.3f * px[0] + 0.59f * px[1] + 0.11f * px[2]);
            px[0] = px[1] = px[2] = l;
        }
    }
    SDL_UnlockSurface(s);
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    return t;
}

// Keeps a readable copy in memory for cutPiece, apart from the textures picture() makes. The
// surface belongs to surfaces_ and must not be freed by callers. A failed read is stored as
// nullptr, so it is logged and tried only once.
SDL_Surface* SdlRenderer::pixels(const std::string& file) {
    if (auto it = surfaces_.find(file); it != surfaces_.end()) return it->second;
    SDL_Surface* loaded = file.empty() ? nullptr : IMG_Load(file.c_str());
    SDL_Surface* s = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!s && !file.empty())
        Log::error("Picture cannot be read for a piece: " + file + " (" + IMG_GetError() + ")");
    surfaces_.emplace(file, s);
    return s;
}

// Finds or cuts the picture for a piece's present look. The key holds everything the cut depends
// on here: picture, cutter, window, rotation and border. A changed look is thus a new entry, while
// pieces with equal looks share one.
const SdlRenderer::PieceTexture* SdlRenderer::pieceTexture(const DrawItem& item) {
    const PieceLook& look = *item.piece;
    // Borders of 0.31 and 0.34 both become 0.3 and share a picture.
    const float border = std::round(look.border * kBorderSteps) / kBorderSteps;
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "%.2f %.2f %.2f %.2f %.1f %.1f", look.window.x, look.window.y,
                  look.window.width, look.window.height, look.rotation, border);
    std::string key = item.texture + '\x1f' + look.cutter + '\x1f' + numbers;
    if (auto it = pieces_.find(key); it != pieces_.end()) {
        it->second.lastUsed = frame_;
        lastPieceOf_[item.object] = it->first;
        return it->second.texture ? &it->second : nullptr;
    }
    // A frame recuts pieces for a few milliseconds at most (a picture arriving recuts every piece at
    // once); the others show what they showed before until a later frame. A piece showing for the
    // first time is always cut: the board's pop-ins are spread over many frames already.
    if (cutThisFrame_ > kCutBudget) {
        const auto last = lastPieceOf_.find(item.object);
        const auto shown = last == lastPieceOf_.end() ? pieces_.end() : pieces_.find(last->second);
        // The old picture is marked as used so the sweep spares it. lastPieceOf_ is left as it is,
        // so the next frame asks for the new look again and cuts it once there is time.
        if (shown != pieces_.end() && shown->second.texture) {
            shown->second.lastUsed = frame_;
            return &shown->second;
        }
    }
    const double cutStart = seconds();
    // A size of 100 goes into a 128-pixel cell, since (100 + 63) / 64 is 2. A 2048-pixel page then
    // has 16 cells a side, 256 in all.
    const int size = pieceTextureSize(look);
    // Cells come in steps of 64 pixels; a page of the size with a free cell, or a new page.
    const int cell = (size + 63) / 64 * 64;
    PiecePage* page = nullptr;
    for (PiecePage& p : piecePages_)
        if (p.cell == cell && !p.free.empty()) page = &p;
    if (!page) {
        PiecePage fresh;
        fresh.cell = cell;
        fresh.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                          kPiecePageSize, kPiecePageSize);
        if (fresh.texture) {
            SDL_SetTextureBlendMode(fresh.texture, SDL_BLENDMODE_BLEND);
            const int cells = (kPiecePageSize / cell) * (kPiecePageSize / cell);
            // Indices go in from high to low because cells are taken from the back, so a new page
            // fills from its top left corner.
            for (int c = cells - 1; c >= 0; --c) fresh.free.push_back(c);
            piecePages_.push_back(std::move(fresh));
            page = &piecePages_.back();
        }
    }
    // If no page could be made, the entry is stored without a texture. Later lookups then return
    // nullptr at once, and draw() leaves the item out.
    PieceTexture entry;
    entry.lastUsed = frame_;
    if (page) {
        SDL_Surface* picture = pixels(item.texture);
        SDL_Surface* mask = pixels(look.cutter);
        auto view = [](SDL_Surface* s) {
            return s ? PixelView{static_cast<const uint8_t*>(s->pixels), s->w, s->h, s->pitch} : PixelView{};
        };
        // The cut uses the rounded border, not the exact one, so the picture matches its key
        // whichever piece asked first.
        PieceLook rounded = look;
        rounded.border = border;
        if (picture) SDL_LockSurface(picture);
        if (mask) SDL_LockSurface(mask);
        cutPiece(view(picture), view(mask), rounded, size, pieceBuffer_);
        if (mask) SDL_UnlockSurface(mask);
        if (picture) SDL_UnlockSurface(picture);
        const int index = page->free.back();
        page->free.pop_back();
        const int perRow = kPiecePageSize / page->cell;
        // Cells are numbered row by row: with 16 to a row, index 17 lies at (128, 128) for
        // 128-pixel cells. The rectangle covers the piece's size, not the whole cell.
        entry.rect = {index % perRow * page->cell, index / perRow * page->cell, size, size};
        entry.texture = page->texture;
        // An index is kept rather than a pointer, because piecePages_ moves its elements when it
        // grows.
        entry.page = static_cast<size_t>(page - piecePages_.data());
        // The batch drawn so far may not see the page change under it.
        flush();
        SDL_UpdateTexture(page->texture, &entry.rect, pieceBuffer_.data(), size * 4);
    }
    // The time includes reading files and making a page. The budget is tested before a cut, so the
    // last cut of a frame may run past it.
    cutThisFrame_ += seconds() - cutStart;
    auto placed = pieces_.emplace(std::move(key), entry).first;
    lastPieceOf_[item.object] = placed->first;
    return placed->second.texture ? &placed->second : nullptr;
}

// Must run after the frame's last flush: a freed cell may be overwritten by the next cut, and
// batched vertices could still point at it. Pages themselves stay for reuse.
void SdlRenderer::forgetOldPieces() {
    if (pieces_.size() <= kPieceCacheSize) return;
    for (auto it = pieces_.begin(); it != pieces_.end();) {
        if (frame_ - it->second.lastUsed > kPieceFrames) {
            if (it->second.texture) {
                PiecePage& page = piecePages_[it->second.page];
                const int perRow = kPiecePageSize / page.cell;
                // Turns the rectangle back into its cell index, the reverse of the placing step:
                // (128, 128) with 128-pixel cells gives 1 * 16 + 1 = 17.
                page.free.push_back(it->second.rect.y / page.cell * perRow + it->second.rect.x / page.cell);
            }
            it = pieces_.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns the rendered text, from the cache if it can. Colour is not in the key, so the same word
// in two colours shares one image. The pointer holds only until a later label() call restarts the
// page, so draw() turns it into vertices right away.
const SdlRenderer::Label* SdlRenderer::label(const DrawItem& item) {
    std::string key = item.font;
    key += '\x1f';
    key += std::to_string(item.textPixels) + '\x1f' + std::to_string(item.outlinePixels) + '\x1f';
    key += item.text;
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    TTF_Font* f = fonts_.get(item.font, item.textPixels, item.outlinePixels);
    if (!f) return nullptr;
    // Rendered white; the vertex colour tints it.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, item.text.c_str(), SDL_Color{255, 255, 255, 255});
    SDL_Surface* s = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (rendered) SDL_FreeSurface(rendered);
    Label l;
    l.lastUsed = frame_;
    if (s && s->w > 0 && s->h > 0) {
        SDL_Rect at{};
        bool placed = placeOnPage(s->w, s->h, at);
        // For a label within the limit, a refusal with a page present can only mean lack of room.
        // Larger labels must not come here, or they would empty the page for nothing.
        if (!placed && page_ && s->w <= kPageLabelLimit && s->h <= kPageLabelLimit) {
            // The page is full: what was drawn from it so far goes out first, then it starts over.
            flush();
            resetPage();
            placed = placeOnPage(s->w, s->h, at);
        }
        if (placed) {
            flush();  // the batch may not be drawn after the page changed under it
            SDL_UpdateTexture(page_, &at, s->pixels, s->pitch);
            l.texture = page_;
            l.rect = at;
            l.textureWidth = l.textureHeight = kPageSize;
        } else if (SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s)) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            l.texture = t;
            l.rect = {0, 0, s->w, s->h};
            l.textureWidth = s->w;
            l.textureHeight = s->h;
        }
    }
    // Both ways above copied the pixels into a texture, so the surface is no longer needed.
    if (s) SDL_FreeSurface(s);
    // A line that cannot be rendered (blank, or too large for a texture) is remembered as nothing.
    auto& stored = texts_.emplace(std::move(key), l).first->second;
    return stored.texture ? &stored : nullptr;
}

// Runs after the last flush, since batched vertices may still name a texture destroyed here.
void SdlRenderer::forgetOldLabels() {
    if (texts_.size() <= kLabelCacheSize) return;
    for (auto it = texts_.begin(); it != texts_.end();) {
        // Labels on the page stay until the page starts over.
        if (it->second.texture != page_ && frame_ - it->second.lastUsed > kLabelFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

// Sends the collected vertices as plain triangles, three in a row each, with the clip they were
// collected under. Texture and clip stay set, so collecting can go on after a flush in mid-frame.
// It must come before any change to a texture the batch uses.
void SdlRenderer::flush() {
    if (batch_.empty()) return;
    SDL_RenderSetClipRect(renderer_, batchClip_ ? &*batchClip_ : nullptr);
    SDL_RenderGeometry(renderer_, batchTexture_, batch_.data(), static_cast<int>(batch_.size()), nullptr, 0);
    batch_.clear();
}

void SdlRenderer::draw(const DrawList& list) {
    // The frame number moves on first, so everything touched below is stamped with this frame.
    ++frame_;
    cutThisFrame_ = 0;
    // Objects gone from the scene leave no entry behind.
    if (lastPieceOf_.size() > 4 * kPieceCacheSize) lastPieceOf_.clear();
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, channel(list.background.r), channel(list.background.g),
                           channel(list.background.b), 255);
    SDL_RenderClear(renderer_);
    batch_.clear();
    batchTexture_ = nullptr;
    batchClip_.reset();

    auto sameClip = [](const std::optional<SDL_Rect>& a, const std::optional<SDL_Rect>& b) {
        if (a.has_value() != b.has_value()) return false;
        return !a || (a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h);
    };

    // Items are drawn in list order, because later ones cover earlier ones. Only neighbours with
    // the same texture and clip are joined into one call.
    for (const DrawItem& item : list.items) {
        // How this item's texture coordinates map into the texture it is drawn from.
        enum class Map { White, Pixels, Label, Unit } map = Map::White;
        SDL_Texture* texture = page_;
        float uScale = 1, vScale = 1;
        const Label* text = nullptr;
        const PieceTexture* piece = nullptr;
        if (item.source == DrawItem::Source::Texture && item.piece) {
            piece = pieceTexture(item);
            if (!piece) continue;
            texture = piece->texture;
            map = Map::Unit;
        } else if (item.source == DrawItem::Source::Texture) {
            // A picture that cannot be loaded leaves the white mapping in place, so the item still
            // appears in its vertex colours.
            if (const Picture* p = picture(item.texture, item.grey); p && p->width > 0 && p->height > 0) {
                texture = p->texture;
                uScale = 1.0f / static_cast<float>(p->width);
                vScale = 1.0f / static_cast<float>(p->height);
                map = Map::Pixels;
            }
        } else if (item.source == DrawItem::Source::Text) {
            text = label(item);
            if (!text) continue;
            texture = text->texture;
            map = Map::Label;
        }
        std::optional<SDL_Rect> clip;
        if (item.clip) {
            // Edges are rounded, not the width, so clips that touch stay touching: x 10.4 with
            // width 10.2 gives edges 10 and 21. Heights are flipped as well: in an output 600
            // high, y 100 with height 50 covers rows 450 to 500.
            const int x0 = static_cast<int>(std::lround(item.clip->x));
            const int x1 = static_cast<int>(std::lround(item.clip->x + item.clip->width));
            const int y0 = outH - static_cast<int>(std::lround(item.clip->y + item.clip->height));
            const int y1 = outH - static_cast<int>(std::lround(item.clip->y));
            if (x1 <= x0 || y1 <= y0) continue;
            clip = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
        }
        // Compared only after the texture was looked up, as that lookup may itself flush the batch
        // or restart the page.
        if (texture != batchTexture_ || !sameClip(clip, batchClip_)) {
            flush();
            batchTexture_ = texture;
            batchClip_ = clip;
        }
        for (const DrawVertex& v : item.vertices) {
            SDL_Vertex sv;
            sv.position = {v.position.x, static_cast<float>(outH) - v.position.y};
            sv.color = {channel(v.color.r), channel(v.color.g), channel(v.color.b), channel(v.color.a)};
            // Texture rows run from the top; the draw list counts from the bottom.
            switch (map) {
                case Map::White:
                    sv.tex_coord = {kWhiteUv, kWhiteUv};
                    break;
                case Map::Pixels:
                    // Picture coordinates arrive in pixels. In a picture 200 high, y 50 from the
                    // bottom becomes 0.75 from the top.
                    sv.tex_coord = {v.uv.x * uScale, 1 - v.uv.y * vScale};
                    break;
                case Map::Unit: {
                    // Half a pixel in from the cell's edges, so smooth sampling keeps to its piece.
                    const float w = static_cast<float>(piece->rect.w), h = static_cast<float>(piece->rect.h);
                    const float page = kPiecePageSize;
                    // For a 100-pixel piece at x = 128, u from 0 to 1 runs from 128.5 to 227.5 on
                    // the page.
                    sv.tex_coord = {(piece->rect.x + 0.5f + v.uv.x * (w - 1)) / page,
                                    (piece->rect.y + 0.5f + (1 - v.uv.y) * (h - 1)) / page};
                    break;
                }
                case Map::Label:
                    sv.tex_coord = {(text->rect.x + v.uv.x * text->rect.w) / text->textureWidth,
                                    (text->rect.y + (1 - v.uv.y) * text->rect.h) / text->textureHeight};
                    break;
            }
            batch_.push_back(sv);
        }
    }
    // The last batch has no following item to push it out. It must go before the sweeps below
    // release textures and cells.
    flush();
    SDL_RenderSetClipRect(renderer_, nullptr);
    forgetOldLabels();
    forgetOldPieces();
}

}  // namespace engine
