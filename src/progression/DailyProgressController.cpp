// The monthly daily-puzzle calendar pane: 26 checks in four series with their rewards, and the timed
// reveal of a new solve (check, avatar or wheel, avatar fly-out, gold and item fly-ins, next series).
#include "progression/DailyProgressController.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "content/SkinsDB.h"
#include "model/GameModel.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Particles.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "progression/SceneLookup.h"
#include "puzzle/CrosswordController.h"
#include "storage/Prefs.h"
#include "ui/CurrencyController.h"
#include "ui/ItemFlyIn.h"
#include "ui/UIController.h"
#include "ui/UIGradient.h"

namespace {

// Atlas asked for by avatarSprite at each lookup. It is separate from the skin's main atlas, so
// avatars can show while the skin atlas is still missing.
constexpr const char* kAvatarAtlas = "Atlases/AvatarAtlas";
// Series value standing for the extra-day reward of a solve past the 26th.
constexpr int32_t kExtraDaySeries = 5;

// The item fly-ins of a series end: icon path under "Series" + n and the delays.
struct FlyIn {
    const char* icon;
    // Seconds counted from doDailyProgressReward, not from the previous fly-in, so a delay changed
    // here must still fall after the gold at 4.5 and before the next series at 7.0.
    float delay;
};
// An icon listed twice flies twice: series 2 sends Reward2 at 5.6 and 5.7 and Reward3 at 5.8 and
// 5.9. A series outside 0 to 3 gets the empty list, so callers can loop without a check.
const std::vector<FlyIn>& seriesFlyIns(int32_t series) {
    static const std::vector<FlyIn> table[4] = {
        {{"Reward2/Icon", 5.6f}, {"Reward3/Icon", 5.8f}},
        {{"Reward2/Icon", 5.6f}, {"Reward3/Icon", 5.8f}},
        {{"Reward2/Icon", 5.6f}, {"Reward2/Icon", 5.7f}, {"Reward3/Icon", 5.8f}, {"Reward3/Icon", 5.9f}},
        {{"Reward2/Icon", 5.6f}, {"Reward3/Icon", 5.7f}, {"Reward3/Icon", 5.8f}},
    };
    static const std::vector<FlyIn> none;
    return series >= 0 && series < 4 ? table[series] : none;
}

// The delayed reveals ask this again after their wait, because the player may have left the pane
// in the meantime.
bool paneShowing() {
    return GameModel::theUIState == UIController::UI_IN_DAILYPROGRESS;
}

bool sfxOn() {
    return GameModel::gamePrefs && GameModel::gamePrefs->sfxOn == 1;
}

// Falls back to an empty database while none is loaded, so colour lookups need no null check. The
// static object keeps the returned reference valid.
const SkinsDB& skins() {
    static const SkinsDB empty;
    return GameModel::theSkinsDB ? *GameModel::theSkinsDB : empty;
}

std::string seriesName(int32_t series) {
    return "Series" + std::to_string(series);
}

// Avatar sprites are named by number, padded to four digits: 7 becomes "0007". The buffer holds
// the longest 32-bit value with its sign.
std::string avatarName(int32_t number) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", number);
    return buf;
}

// The sprite of the skin's main atlas, or nothing while that atlas is not loaded.
std::shared_ptr<const engine::Sprite> skinSprite(const std::string& name) {
    auto atlas = GameModel::skinMainAtlas;
    return atlas ? atlas->sprite(name) : nullptr;
}

std::shared_ptr<const engine::Sprite> avatarSprite(const std::string& name) {
    auto atlas = engine::Resources::loadAtlas(kAvatarAtlas);
    return atlas ? atlas->sprite(name) : nullptr;
}

// Sets a skin sprite only while the skin's atlas is loaded; otherwise the image keeps its sprite.
void setSkinSprite(engine::GameObject* go, const std::string& name) {
    if (!go || !GameModel::skinMainAtlas) return;
    engine::showSprite(go, skinSprite(name), name);
}

engine::Image* imageOf(engine::GameObject* go) {
    return go ? go->getComponent<engine::Image>() : nullptr;
}

void setMaterial(engine::GameObject* go, const engine::MaterialParams& m) {
    if (engine::Image* i = imageOf(go)) i->material = m;
}

