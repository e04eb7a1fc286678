// Skin application of the interface controller: loading a skin, dressing the screens in its art and
// element codes, the theme particle effect and its per-skin behaviour (skin 0 gusts, skin 11's
// suspended emitter, skin 12's storm).
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/SkinsDB.h"
#include "model/GameModel.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Resources.h"
#include "storage/Prefs.h"
#include "ui/UIController.h"
#include "ui/UIStateMachineSupport.h"
#include "ui/UIGradient.h"

namespace {

// The clip on the skin-swap overlay. setSkin freezes it on its first frame while art loads,
// updateSkin or a failed restore plays it, and deactivateIBlock rewinds it for the next change.
constexpr const char* kFadeClip = "IBlockFade";
// How long the overlay stays after its fade starts.
constexpr double kIBlockHideDelay = 0.15;
// Skin 12's storm comes round every 300 s and blows between 56 s and 124 s of each cycle.
constexpr float kStormCycle = 300;
// Both ends count as inside the window. The rates move only between 60 and 120, so the stretches
// at either end write the resting rates.
constexpr float kStormStart = 56;
constexpr float kStormEnd = 124;

// The skins table, or an empty one whose decoders answer their defaults (the game went on past a
// failed skins database).
const SkinsDB& skins() {
    // Built once on first use, so the reference handed out stays valid whenever the real table is
    // absent.
    static const SkinsDB empty;
    return GameModel::theSkinsDB ? *GameModel::theSkinsDB : empty;
}

// Drops whatever alpha a skin colour carries, so a code cannot make text see-through.
engine::Color opaque(engine::Color c) {
    c.a = 1;
    return c;
}

// Null in gives null out, which lets callers pass fields that were never bound and lets lookups
// nest without checks.
engine::GameObject* child(engine::GameObject* go, const char* path) {
    return go ? go->findQuiet(path) : nullptr;
}

engine::GameObject* sceneObject(const char* path) {
    engine::Engine* eng = engine::Engine::current();
    return eng ? eng->findQuiet(path) : nullptr;
}

void setAtlasSprite(engine::GameObject* go, const engine::SpriteAtlas& atlas, const std::string& name) {
    engine::showSprite(go, atlas.sprite(name), name);
}

// An Image wins over a SpriteRenderer when an object has both. The pointer reaches into the
// component, so use it at once and do not keep it past the component's life.
engine::MaterialParams* materialOf(engine::GameObject* go) {
    if (!go) return nullptr;
    if (auto* i = go->getComponent<engine::Image>()) return &i->material;
    if (auto* r = go->getComponent<engine::SpriteRenderer>()) return &r->material;
    return nullptr;
}

void setTextColor(engine::GameObject* go, engine::Color c) {
    if (auto* t = go ? go->getComponent<engine::Text>() : nullptr) t->color = opaque(c);
}

// Only stores the two colours; it does not rebuild the mesh. An object without a UIGradient is
// left alone.
void setGradient(engine::GameObject* go, engine::Color c1, engine::Color c2) {
    if (auto* g = go ? go->getComponent<UIGradient>() : nullptr) {
        g->m_color1 = c1;
        g->m_color2 = c2;
    }
}

// One element code carries two colours, read here as entries 1 and 2.
void setGradientCode(engine::GameObject* go, int32_t skin, const char* code) {
    setGradient(go, skins().elementColor(skin, code, 1), skins().elementColor(skin, code, 2));
}

// A null root yields an empty list, so callers can loop over the result unchecked.
std::vector<UIGradient*> gradientsUnder(engine::GameObject* root) {
    std::vector<UIGradient*> out;
    if (root) root->getComponentsInChildren<UIGradient>(out, true);
    return out;
}

// A number field of the progress-bar block; text that is no number reads as 0.
float blockNumber(const std::string& block, size_t from, size_t count) {
    // substr throws when the start lies past the end, so a short block must be caught here. A
    // field cut off by the end of the block is read from the characters that remain.
    if (from >= block.size()) return 0;
    const std::string text = block.substr(from, count);
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // strtof leaves end at the start when it converts nothing, and it accepts "inf" and "nan",
    // which the finite test turns into 0. Trailing text is ignored: "12x" reads as 12.
    return end == text.c_str() || !std::isfinite(v) ? 0 : v;
}

// A ring's resting angle: its start angle, or its end angle when it has none.
float ringAngle(int32_t skin, int32_t ring) {
    const float start = skins().rewardWheelStartAngle(skin, ring);
    // 99999 is the table's mark for a missing start angle. A float holds it exactly, so the
    // equality test is sound.
    return start == 99999 ? skins().rewardWheelEndAngle(skin, ring) : start;
}

engine::ParticleSystem* emitter(engine::GameObject* go) {
    return go ? go->getComponent<engine::ParticleSystem>() : nullptr;
}

// Tries the name as a direct path first and searches the whole subtree only if that fails, so
// parts may sit deeper in the effect. Returns null if neither finds one.
engine::GameObject* effectPart(engine::GameObject* effect, const char* name) {
    if (!effect) return nullptr;
    if (auto* direct = effect->findQuiet(name)) return direct;
    return effect->findRecursive(name);
}

// The position is relative to the part's own parent. A part the effect lacks is skipped silently,
// as in setPartRate.
void placePart(engine::GameObject* effect, const char* name, engine::Vec3 position) {
    if (auto* part = effectPart(effect, name)) part->transform().localPosition = position;
}

void setPartRate(engine::GameObject* effect, const char* name, float perSecond) {
    if (auto* ps = emitter(effectPart(effect, name))) ps->setRateOverTime(perSecond);
}

struct StormRates {
    int rain;    // "Theme12-1"
    int storm;   // "Theme12-5"
    int clouds;  // "Theme12-2"
};

// Emission rates of skin 12's parts at time t of the storm (56 <= t <= 124), truncated to whole
// particles per second.
StormRates stormRates(float t) {
    // These resting rates apply before 60 and again from 120 on. loadPFXAsync starts the parts
    // with the same 75, 0 and 12, so change both places together or the effect will jump when the
    // window opens.
    float rain = 75, storm = 0, clouds = 12;
    if (t < 60) {
    } else if (t < 65) {
        // Rain fades out over five seconds while the storm builds and the clouds thin. At t = 62.5
        // this gives 37.5, 250 and 9.5, returned as 37, 250 and 9.
        rain = (65 - t) * 15, storm = (t - 60) * 100, clouds = 72 - t;
    } else if (t < 72) {
        rain = 0, storm = (t - 60) * 100, clouds = 72 - t;
    } else if (t < 80) {
        // The cloud ramp reached 0 at 72 and would go negative from here, so it is held at 0 while
        // the storm goes on climbing.
        rain = 0, storm = (t - 60) * 100, clouds = 0;
    } else if (t < 96) {
        // The plateau meets both ramps: (80 - 60) * 100 and (120 - 100) * 100 are each 2000.
        rain = 0, storm = 2000, clouds = 0;
    } else if (t < 100) {
        // Clouds return at half a particle per second for each second passed, reaching 12 at t =
        // 120.
        rain = 0, storm = 2000, clouds = (t - 96) * 0.5f;
    } else if (t < 115) {
        rain = 0, storm = (120 - t) * 100, clouds = (t - 96) * 0.5f;
    } else if (t < 120) {
        // The way back to rest: at t = 118 the rates are 45, 200 and 11, and at 120 the ramps
        // arrive at 75, 0 and 12, so leaving this branch causes no step.
        rain = (t - 115) * 15, storm = (120 - t) * 100, clouds = (t - 96) * 0.5f;
    }
    return {static_cast<int>(rain), static_cast<int>(storm), static_cast<int>(clouds)};
}

}  // namespace

