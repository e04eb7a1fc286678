// The board's key-frame animations: tile pop-in, slides, the glass move, the word burst, repositioning
// and the board shake.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "model/GameModel.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Scene.h"
#include "puzzle/CrosswordController.h"
#include "puzzle/PlayboardController.h"
#include "storage/Prefs.h"

namespace {

// The curve copies the first `n` keys, so the buffer is free for the next curve at once.
template <size_t N>
engine::AnimationCurve curveOf(const std::array<engine::Keyframe, N>& keys, size_t n = N) {
    // The cap at N lets a caller pass any count, and the count matters because a shared buffer may
    // hold old keys behind the ones just filled.
    return engine::AnimationCurve(std::vector<engine::Keyframe>(keys.begin(), keys.begin() + std::min(n, N)));
}

// Refills a key buffer with flat keys; returns how many it took.
template <size_t N>
size_t fill(std::array<engine::Keyframe, N>& keys, std::initializer_list<std::pair<float, float>> tv) {
    // Keys beyond N are dropped, and slots past the returned count keep what an earlier curve left
    // there. A list shorter than the buffer therefore needs its count handed on to curveOf.
    size_t i = 0;
    for (const auto& [t, v] : tv) {
        if (i >= N) break;
        keys[i++] = engine::Keyframe{t, v, 0, 0};
    }
    return i;
}

}  // namespace

// Builds the shake clip ahead of time, so that shakeBoard only has to play it by name. The colours
// are set before the early return because drawing needs them even when there is nothing to shake.
void PlayboardController::defineConstants() {
    blackColor = {0, 0, 0, 1};
    clearColor = {0, 0, 0, 0};
    if (!shakeBoardAnimation) return;
    engine::AnimationClip clip("BoardShake");
    // Six keys go into a nine-slot buffer, so n is 6 and curveOf leaves out the last three slots.
    // The swings shrink from 0.05 to 0.005 and end at 0, which leaves the board where it started.
    size_t n = fill(tileKeys9,
                    {{0, 0}, {0.06f, 0.05f}, {0.12f, -0.035f}, {0.18f, 0.015f}, {0.24f, -0.005f}, {0.3f, 0}});
    clip.setCurve("", "localPosition.x", curveOf(tileKeys9, n));
    n = fill(tileKeys9,
             {{0, 0}, {0.06f, -0.03f}, {0.12f, 0.02f}, {0.18f, -0.01f}, {0.24f, 0.005f}, {0.3f, 0}});
    clip.setCurve("", "localPosition.y", curveOf(tileKeys9, n));
    fill(tileKeys2, {{0, 0}, {0.3f, 0}});
    clip.setCurve("", "localPosition.z", curveOf(tileKeys2));
    // The scale curves end at exactly 1, as the position curves end at 0. They set values outright
    // rather than adding to a pose, so the shaken object has to rest at that pose.
    n = fill(tileKeys9, {{0, 1}, {0.075f, 0.97f}, {0.15f, 1.02f}, {0.225f, 0.99f}, {0.3f, 1}});
    clip.setCurve("", "localScale.x", curveOf(tileKeys9, n));
    clip.setCurve("", "localScale.y", curveOf(tileKeys9, n));
    fill(tileKeys2, {{0, 1}, {0.3f, 1}});
    clip.setCurve("", "localScale.z", curveOf(tileKeys2));
    // The rotation runs to 0.35, a little longer than the 0.3 of the other curves, so the clip
    // lasts until the last swing has died out.
    n = fill(tileKeys9, {{0, 0},
                         {0.05f, -1},
                         {0.1f, 0.8f},
                         {0.15f, -1.2f},
                         {0.2f, 0.6f},
                         {0.25f, -0.5f},
                         {0.3f, 0.2f},
                         {0.35f, 0}});
    clip.setCurve("", "localRotation.z", curveOf(tileKeys9, n));
    shakeBoardAnimation->addClip(std::move(clip), "BoardShake");
}

void PlayboardController::playClip(engine::GameObject* tile, engine::AnimationClip clip) {
    if (!tile) return;
    auto* anim = tile->getComponent<engine::Animation>();
    if (!anim) anim = tile->addComponent<engine::Animation>();
    // The name is copied out before the clip is moved, because play still needs it afterwards.
    const std::string name = clip.name;
    anim->addClip(std::move(clip), name);
    anim->play(name);
}