void setGradient(engine::GameObject* go, engine::Color c1, engine::Color c2) {
    if (auto* g = go ? go->getComponent<UIGradient>() : nullptr) {
        g->m_color1 = c1;
        g->m_color2 = c2;
    }
}

// Moves the particle system onto the target before playing it. The stop comes first so that a
// system still running from an earlier reveal begins again at the new place. Does nothing when
// either object is missing.
void restartAt(engine::GameObject* ps, engine::GameObject* at) {
    if (!ps || !at) return;
    ps->setWorldPosition(at->worldPosition());
    if (auto* p = ps->getComponent<engine::ParticleSystem>()) {
        p->stop();
        p->play();
    }
}

// A straight two-key curve over one second, the length of the avatar's flight.
engine::AnimationCurve line(float from, float to) {
    return engine::AnimationCurve{{0, from}, {1, to}};
}

}  // namespace

// Reading stops at the first field that fails, so the ones after it keep their defaults and the
// result is false. The shader name goes through a local string, and an empty one leaves
// disabledMaterial as it was.
bool DailyProgressController::readFields(engine::ComponentFields& f) {
    std::string shader;
    const bool ok =
        f.ref("dailyProgressPane", &dailyProgressPane) && f.ref("leaderboardButton", &leaderboardButton) &&
        f.ref("goldIndicator", &goldIndicator) && f.ref("checkRevealPS", &checkRevealPS) &&
        f.ref("avatarRevealPS", &avatarRevealPS) && f.ref("cardRevealPS", &cardRevealPS) &&
        f.get("disabledMaterial", shader) && f.get("avatarAnimatorTemplate", avatarAnimatorTemplate);
    if (!shader.empty()) disabledMaterial.shader = shader;
    return ok;
}

// Passes each scene object pointer through the remap. A new GameObject field has to join this
// list, or it would keep pointing at the old object.
void DailyProgressController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    for (engine::GameObject** r : {&dailyProgressPane, &leaderboardButton, &goldIndicator, &checkRevealPS,
                                   &avatarRevealPS, &cardRevealPS})
        *r = remap(*r);
}

// Takes either a number of solves or a zero-based check index. For a count it gives the series in
// progress, for an index the series holding that check: 5 solves means series 1 is under way, and
// check 5 is the first of series 1. From 18 up the answer stays 3.
int32_t DailyProgressController::dailyCurSeries(int32_t solves) {
    if (solves < 5) return 0;
    if (solves < 11) return 1;
    if (solves < 18) return 2;
    return 3;
}

// First check index of a series; these starts must agree with the limits in dailyCurSeries. Series
// 4 gives 26, one past the last check.
int32_t DailyProgressController::dailySeriesStart(int32_t series) {
    switch (series) {
        case 1:
            return 5;
        case 2:
            return 11;
        case 3:
            return 18;
        case 4:
            return 26;
        default:
            return 0;
    }
}

// Series 0 to 3 hold 5, 6, 7 and 8 checks, 26 together, which matches the gaps between the starts
// 0, 5, 11, 18 and 26.
int32_t DailyProgressController::dailySeriesLength(int32_t series) {
    return series >= 1 && series <= 3 ? series + 5 : 5;
}

int32_t DailyProgressController::dailySeriesComplete(int32_t solves) {
    return CrosswordController::dailySeriesComplete(solves);
}

// Finds a child of the pane by path. The result may be null, which the sprite, material and
// gradient helpers accept as nothing to do.
engine::GameObject* DailyProgressController::part(const std::string& path) const {
    return dailyProgressPane ? dailyProgressPane->findQuiet(path) : nullptr;
}

// The stored dpAvS shifts the whole run of avatars: with dpAvS at 4, series 2 shows kFirstAvatar +
// 6. Without preferences the shift is 0.
int32_t DailyProgressController::avatarNumber(int32_t series) const {
    const int32_t avs = GameModel::gamePrefs ? GameModel::gamePrefs->dpAvS : 0;
    return kFirstAvatar + avs + series;
}