// Binds the serialized object references to the controller's members through one table. A new
// skinned object needs a row here, with its key spelled as in the component data.
bool UIController::readSkinFields(engine::ComponentFields& f) {
    struct Binding {
        const char* key;
        engine::GameObject** field;
    };
    const Binding bindings[] = {
        {"skinSwapIBlock", &skinSwapIBlock},
        {"pfxRoot", &pfxRoot},
        {"theCanvas", &theCanvas},
        {"wordsObject", &wordsObject},
        {"wordParticlesRoot", &wordParticlesRoot},
        {"progressBar", &progressBar},
        {"prefsButton", &prefsButton},
        {"backButton", &backButton},
        {"playNextLevelButton", &playNextLevelButton},
        {"tournamentsInfoButton", &tournamentsInfoButton},
        {"tournamentsMainButton", &tournamentsMainButton},
        {"tournamentsMainButtonTime", &tournamentsMainButtonTime},
        {"swapMosaicButton", &swapMosaicButton},
        {"leaderboardButton", &leaderboardButton},
        {"mosaicMainButton", &mosaicMainButton},
        {"landmarksMainButton", &landmarksMainButton},
        {"mosaicButton", &mosaicButton},
        {"galleryButton", &galleryButton},
        {"rewardWheelButton", &rewardWheelButton},
        {"mosaicPathButton", &mosaicPathButton},
        {"rewardButton", &rewardButton},
        {"inviteButton", &inviteButton},
        {"goldIndicator", &goldIndicator},
        {"mosaicTokenIndicator", &mosaicTokenIndicator},
        {"rewardWheel", &rewardWheel},
        {"storeContent", &storeContent},
        {"rulesPane", &rulesPane},
        {"faqPane", &faqPane},
        {"avatarPane", &avatarPane},
        {"galleryPane", &galleryPane},
        {"mosaicPathPane", &mosaicPathPane},
        {"whatsNewPane", &whatsNewPane},
        {"tournamentInfoPane", &tournamentInfoPane},
        {"invitePane", &invitePane},
        {"tournamentRewardPane", &tournamentRewardPane},
        {"referralRewardPane", &referralRewardPane},
        {"rateMosaicPane", &rateMosaicPane},
        {"reportCluePane", &reportCluePane},
        {"completeMosaicPane", &completeMosaicPane},
        {"completeMosaicConfirmPane", &completeMosaicConfirmPane},
        {"mosaicSolver", &mosaicSolver},
        {"mpathLockDialog", &mpathLockDialog},
        {"tourCompleteDialog", &tourCompleteDialog},
    };
    bool ok = true;
    // The call stands left of the && so that one failed reference does not stop the remaining ones
    // from being read. Swapping the operands would leave later fields unbound after the first
    // failure.
    for (const Binding& b : bindings) ok = f.ref(b.key, b.field) && ok;
    return ok;
}