// The action is taken by value so that it lives in the routine across the wait. A reference to the
// caller's lambda would be gone by the time it runs.
engine::Routine PlayboardController::delayed(float delay, std::function<void()> action) {
    co_await engine::wait(delay);
    action();
}

void PlayboardController::showTile(engine::GameObject* tile, int32_t x, int32_t y) {
    // Without a board n is 0, and the return avoids dividing by it below.
    const int32_t n = GameModel::playboard ? GameModel::playboard->sX : 0;
    if (!tile || n <= 0) return;
    const float s = static_cast<float>(n);
    // Tiles start in a diagonal wave from the top left, with some random scatter. On a board 10
    // cells wide, cell (5, 5) starts at (0.5 + 0.5) * 0.25 = 0.25 s plus up to a quarter second.
    const float t0 = (static_cast<float>(x) / s + static_cast<float>(y) / s) * 0.25f +
                     static_cast<float>(rnd.range(0, 25)) / 100.0f;
    const float S = tileScale();
    engine::AnimationClip clip("ShowTile");
    // The scale overshoots to 1.2 S, dips to 0.9 S and settles on S, the same value
    // validateTilePosition later compares against.
    fill(tileKeys4, {{t0, 0}, {t0 + 0.25f, 1.2f * S}, {t0 + 0.4167f, 0.9f * S}, {t0 + 0.55f, S}});
    clip.setCurve("", "localScale.x", curveOf(tileKeys4));
    clip.setCurve("", "localScale.y", curveOf(tileKeys4));
    fill(tileKeys2, {{t0, 1}, {t0 + 0.55f, 1}});
    clip.setCurve("", "localScale.z", curveOf(tileKeys2));
    playClip(tile, std::move(clip));
}

void PlayboardController::animateTile(float delay, engine::GameObject* tile, engine::Vec3 from,
                                      engine::Vec3 to) {
    if (!tile) return;
    // A delayed call comes back here with delay 0, so the clip is built only when it is due. The
    // key buffers are shared by all the animations and could not hold keys during the wait.
    if (delay > 0) {
        // Pool tiles live as long as this component, and its routines end with it.
        startRoutine(delayed(delay, [this, tile, from, to] { animateTile(0, tile, from, to); }));
        return;
    }
    engine::AnimationClip clip("TileReturn");
    fill(tileKeys2, {{0, from.x}, {0.15f, to.x}});
    clip.setCurve("", "localPosition.x", curveOf(tileKeys2));
    fill(tileKeys2, {{0, from.y}, {0.15f, to.y}});
    clip.setCurve("", "localPosition.y", curveOf(tileKeys2));
    // The tile slides at z -1 and reaches the resting depth 0 only when it arrives at its cell.
    fill(tileKeys2, {{0, -1}, {0.15f, 0}});
    clip.setCurve("", "localPosition.z", curveOf(tileKeys2));
    playClip(tile, std::move(clip));
}