// Tells whether the series still has an avatar to give. Once the number passes the last offset,
// the series shows the wheel instead.
bool DailyProgressController::avatarSeries(int32_t series) const {
    return avatarNumber(series) - kFirstAvatar <= kLastAvatarOffset;
}

// Takes the two gradient colours from the skin under "dps0" to "dps3". Other series numbers are
// ignored.
void DailyProgressController::setSeriesPaneColor(int32_t series) {
    if (series < 0 || series > 3) return;
    const std::string code = "dps" + std::to_string(series);
    setGradient(part(seriesName(series)), skins().elementColor(GameModel::lastSkin, code, 1),
                skins().elementColor(GameModel::lastSkin, code, 2));
}

// Draws the whole calendar at once for a number of solves, without animation.
// doDailyProgressReward then plays a new solve on top, so to see that solve revealed the pane has
// to be drawn with the count before it, as the demo does with 0 before solve 1.
void DailyProgressController::setupDailyProgressPane(int32_t solves, bool complete) {
    if (!dailyProgressPane) return;
    const Prefs* p = GameModel::gamePrefs.get();
    const int32_t skin = GameModel::lastSkin;

    engine::GameObject* frame = part("Frame");
    setGradient(frame, skins().elementColor(skin, "dpbg", 1), skins().elementColor(skin, "dpbg", 2));
    // The frame and the four series are switched off while they are set up, and refreshUIMaterial
    // switches them on again at the end of the frame.
    if (frame) frame->setActive(false);

    if (auto* month = part("Month"); month)
        if (auto* t = month->getComponent<engine::Text>()) {
            t->text = GameModel::monthName(p ? p->dpMon : 0);
            // The month uses the skin's "pric" colour at half brightness and half opacity.
            const engine::Color c = skins().elementColor(skin, "pric", 1);
            t->color = {c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, 0.5f};
        }

    // The series in progress; those after it are drawn as not yet reached.
    const int32_t a = dailyCurSeries(solves);
    if (GameModel::skinMainAtlas) {
        // With 5 solves, checks 0 to 4 are marked and check 5 is the start check if dpFlg is 1 or
        // complete is set. Checks 6 to 10 are open, as is check 5 otherwise, and 11 to 25 belong
        // to later series and get "CheckNone". The order of the tests matters, since the start
        // check must win over the plain ones.
        for (int32_t b = 0; b < kMarks; ++b) {
            const int32_t c = dailyCurSeries(b);
            const char* sprite = "Checkno";
            if (b < solves)
                sprite = "Checkmark";
            else if (b == solves && ((p && p->dpFlg == 1) || complete))
                sprite = "Checkstart";
            else if (c > a)
                sprite = "CheckNone";
            setSkinSprite(part(seriesName(c) + "/Check" + std::to_string(b)), sprite);
        }
    }

    for (int32_t j = 0; j < 4; ++j) {
        const std::string s = seriesName(j);
        setSkinSprite(part(s + "/Reward/Icon"), "GoldCoin");
        engine::GameObject* avatar = part(s + "/Avatar");
        engine::GameObject* wheel = part(s + "/Wheel");
        const std::vector<engine::GameObject*> wheelParts = {wheel, part(s + "/Wheel/Layer2"),
                                                             part(s + "/Wheel/Layer3")};
        // Avatar and wheel share the series' reward place, so one is switched on and the other
        // off. Both are set each time, because the choice can differ from the previous setup.
        if (avatarSeries(j)) {
            if (avatar) avatar->setActive(true);
            if (wheel) wheel->setActive(false);
            const std::string n = avatarName(avatarNumber(j));
            if (auto sprite = avatarSprite(n)) {
                // A finished series shows its avatar in full, the current one shows the same
                // sprite with the disabled material, and a later one shows the separate sprite
                // whose name ends in "D". The material is reset in the other cases so that an
                // earlier setup's disabled look does not stay.
                if (solves >= kSeriesEnds[j]) {
                    engine::showSprite(avatar, sprite, n);
                    setMaterial(avatar, {});
                } else if (j == a) {
                    engine::showSprite(avatar, sprite, n);
                    setMaterial(avatar, disabledMaterial);
                } else {
                    engine::showSprite(avatar, avatarSprite(n + "D"), n + "D");
                    setMaterial(avatar, {});
                }
            } else {
                // An avatar the atlas lacks leaves the image empty.
                engine::showSprite(avatar, nullptr, "");
                setMaterial(avatar, {});
            }
        } else {
            if (avatar) avatar->setActive(false);
            if (wheel) wheel->setActive(true);
            const char* ringSprites[3] = {"RewardsWheel", "RewardsWheelL2", "RewardsWheelL3"};
            for (size_t r = 0; r < wheelParts.size(); ++r) {
                setSkinSprite(wheelParts[r], ringSprites[r]);
                // All three wheel layers get the same material, as they are separate images and
                // would otherwise show a half-disabled wheel.
                setMaterial(wheelParts[r],
                            solves < kSeriesEnds[j] ? disabledMaterial : engine::MaterialParams{});
            }
        }
        if (j > a) {
            // Series not yet reached share a pale gradient, the average of the first "dps0" colour
            // with light grey. A channel of 0.4 becomes 0.6 for the first colour and 0.5 for the
            // second.
            const engine::Color c = skins().elementColor(skin, "dps0", 1);
            setGradient(part(s), {(c.r + 0.8f) / 2, (c.g + 0.8f) / 2, (c.b + 0.8f) / 2, 1},
                        {(c.r + 0.6f) / 2, (c.g + 0.6f) / 2, (c.b + 0.6f) / 2, 1});
        } else {
            setSeriesPaneColor(j);
        }
        if (auto* series = part(s)) series->setActive(false);
    }

    setSkinSprite(part("EDReward/Icon"), "GoldCoin");
    startRoutine(refreshUIMaterial());
}