// ---- loading a skin ----

void UIController::setSkin() {
    // Starts a change but does not dress anything: it covers the scene, resets the load state and
    // requests the art. stageSkin finishes the job once the loads have reported.
    const int32_t n = GameModel::currentSkin();
    engine::Log::info("Set Skin " + std::to_string(n));
    // Asking again for the skin already on show reloads it without raising the overlay.
    if (n != GameModel::lastSkin && skinSwapIBlock) {
        // The fade of an earlier change must not hide this change's overlay before its art is in.
        if (iBlockRoutine_) stopRoutine(iBlockRoutine_);
        iBlockRoutine_.clear();
        skinSwapIBlock->setActive(true);
        if (auto* a = skinSwapIBlock->getComponent<engine::Animation>()) {
            a->rewind(kFadeClip);
            a->play(kFadeClip);
            // Posing the clip at time 0 and then stopping it holds the overlay on its first frame
            // until updateSkin plays the fade.
            a->sampleAt(kFadeClip, 0);
            a->stop();
        }
    }
    // skin0Restore survives only if skinException was set on entry, so this test must come before
    // the flag is cleared. An ordinary request drops it, which gives a later failure its own
    // attempt at restoring skin 0.
    if (!GameModel::skinException) skin0Restore = false;
    GameModel::skinException = false;
    GameModel::skinLoadFlag = 0;
    GameModel::skinExceptionFlag = 0;
    // Recorded before the loads are requested, because stageSkin discards any report whose skin
    // differs from this one.
    skinAsked = n;
    GameModel::loadSkinMainAtlas(n);
    GameModel::loadSkinChestAtlas(n);
    GameModel::loadSkinSoundtrack(n);
    setPFX(n);
    // Restarts the storm clock, so skin 12 begins with the calm stretch before its first storm.
    skinTime = 0;
    Prefs* p = GameModel::gamePrefs.get();
    // A seasonal skin that has just come into season replaces the player's chosen skin once.
    if (p && n >= 900 && n != p->lsSkin && GameModel::theSkinsDB &&
        n == GameModel::theSkinsDB->currentDefaultSkin()) {
        // Storing n here makes the n != p->lsSkin test fail from now on, so a choice the player
        // makes later in the season is not overridden again.
        p->lsSkin = n;
        p->cSkin = 0;
        GameModel::SavePrefs(false, false);
    }
    if (curState == UI_IN_CROSSWORD) hitButtonForced("back");
}