void PlayboardController::glassAnimateTile(float delay, engine::GameObject* tile, engine::Vec3 from,
                                           engine::Vec3 to) {
    if (!tile) return;
    if (delay > 0) {
        // Pool tiles live as long as this component, and its routines end with it.
        startRoutine(delayed(delay, [this, tile, from, to] { glassAnimateTile(0, tile, from, to); }));
        return;
    }
    // This is read after any delay, so the move starts from and returns to the scale the tile has
    // at that moment.
    const float G = tile->transform().localScale.x;
    // The tile doubles in size but is held to 2: a G of 0.4 grows to 0.8, while a G of 1.2 stops
    // at 2 instead of 2.4.
    const float M = std::min(2 * G, 2.0f);
    engine::AnimationClip clip("TileReturn");
    // The repeated from value holds the tile in place until 0.6 s, while it grows and wiggles. The
    // travel itself takes just the last 0.15 s.
    fill(tileKeys3, {{0, from.x}, {0.6f, from.x}, {0.75f, to.x}});
    clip.setCurve("", "localPosition.x", curveOf(tileKeys3));
    fill(tileKeys3, {{0, from.y}, {0.6f, from.y}, {0.75f, to.y}});
    clip.setCurve("", "localPosition.y", curveOf(tileKeys3));
    fill(tileKeys3, {{0, -1}, {0.6f, -1}, {0.75f, 0}});
    clip.setCurve("", "localPosition.z", curveOf(tileKeys3));
    fill(tileKeys4, {{0, G}, {0.15f, M}, {0.6f, M}, {0.75f, G}});
    // The steep tangent keeps the tile shrinking fast right up to landing instead of easing out.
    // It has to come after fill, which writes zero tangents, and the next fill of this buffer
    // clears it again.
    tileKeys4[3].inTangent = -15;
    clip.setCurve("", "localScale.x", curveOf(tileKeys4));
    clip.setCurve("", "localScale.y", curveOf(tileKeys4));
    fill(tileKeys2, {{0, 1}, {0.75f, 1}});
    clip.setCurve("", "localScale.z", curveOf(tileKeys2));
    // All nine slots are used here, so curveOf needs no count. The wiggle lies between 0.15 and
    // 0.6 s, when the tile is at full size and not yet travelling.
    fill(tileKeys9, {{0, 0},
                     {0.15f, 0},
                     {0.225f, -10},
                     {0.3f, 8},
                     {0.375f, -12},
                     {0.45f, 7},
                     {0.525f, -5},
                     {0.6f, 0},
                     {0.75f, 0}});
    clip.setCurve("", "localRotation.z", curveOf(tileKeys9));
    playClip(tile, std::move(clip));
}

engine::Routine PlayboardController::shakeBoard(float delay) {
    co_await engine::wait(delay);
    // Tested after the wait. Without an animation the call does nothing, since defineConstants
    // built no clip either.
    if (shakeBoardAnimation) shakeBoardAnimation->play("BoardShake");
}

void PlayboardController::boardWordBurst(int32_t wordIdx, bool lastWord) {
    const Playboard* pb = GameModel::playboard.get();
    if (!pb || wordIdx < 0 || wordIdx >= static_cast<int32_t>(pb->playWords.size())) return;
    fullFrameRate();
    const PlayWord& w = pb->playWords[static_cast<size_t>(wordIdx)];
    const int32_t n = w.length();
    for (int32_t i = 0; i < n; ++i) {
        // Each letter starts 0.03 s after the one before it, so the burst runs along the word. All
        // times below are offset by this t.
        const float t = 0.03f * static_cast<float>(i);
        const int32_t x = w.d == DIR_ACROSS ? w.sX + i : w.sX;
        const int32_t y = w.d == DIR_DOWN ? w.sY + i : w.sY;
        const std::string name = tileName(x, y);
        engine::GameObject* tile = tileAt(x, y);
        if (!tile) continue;
        const float G = tile->transform().localScale.x;
        // Rounding down turns the random draw into whole steps: 7 gives 0.7 and then 0, for a peak
        // of 1.1 G, while 13 gives 1.3 and then 1, for a peak of 2.1 G. Some tiles thus jump much
        // higher than others.
        const float q = std::floor(static_cast<float>(rnd.range(0, 20)) / 10.0f);
        engine::AnimationClip clip("FindBurst");
        fill(tileKeys4, {{t, G}, {t + 0.15f, G * (1.1f + q)}, {t + 0.3f, 0.8f * G}, {t + 0.4f, G}});
        clip.setCurve("", "localScale.x", curveOf(tileKeys4));
        clip.setCurve("", "localScale.y", curveOf(tileKeys4));
        const float down = -15.0f - static_cast<float>(rnd.range(0, 10));
        const float up = 10.0f + static_cast<float>(rnd.range(0, 5));
        // The swing uses the same key times as the scale, so the tile tips one way at its largest
        // and the other way at its smallest.
        fill(tileKeys4, {{t, 0}, {t + 0.15f, down}, {t + 0.3f, up}, {t + 0.4f, 0}});
        clip.setCurve("", "localRotation.z", curveOf(tileKeys4));
        playClip(tile, std::move(clip));
        startRoutine(flashTileAfterDelay(t, name));
        // The found look, and any coin payout, comes at t + 0.15, when the tile is at its peak
        // size.
        startRoutine(setTileFoundAfterDelay(t + 0.15f, name, true));
        // The position check waits until 0.2 s after this tile's clip has ended, so that it
        // doesn't mistake the burst for a misplaced tile.
        startRoutine(validateTilePosition(t + 0.6f, tile));
    }
    // The extra second covers the last tile's check and a possible repositioning. With 5 letters
    // the last check is at 0.12 + 0.6 = 0.72 s and its slide ends at 0.87 s, before the 1.15 s
    // used here.
    if (!lastWord) idleFrameRateAfter(0.03f * static_cast<float>(n) + 1.0f);
    if (GameModel::gamePrefs && GameModel::gamePrefs->sfxOn == 1) {
        engine::GameObject* sfx = nullptr;
        if (engine::Scene* scene = gameObject() ? gameObject()->scene() : nullptr)
            sfx = scene->findGlobal("WordFoundSFX");
        if (auto* src = sfx ? sfx->getComponent<engine::AudioSource>() : nullptr) src->play();
    }
}