// Switches on the objects that setup or dailyRevealNextSeries switched off. Waiting for the end of
// the frame keeps them off while the rest of that frame's changes are made. A further object
// hidden during setup needs its name in this list to come back.
engine::Routine DailyProgressController::refreshUIMaterial() {
    co_await engine::endOfFrame();
    for (const char* name : {"Frame", "Series0", "Series1", "Series2", "Series3"})
        if (auto* go = part(name)) go->setActive(true);
}

// Schedules the reveal of one solve; `solved` is the count including the new one. The routines run
// side by side and are ordered by their delays alone: check at 1.0, avatar at 2.0, its flight at
// 3.5, gold at 4.5, items from 5.6, next series at 7.0. A count past 26 gives just the extra-day
// gold, and one below 1 starts no reveal.
void DailyProgressController::doDailyProgressReward(int32_t solved) {
    if (solved > kMarks) {
        startRoutine(dailySeriesGoldReward(1.0f, kExtraDaySeries));
    } else if (solved >= 1) {
        // The series comes from the check's index, not the count. Solve 5 is check 4 in series 0,
        // while the count 5 would already give series 1.
        const int32_t i = solved - 1;
        const int32_t s = dailyCurSeries(i);
        startRoutine(dailyCheckReveal(1.0f, s, i));
        if (dailySeriesComplete(solved) != 0) {
            startRoutine(dailyAvatarReveal(2.0f, s));
            startRoutine(dailyAvatarDrop(3.5f, s));
            startRoutine(dailySeriesGoldReward(4.5f, s));
            for (const FlyIn& f : seriesFlyIns(s))
                startRoutine(dailyItemRewardAnimate(seriesName(s) + "/" + f.icon, f.delay));
            // Series 3 is the last, so nothing follows it.
            if (s < 3) startRoutine(dailyRevealNextSeries(7.0f, s + 1));
        }
    }
    GameModel::updateCloudGameScores(true);
}

// Picks the pane's audio source by its position among its audio sources: 0 for a check, 1 for an
// avatar or wheel, 2 for the next series. Reordering those components changes which sound plays.
void DailyProgressController::playPaneAudio(size_t index) {
    if (!sfxOn() || !dailyProgressPane) return;
    size_t n = 0;
    for (auto& c : dailyProgressPane->components())
        if (auto* a = dynamic_cast<engine::AudioSource*>(c.get())) {
            if (n++ == index) {
                a->play();
                return;
            }
        }
}