void UIController::stageSkin(int32_t skin) {
    // The flag was zeroed by setSkin; until it reaches 7 the loads are not all in, and calls
    // return without effect.
    if (GameModel::skinLoadFlag != 7) return;
    // Loads of a change that a later one replaced never report; a stray report is ignored all the
    // same, so an older skin can never dress the scene over the one asked last.
    if (skin != skinAsked) return;
    if (GameModel::skinExceptionFlag == 0) {
        updateSkin(skin);
        return;
    }
    // The restore of skin 0 failed as well. The overlay is lifted over the scene as it stands, and
    // lastSkin keeps its old value because updateSkin is not run. Trying again here could loop for
    // ever.
    if (skin0Restore) {
        if (auto* a = skinSwapIBlock ? skinSwapIBlock->getComponent<engine::Animation>() : nullptr)
            a->play(kFadeClip);
        // Stops a hide that is still waiting, so a single timer decides when the overlay goes.
        if (iBlockRoutine_) stopRoutine(iBlockRoutine_);
        iBlockRoutine_ = startRoutine(deactivateIBlock());
        return;
    }
    engine::Log::error("Load Skin Exception for skin " + std::to_string(skin) + "Reload Skin 0");
    // Must be set before setSkin so that the reports of that reload find it and take the branch
    // above if they fail too.
    skin0Restore = true;
    setSkin();
}

engine::Routine UIController::deactivateIBlock() {
    co_await engine::wait(kIBlockHideDelay);
    // The handle is cleared as soon as the wait is over, so other code does not try to stop a
    // routine that has already passed its only suspension point.
    iBlockRoutine_.clear();
    // Tested after the wait, since the overlay may have gone in the meantime.
    if (!skinSwapIBlock) co_return;
    if (auto* a = skinSwapIBlock->getComponent<engine::Animation>()) {
        // Leaves the clip stopped on its first frame, so the overlay does not appear half faded
        // the next time it is shown.
        a->stop();
        a->rewind(kFadeClip);
        a->sampleAt(kFadeClip, 0);
    }
    skinSwapIBlock->setActive(false);
}

engine::Routine UIController::reenablePickTileDialog(engine::GameObject* dialog) {
    // The serial is taken while the dialog is known to be alive. An address alone is not enough
    // after the wait, because a new object could occupy it.
    const uint64_t serial = dialog->serial();
    co_await engine::endOfFrame();
    // The dialog may have been destroyed with its pane meanwhile; only the same live object returns.
    engine::GameObject* now = sceneObject("Canvas/PickTileDialog");
    if (theCanvas) now = theCanvas->findQuiet("PickTileDialog");
    // The pointers are compared first, and serial() is called on the object just found in the
    // scene, so a destroyed dialog is never dereferenced.
    if (now == dialog && now->serial() == serial) dialog->setActive(true);
}

// ---- dressing the scene ----