engine::Routine PlayboardController::flashTileAfterDelay(float delay, std::string name) {
    co_await engine::wait(delay);
    engine::GameObject* tile = letters_ ? letters_->findQuiet(name) : nullptr;
    engine::GameObject* ps = tile ? tile->findQuiet("CharSetPS") : nullptr;
    if (auto* p = ps ? ps->getComponent<engine::ParticleSystem>() : nullptr) {
        // Stopping first makes the effect start over even when it is still playing.
        p->stop();
        p->play();
    }
}

engine::Routine PlayboardController::setTileFoundAfterDelay(float delay, std::string name, bool found) {
    co_await engine::wait(delay);
    setTileFound(name, found);
}

engine::Routine PlayboardController::validateTilePosition(float delay, engine::GameObject* tile) {
    co_await engine::wait(delay);
    // Pool tiles live as long as this component, and its routines end with it.
    if (!tile || !tile->activeSelf()) co_return;
    const std::string& name = tile->name();
    // The target cell is read from the name as it stands after the wait, so a tile renamed
    // meanwhile is checked against its new cell. "char0307" gives x 3 and y 7.
    if (name.size() != 8) co_return;
    const int32_t x = std::atoi(name.substr(4, 2).c_str());
    const int32_t y = std::atoi(name.substr(6, 2).c_str());
    // atoi returns 0 for text that is not a number, and cells count from 1, so a 0 means the name
    // holds no cell.
    if (x == 0 || y == 0) co_return;
    const engine::Vec3 P = tilePositionFromXY(x, y, true);
    const float S = tileScale();
    engine::Transform& tr = tile->transform();
    // Depth is not part of the test, but the correction below brings it back to 0 as well.
    const bool off = std::fabs(tr.localScale.x - S) > 0.01f || std::fabs(tr.localPosition.x - P.x) > 0.01f ||
                     std::fabs(tr.localPosition.y - P.y) > 0.01f || std::fabs(tr.localRotationZ) > 0.01f;
    if (!off) co_return;
    engine::Log::info("Tile " + name + " needs repositioning.");
    engine::AnimationClip clip("ReposTile");
    // Every curve starts from the current value, so the tile glides to its cell without a jump.
    fill(tileKeys2, {{0, tr.localPosition.x}, {0.15f, P.x}});
    clip.setCurve("", "localPosition.x", curveOf(tileKeys2));
    fill(tileKeys2, {{0, tr.localPosition.y}, {0.15f, P.y}});
    clip.setCurve("", "localPosition.y", curveOf(tileKeys2));
    fill(tileKeys2, {{0, tr.localPosition.z}, {0.15f, 0}});
    clip.setCurve("", "localPosition.z", curveOf(tileKeys2));
    fill(tileKeys2, {{0, tr.localScale.x}, {0.15f, S}});
    clip.setCurve("", "localScale.x", curveOf(tileKeys2));
    fill(tileKeys2, {{0, tr.localScale.y}, {0.15f, S}});
    clip.setCurve("", "localScale.y", curveOf(tileKeys2));
    fill(tileKeys2, {{0, tr.localRotationZ}, {0.15f, 0}});
    clip.setCurve("", "localRotation.z", curveOf(tileKeys2));
    playClip(tile, std::move(clip));
}