// Clones the template beside the pane, under the pane's parent, and makes sure it has an Animation
// for the caller to use. Returns null when nothing could be created. The caller has to arrange the
// clone's removal.
engine::GameObject* DailyProgressController::makeFlyIn(const std::shared_ptr<const engine::Sprite>& sprite,
                                                       const std::string& name) {
    engine::GameObject* parent = dailyProgressPane ? dailyProgressPane->parent() : nullptr;
    engine::Scene* scene = gameObject()->scene();
    engine::GameObject* fly = scene ? scene->instantiate(avatarAnimatorTemplate, parent) : nullptr;
    if (!fly) return nullptr;
    engine::showSprite(fly, sprite, name);
    if (!fly->getComponent<engine::Animation>()) fly->addComponent<engine::Animation>();
    return fly;
}

engine::Routine DailyProgressController::dailyCheckReveal(float delay, int32_t series, int32_t i) {
    co_await engine::wait(delay);
    if (!paneShowing()) co_return;
    engine::GameObject* check = part(seriesName(series) + "/Check" + std::to_string(i));
    restartAt(checkRevealPS, check);
    setSkinSprite(check, "Checkmark");
    playPaneAudio(0);
}

engine::Routine DailyProgressController::dailyAvatarReveal(float delay, int32_t series) {
    co_await engine::wait(delay);
    if (!paneShowing()) co_return;
    const std::string s = seriesName(series);
    restartAt(avatarRevealPS, part(s + "/Avatar"));
    if (avatarSeries(series)) {
        engine::GameObject* avatar = part(s + "/Avatar");
        const std::string n = avatarName(avatarNumber(series));
        engine::showSprite(avatar, avatarSprite(n), n);
        setMaterial(avatar, {});
    } else {
        // The wheel was drawn with the disabled material; the default one brings all three layers
        // to full colour.
        for (const char* w : {"/Wheel", "/Wheel/Layer2", "/Wheel/Layer3"}) setMaterial(part(s + w), {});
    }
    playPaneAudio(1);
}

engine::Routine DailyProgressController::dailyAvatarDrop(float delay, int32_t series) {
    co_await engine::wait(delay);
    if (!paneShowing() || !avatarSeries(series)) co_return;
    engine::GameObject* avatar = part(seriesName(series) + "/Avatar");
    const std::string n = avatarName(avatarNumber(series));
    engine::GameObject* fly = makeFlyIn(avatarSprite(n), n);
    if (!fly) co_return;
    const engine::Vec3 A = avatar ? avatar->worldPosition() : engine::Vec3{};
    const engine::Vec3 L = leaderboardButton ? leaderboardButton->worldPosition() : engine::Vec3{};
    const float u = neighbours::kCanvasUnitsPerWorldUnit;
    engine::AnimationClip clip("AvatarDrop");
    clip.setCurve("", "localPosition.x", line(A.x, L.x));
    // The avatar rises 1.5 world units in the first 0.4 seconds, then falls to 0.4 units below the
    // leaderboard button's centre, shrinking from 0.75 to nothing on the way. The factor u turns
    // those distances into canvas units.
    clip.setCurve("", "localPosition.y",
                  engine::AnimationCurve{{0, A.y}, {0.4f, A.y + 1.5f * u, 0, 0}, {1, L.y - 0.4f * u}});
    clip.setCurve("", "localPosition.z", line(0, 0));
    for (const char* axis : {"localScale.x", "localScale.y", "localScale.z"})
        clip.setCurve("", axis, line(0.75f, 0));
    auto* anim = fly->getComponent<engine::Animation>();
    anim->addClip(std::move(clip), "AvatarDrop");
    anim->play("AvatarDrop");
    // Matches the clip's one-second length; a longer clip needs a later removal.
    fly->destroy(1.0f);
    if (sfxOn())
        if (auto* a = fly->getComponent<engine::AudioSource>()) a->play();
}