void UIController::updateSkin(int32_t n) {
    const SkinsDB& db = skins();
    // Without an atlas all the groups below are skipped, even those that read only the database.
    // The steps after the block still run, so the overlay lifts either way.
    if (const auto atlasPtr = GameModel::skinMainAtlas) {
        const engine::SpriteAtlas& atlas = *atlasPtr;

        // Group 1: sprites.
        setAtlasSprite(sceneObject("Background"), atlas, "SetupBackground");
        setAtlasSprite(sceneObject("Foreground"), atlas, "SetupForeground");
        setAtlasSprite(wordsObject, atlas, "WordsSolvedBG");
        setAtlasSprite(child(wordsObject, "WordsBubble"), atlas, "WordsFoundBubble");
        setAtlasSprite(child(progressBar, "BG"), atlas, "ProgressBG");
        setAtlasSprite(child(progressBar, "Frame"), atlas, "ProgressFrame");
        // The fill comes from the resource store by skin number and not from the atlas: skin 12
        // loads "ProgressFills/ProgressFill12".
        const std::string fill = "ProgressFills/ProgressFill" + std::to_string(n);
        showSprite(child(progressBar, "Fill"), engine::Resources::loadSprite(fill), fill);
        setAtlasSprite(prefsButton, atlas, "ButSettings");
        setAtlasSprite(backButton, atlas, "ButBack");
        setAtlasSprite(playNextLevelButton, atlas, "ButPlayNext");
        setAtlasSprite(tournamentsInfoButton, atlas, "ButTournamentsP");
        // Chooses which mosaic-selection sprite the swap button shows; without preferences it is
        // number 0.
        const int32_t mShow = GameModel::gamePrefs ? GameModel::gamePrefs->mShow : 0;
        setAtlasSprite(swapMosaicButton, atlas, "MosaicSel" + std::to_string(mShow));
        setAtlasSprite(leaderboardButton, atlas, "ButLeaderboard");
        setAtlasSprite(tournamentsMainButton, atlas, "ButTournaments");
        setAtlasSprite(mosaicMainButton, atlas, "ButMosaic");
        setAtlasSprite(landmarksMainButton, atlas, "ButLandmarks");
        setAtlasSprite(mosaicButton, atlas, "ButMosaic");
        setAtlasSprite(galleryButton, atlas, "ButGallery");
        setAtlasSprite(rewardWheelButton, atlas, "RewardsWheel");
        setAtlasSprite(child(rewardWheelButton, "Layer2"), atlas, "RewardsWheelL2");
        setAtlasSprite(child(rewardWheelButton, "Layer3"), atlas, "RewardsWheelL3");
        // Without preferences this falls back to 1, which shows the lock. A value of 5 is still
        // locked and 6 is the first to show the path button.
        const int32_t mMax = GameModel::gamePrefs ? GameModel::gamePrefs->mMax : 1;
        // The mosaic paths stay locked until the player has finished five pictures.
        if (mMax <= 5)
            showSprite(mosaicPathButton, engine::Resources::sprite("Atlases/FixedAtlas", "ButMPathLock"),
                       "ButMPathLock");
        else
            setAtlasSprite(mosaicPathButton, atlas, "ButMPath");
        for (engine::GameObject* owner : {rewardButton, inviteButton, goldIndicator, invitePane})
            setAtlasSprite(child(owner, "Icon"), atlas, "GoldCoin");
        setAtlasSprite(child(completeMosaicPane, "CompleteGold/Icon"), atlas, "GoldCoin");
        setAtlasSprite(child(mosaicTokenIndicator, "Icon"), atlas, "MosaicToken");
        setAtlasSprite(child(rewardWheel, "WheelMech/Wheel/Layer1"), atlas, "RewardsWheel");
        setAtlasSprite(child(rewardWheel, "WheelMech/Wheel/Layer2"), atlas, "RewardsWheelL2");
        setAtlasSprite(child(rewardWheel, "WheelMech/Wheel/Layer3"), atlas, "RewardsWheelL3");
        setAtlasSprite(child(crosswordSolverPane, "ClueBubble"), atlas, "BoardTop");
        setAtlasSprite(child(crosswordSolverPane, "WordBubble"), atlas, "WordsRemainBubble");
        if (storeContent) {
            std::vector<engine::Image*> images;
            storeContent->getComponentsInChildren<engine::Image>(images, true);
            // Store items are found by object name, so renaming a "Bonus" or "Coin" object leaves
            // it without the skin's art.
            for (engine::Image* img : images) {
                const std::string& name = img->gameObject()->name();
                if (name == "Bonus") setAtlasSprite(img->gameObject(), atlas, "Starburst");
                if (name == "Coin") setAtlasSprite(img->gameObject(), atlas, "GoldCoin");
            }
        }

        // Group 2: the progress-bar fill's shader.
        if (auto* m = materialOf(child(progressBar, "Fill"))) {
            // The block has fixed columns: three characters of brightness in tenths, two of size,
            // three of speed in tenths. "01505020" gives brightness 1.5, size 5 and speed 2.
            // Columns missing from a short block read as 0.
            const std::string block = db.pbParams(n, "pbhl");
            m->setColor("AmpColor", db.elementColor(n, "pbhl", 1));
            m->setFloat("Brightness", blockNumber(block, 0, 3) / 10);
            m->setFloat("Size", blockNumber(block, 3, 2));
            m->setFloat("Speed", blockNumber(block, 5, 3) / 10);
        }

        // Group 3: the reward wheel's rings.
        if (auto* l2 = child(rewardWheelButton, "Layer2")) l2->transform().localRotationZ = ringAngle(n, 2);
        if (auto* l3 = child(rewardWheelButton, "Layer3")) l3->transform().localRotationZ = ringAngle(n, 3);
        const char* ringEmitters[] = {"WheelMech/Wheel/Layer1/PGen", "WheelMech/Wheel/Layer2/PGen",
                                      "WheelMech/Wheel/Layer3/PGen"};
        // Rings count from 1 in the skin table and from 0 in the array, hence the ring - 1.
        for (int32_t ring = 1; ring <= 3; ++ring) {
            engine::GameObject* gen = child(rewardWheel, ringEmitters[ring - 1]);
            if (!gen) continue;
            // Puts the emitter straight up from the ring's centre at the skin's radius, clearing
            // any sideways or depth offset it had.
            gen->transform().localPosition = {0, db.rewardWheelPartRad(n, ring), 0};
            if (auto* ps = emitter(gen)) ps->setStartColor(db.rewardWheelPartColor(n, ring));
        }

        // Group 4: texts. A skin with dark clue text lightens the HUD tints instead of darkening them.
        const engine::Color p = db.elementColor(n, "pric", 1);
        const engine::Color c = db.elementColor(n, "ctxt", 1);
        // Darkness is judged by the red channel alone, so a clue colour low in red but bright in
        // green still counts as dark.
        const bool dark = c.r < 0.5f;
        // Lightening moves each channel by a fraction of its distance to 1; darkening scales it
        // towards 0. For a channel of 0.5, tint(0.3f, 0.7f) gives 0.65 on a dark-text skin and
        // 0.35 otherwise.
        const auto tint = [&](float lighten, float darken) {
            if (!dark) return engine::Color{p.r * darken, p.g * darken, p.b * darken, 1};
            return engine::Color{p.r + (1 - p.r) * lighten, p.g + (1 - p.g) * lighten,
                                 p.b + (1 - p.b) * lighten, 1};
        };
        // Skin 3 takes black here whatever its clue colour is.
        setTextColor(tournamentsMainButtonTime,
                     n == 3 || dark ? engine::Color{0, 0, 0, 1} : engine::Color{1, 1, 1, 1});
        // This label is darkened on every skin and does not go through tint.
        setTextColor(child(crosswordSolverPane, "WordsRemain"), {p.r * 0.4f, p.g * 0.4f, p.b * 0.4f, 1});
        setTextColor(child(crosswordSolverPane, "LevelInfo"), tint(0.1f, 0.4f));
        setTextColor(child(crosswordSolverPane, "WordsInfo"), tint(0.3f, 0.7f));
        setTextColor(child(crosswordSolverPane, "Clue"), c);
        // The clue sits on the skin's bubble art, light or dark; an outline of the opposite lightness
        // keeps it readable on every skin.
        if (auto* clue = uisupport::textAt(child(crosswordSolverPane, "Clue"), "")) {
            clue->outlineColor = dark ? engine::Color{1, 1, 1, 0.85f} : engine::Color{0, 0, 0, 0.85f};
            clue->outlineWidth = 0.25f;
        }
        setTextColor(child(mosaicSolver, "Board/MosaicLabel"), c);

        // Group 5: pane gradients.
        engine::GameObject* pickTile =
            theCanvas ? theCanvas->findQuiet("PickTileDialog") : sceneObject("Canvas/PickTileDialog");
        if (pickTile) {
            setGradientCode(pickTile, n, "obbg");
            // A gradient written from code shows once its mesh is rebuilt, which re-activation does.
            // A dialog that was hidden stays hidden.
            if (pickTile->activeSelf()) {
                // Switched off only after the new colours are stored, so the rebuild on return
                // picks them up. The routine brings the dialog back at the end of the frame.
                pickTile->setActive(false);
                startRoutine(reenablePickTileDialog(pickTile));
            }
        }
        setGradientCode(child(galleryPane, "Frame"), n, "mgbg");
        setGradientCode(child(galleryPane, "ScrollView"), n, "mgfg");
        setGradientCode(child(mosaicPathPane, "Frame"), n, "stbg");
        setGradientCode(child(avatarPane, "Frame"), n, "idbg");
        for (engine::GameObject* pane : {whatsNewPane, tournamentInfoPane, tourCompleteDialog, invitePane})
            setGradientCode(child(pane, "Frame"), n, "wnbg");
        for (engine::GameObject* pane : {tournamentRewardPane, referralRewardPane})
            setGradientCode(child(pane, "Frame"), n, "trbg");
        setGradientCode(rateMosaicPane, n, "obbg");
        setGradientCode(reportCluePane, n, "obbg");
        for (engine::GameObject* pane : {completeMosaicPane, completeMosaicConfirmPane, mpathLockDialog})
            setGradientCode(child(pane, "Frame"), n, "obbg");
        const engine::Color s1 = db.elementColor(n, "stfg", 1);
        const engine::Color s2 = db.elementColor(n, "stfg", 2);
        for (UIGradient* g : gradientsUnder(storeContent)) {
            // The price ovals take the same two colours in reverse order, so their gradient runs
            // against that of the other store elements.
            const bool priceOval = g->gameObject()->name() == "PriceOval";
            g->m_color1 = priceOval ? s2 : s1;
            g->m_color2 = priceOval ? s1 : s2;
        }
        for (engine::GameObject* pane : {rulesPane, faqPane})
            for (UIGradient* g : gradientsUnder(child(pane, "Scroll View/Viewport/Content"))) {
                g->m_color1 = s1;
                g->m_color2 = s2;
            }

        // Group 6: the board colour and the word-count sound.
        pbColor = p;
        if (auto* sfx = sceneObject("WordsUpdateSFX"))
            if (auto* src = sfx->getComponent<engine::AudioSource>())
                src->setPitch(db.elementPitch(n, "lcp"));

        // Group 7: the word-found particles keep their key times and take the skin's four colours.
        if (auto* ps = emitter(child(wordParticlesRoot, "WordParticles"))) {
            // The keys are fetched, recoloured and written back whole, which is what preserves
            // their times. Keys past the fourth keep their old colour, and a gradient with fewer
            // keys uses only the first codes.
            std::vector<engine::GradientColorKey> keys = ps->colorOverLifetime();
            for (size_t k = 0; k < keys.size() && k < 4; ++k)
                keys[k].color = db.elementHDRColor(n, "gept", static_cast<int32_t>(k) + 1);
            ps->setColorOverLifetime(std::move(keys));
        }

        // Group 8: the mosaic's piece and hint particles.
        const engine::Color piece = db.elementColor(n, "wfpt", 1);
        for (const char* name : {"PGenPiece0", "PGenPiece1", "PGenPiece2", "PHintPiece"})
            if (auto* ps = emitter(child(mosaicSolver, name))) ps->setStartColor(piece);
    }
    // Set only now that the scene is dressed. manageParticles and checkSuspendedParticles go by
    // this value, so they follow the skin on show and not one still loading.
    GameModel::lastSkin = n;
    if (auto* a = skinSwapIBlock ? skinSwapIBlock->getComponent<engine::Animation>() : nullptr)
        a->play(kFadeClip);
    // A hide already under way is replaced, so the full delay runs from the fade just started.
    if (iBlockRoutine_) stopRoutine(iBlockRoutine_);
    iBlockRoutine_ = startRoutine(deactivateIBlock());
}

// ---- theme effect ----

engine::GameObject* UIController::livePFXRoot() const {
    if (!pfxRoot || !curPFXRoot) return nullptr;
    // Compared by address only: a replaced effect may already be gone.
    for (const auto& ch : pfxRoot->children())
        if (ch.get() == curPFXRoot) return ch->destroyPending() ? nullptr : curPFXRoot;
    // Reached when the effect is no longer among the children. Callers see the same null as for no
    // effect and do not touch the stale pointer.
    return nullptr;
}

void UIController::setPFX(int32_t skin) {
    // An effect still loading for an earlier skin must not land after this one.
    if (pfxRoutine_) stopRoutine(pfxRoutine_);
    pfxRoutine_.clear();
    // Dropped before the children are destroyed, so the pointer does not go on naming an effect
    // that is on its way out.
    curPFXRoot = nullptr;
    if (pfxRoot)
        for (const auto& ch : pfxRoot->children()) ch->destroy();
    // With particles switched off the old effect is still removed above, and nothing takes its
    // place.
    if (GameModel::gamePrefs && GameModel::gamePrefs->spart) pfxRoutine_ = startRoutine(loadPFXAsync(skin));
}

engine::Routine UIController::loadPFXAsync(int32_t skin) {
    // The resource store answers in a later frame.
    co_await engine::nextFrame();
    // Nothing below suspends, so from here the routine runs to its end and no longer needs a
    // handle by which setPFX could stop it.
    pfxRoutine_.clear();
    engine::Engine* eng = engine::Engine::current();
    if (!eng || !pfxRoot) co_return;
    const std::string name = "PFX/Theme" + std::to_string(skin);
    // A skin without a theme template simply has no effect, and curPFXRoot stays null as setPFX
    // left it.
    if (!eng->activeScene().findTemplate(name)) co_return;
    eng->activeScene().instantiate(name, pfxRoot);
    curPFXRoot = nullptr;
    // The first child that lives on: the effects it replaces are still there until the frame ends.
    for (const auto& ch : pfxRoot->children())
        if (!ch->destroyPending()) {
            curPFXRoot = ch.get();
            break;
        }
    engine::GameObject* fx = curPFXRoot;
    if (!fx) co_return;
    // Shifts the parts with the background. For a height of 2 * b + 5, an offset of 0 gives 5 and
    // one of 0.5 gives 6.
    const float b = GameModel::bgOffset;
    switch (skin) {
        case 905:
            placePart(fx, "Theme905-2", {0, 2 * b + 5, 9});
            placePart(fx, "Theme905-3", {0, 2 * b + 5, 9});
            break;
        case 11:
            placePart(fx, "Theme11-1", {0, 4 * b - 4.5f, 10});
            placePart(fx, "Theme11-2", {0, 2 * b + 5, 9});
            placePart(fx, "Theme11-4", {0, 4 * b - 3.2f, 9.5f});
            placePart(fx, "Theme11-5", {6, 4 * b - 2.5f, 9.3f});
            // A new emitter runs; the next screen change decides whether it is suspended.
            partSusp = false;
            break;
        case 12:
            if (auto* ps = emitter(effectPart(fx, "Theme12-2"))) {
                // The cloud size shrinks as the offset grows: an offset of 0.5 gives 1.5 and 2.
                ps->setStartSize(2.5f - 2 * b, 3 - 2 * b);
                ps->setRateOverTime(12);
            }
            placePart(fx, "Theme12-3", {0, 4 * b - 4.7f, 0});
            placePart(fx, "Theme12-4", {6, 4 * b - 4.2f, -20});
            // The storm begins at rest: rain on, storm emitter at 0 and its sound stopped.
            // manageParticles raises the rates and starts the sound when the window comes round.
            setPartRate(fx, "Theme12-1", 75);
            if (auto* storm = effectPart(fx, "Theme12-5")) {
                if (auto* ps = emitter(storm)) ps->setRateOverTime(0);
                if (auto* src = storm->getComponent<engine::AudioSource>()) src->stop();
            }
            break;
        default:
            break;
    }
}