engine::Routine DailyProgressController::dailySeriesGoldReward(float delay, int32_t series) {
    // Read before the wait, so the counter ends at the balance of this reward even if the gold
    // changes during the delay.
    const int32_t endBalance = GameModel::myGold;
    co_await engine::wait(delay);
    // The gold was paid before the pane opened: it flies in even after the pane was left.
    int32_t amount = 0;
    engine::GameObject* icon = nullptr;
    if (series == kExtraDaySeries) {
        amount = kExtraDayGold;
        icon = part("EDReward/Icon");
    } else {
        amount = GameModel::dailyPuzzleSeriesGoldVal(series);
        icon = part(seriesName(series) + "/Reward/Icon");
    }
    auto* gold = goldIndicator ? goldIndicator->getComponent<CurrencyController>() : nullptr;
    // A series without gold, or a missing indicator, ends the routine with no animation; the
    // balance itself is not touched here.
    if (!gold || amount <= 0) co_return;
    const engine::Vec3 from = icon ? icon->worldPosition() : engine::Vec3{};
    gold->rewardAnimation(amount, from.x, from.y, from.z, false, 0, endBalance);
}

// The path is taken by value because the caller builds it as a temporary, which is gone by the
// time the wait ends. A reference would dangle.
engine::Routine DailyProgressController::dailyItemRewardAnimate(std::string itemPath, float delay) {
    co_await engine::wait(delay);
    if (!paneShowing()) co_return;
    engine::GameObject* item = part(itemPath);
    engine::Image* icon = imageOf(item);
    engine::GameObject* fly = makeFlyIn(nullptr, "");
    if (!fly) co_return;
    // The fly-in shows the icon's own sprite, by name until the drawer has looked it up.
    if (engine::Image* shown = imageOf(fly); shown && icon) {
        shown->sprite = icon->sprite;
        shown->spriteAsset = icon->spriteAsset;
    }
    engine::Engine* eng = engine::Engine::current();
    // Items fly to the "GPIndicator" object when the engine finds one, otherwise to the gold
    // indicator.
    engine::GameObject* target = eng ? eng->findGlobal("GPIndicator") : nullptr;
    if (!target) target = goldIndicator;
    const engine::Vec3 I = item ? item->worldPosition() : engine::Vec3{};
    const engine::Vec3 G = target ? target->worldPosition() : engine::Vec3{};
    uisupport::flyItemIn(fly, I, G, 0.35f, sfxOn());
}

// Opens the following series at the end of the sequence: new colours, its avatar with the disabled
// material, and its checks open instead of "CheckNone".
engine::Routine DailyProgressController::dailyRevealNextSeries(float delay, int32_t series) {
    co_await engine::wait(delay);
    if (!paneShowing()) co_return;
    const std::string s = seriesName(series);
    engine::GameObject* pane = part(s);
    restartAt(cardRevealPS, pane);
    setSeriesPaneColor(series);
    // Hidden until refreshUIMaterial, started below, shows it again at the end of the frame.
    if (pane) pane->setActive(false);
    engine::GameObject* avatar = part(s + "/Avatar");
    const std::string n = avatarName(avatarNumber(series));
    engine::showSprite(avatar, avatarSprite(n), n);
    setMaterial(avatar, disabledMaterial);
    if (GameModel::skinMainAtlas) {
        // Series 1 starts at 5 and has 6 checks, so checks 5 to 10 are changed.
        const int32_t from = dailySeriesStart(series);
        for (int32_t b = from; b < from + dailySeriesLength(series); ++b)
            setSkinSprite(part(s + "/Check" + std::to_string(b)), "Checkno");
    }
    startRoutine(refreshUIMaterial());
    playPaneAudio(2);
}

void DailyProgressController::demoBoardAnimations() {
    startRoutine(demoRoutine());
}

// Plays the reveals solve after solve, each pass starting the next through demoBoardAnimations.
engine::Routine DailyProgressController::demoRoutine() {
    // The wait depends on the solve just shown: one that ends a series needs 8 seconds, since its
    // last reveal starts at 7.0, while a single check needs 1.
    co_await engine::wait(dailySeriesComplete(demoSolves) != 0 ? 8.0 : 1.0);
    ++demoSolves;
    // After solve 26 the count returns to 1 and the calendar is redrawn empty, so the next reveal
    // marks check 0 again.
    if (demoSolves > kMarks) {
        demoSolves = 1;
        setupDailyProgressPane(0, false);
    }
    doDailyProgressReward(demoSolves);
    demoBoardAnimations();
}