// Drives the per-skin particle behaviour from the current state and skinTime. It keeps no timer of
// its own, so the effect changes only as often as it is called.
void UIController::manageParticles() {
    if (!GameModel::gamePrefs || !GameModel::gamePrefs->spart) return;
    engine::GameObject* fx = livePFXRoot();
    if (GameModel::lastSkin == 0) {
        auto* ps = emitter(fx);
        if (!ps) return;
        // Any state other than the main screen resets the speed to 1, which ends a gust left
        // running there.
        float speed = 1;
        if (curState == UI_IN_MAIN) {
            // Now and then the main screen's particles gust.
            const int r = rnd.range(0, 10);
            // Each call draws afresh, so a gust lasts until the next one: 0 gives triple speed, 1
            // double, anything else normal.
            speed = r == 0 ? 3 : (r == 1 ? 2 : 1);
        }
        ps->setSimulationSpeed(speed);
        return;
    }
    if (GameModel::lastSkin != 12) return;
    // Folds the running clock into one cycle: a skinTime of 370 gives t = 70, well inside the
    // storm.
    const float t = std::fmod(skinTime, kStormCycle);
    if (t < kStormStart || t > kStormEnd) {
        // Rearms the sound for the next storm. The rates are not touched here; the calls between
        // 120 and 124 have to bring them back to rest.
        skinSoundTrig = false;
        return;
    }
    // An effect that is hidden, still loading or lacks its rain part is skipped before the trigger
    // is set, so the sound can still start later in the same window.
    if (!fx || !fx->activeInHierarchy() || !effectPart(fx, "Theme12-1")) return;
    const StormRates rates = stormRates(t);
    setPartRate(fx, "Theme12-1", static_cast<float>(rates.rain));
    setPartRate(fx, "Theme12-5", static_cast<float>(rates.storm));
    setPartRate(fx, "Theme12-2", static_cast<float>(rates.clouds));
    if (t > 60 && !skinSoundTrig) {
        changeFrameInterval(1);
        // Set even when sound effects are off, so turning them on in mid-storm stays silent until
        // the next cycle. It also keeps later calls from restarting the sound.
        skinSoundTrig = true;
        if (GameModel::gamePrefs->sfxOn == 1)
            if (auto* storm = effectPart(fx, "Theme12-5"))
                if (auto* src = storm->getComponent<engine::AudioSource>()) src->play();
    }
}

void UIController::checkSuspendedParticles() {
    const bool inMain = curState == UI_IN_MAIN;
    // partSusp already matches the screen, so there is nothing to switch. This spares the search
    // for the part on most calls between screen changes.
    if (partSusp == !inMain) return;
    if (GameModel::lastSkin != 11) return;
    engine::GameObject* part = effectPart(livePFXRoot(), "Theme11-3");
    auto* ps = emitter(part);
    // partSusp is left unchanged when the part is missing, for example while the effect loads, so
    // the next call tries again.
    if (!ps) return;
    ps->setEmissionEnabled(inMain);
    // Recorded only after the emitter was actually switched, to keep the flag true to its state.
    partSusp = !inMain;
}
