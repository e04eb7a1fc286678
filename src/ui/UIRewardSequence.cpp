// The post-level reward sequence: word count-up, gold fly-in, progress bar, reward chest and its cards.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "content/LandmarksDB.h"
#include "content/SkinsDB.h"
#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "ui/CurrencyController.h"
#include "ui/UIController.h"

namespace {

// One step of the count-ups, in seconds.
constexpr float kStep = 0.0667f;

// May be null; callers test it before use.
Prefs* prefs() {
    return GameModel::gamePrefs.get();
}

// Only the value 1 counts as on, and missing preferences mean silence.
bool sfxOn() {
    return prefs() && prefs()->sfxOn == 1;
}

int32_t gamesPlayed() {
    return GameModel::localGamesPlayed();
}

int32_t totalWords() {
    return GameModel::gameScores ? GameModel::gameScores->local.twf : 0;
}

// 12345 -> "12,345", as the words counter shows it.
std::string groupDigits(int64_t value) {
    const bool negative = value < 0;
    // The sign is split off before grouping, so -123 does not turn into "-,123".
    std::string digits = std::to_string(negative ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in "12345" that
        // is at index 2, with three left. The i > 0 test keeps "123" from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

void setText(engine::GameObject* go, const std::string& text) {
    if (!go) return;
    if (auto* t = go->getComponent<engine::Text>()) t->text = text;
}

void play(engine::GameObject* go) {
    if (!go) return;
    if (auto* a = go->getComponent<engine::AudioSource>()) a->play();
}

void setVolume(engine::GameObject* go, float volume) {
    if (!go) return;
    if (auto* a = go->getComponent<engine::AudioSource>()) a->setVolume(volume);
}

// The sources come back in component order. playRewardSoundAfter picks by index, so reordering the
// audio components on a card changes which sound an item gets.
std::vector<engine::AudioSource*> audioSourcesOn(engine::GameObject* go) {
    std::vector<engine::AudioSource*> out;
    if (!go) return out;
    for (auto& c : go->components())
        if (auto* a = dynamic_cast<engine::AudioSource*>(c.get())) out.push_back(a);
    return out;
}

void setMaterialFloat(engine::GameObject* go, const char* name, float value) {
    if (!go) return;
    if (auto* img = go->getComponent<engine::Image>()) img->material.setFloat(name, value);
    if (auto* sr = go->getComponent<engine::SpriteRenderer>()) sr->material.setFloat(name, value);
}

// Shows a sprite on an interface image or a world sprite, whichever the object carries.
void showSprite(engine::GameObject* go, const std::string& name,
                std::shared_ptr<const engine::Sprite> asset) {
    if (!go) return;
    if (auto* img = go->getComponent<engine::Image>()) {
        img->sprite = name;
        img->spriteAsset = asset;
    }
    if (auto* sr = go->getComponent<engine::SpriteRenderer>()) {
        sr->sprite = name;
        sr->spriteAsset = asset;
    }
}

engine::AnimationCurve flatCurve(std::initializer_list<std::pair<float, float>> keys) {
    std::vector<engine::Keyframe> k;
    for (const auto& [t, v] : keys) k.push_back({t, v, 0, 0});
    return engine::AnimationCurve(std::move(k));
}

// Plays a clip built now on the progress bar's fill.
void playFillClip(engine::GameObject* fill, const char* name, engine::AnimationCurve progress,
                  engine::AnimationCurve brightness) {
    if (!fill) return;
    auto* anim = fill->getComponent<engine::Animation>();
    // The component is added on first use. The clip itself is built on each call, because its
    // start, end and brightness depend on the games played and the skin.
    if (!anim) anim = fill->addComponent<engine::Animation>();
    engine::AnimationClip clip(name);
    clip.setCurve("", "material.Progress", std::move(progress));
    clip.setCurve("", "material.Brightness", std::move(brightness));
    anim->addClip(std::move(clip), name);
    anim->play(name);
}

// The progress bar's resting brightness for the skin in use: the first three characters of its
// "pbhl" parameter block, in tenths.
float progressBrightness() {
    // The default block serves only when there is no skins database. A block starting with "2.5"
    // gives 0.25.
    std::string block = SkinsDB::kDefaultPbBlock;
    if (GameModel::theSkinsDB) block = GameModel::theSkinsDB->pbParams(GameModel::lastSkin, "pbhl");
    const std::string head = block.substr(0, std::min<size_t>(3, block.size()));
    char* end = nullptr;
    const double v = std::strtod(head.c_str(), &end);
    // strtod leaves end at the start when it reads no number, as with an empty block; the bar then
    // rests at 0.2.
    if (end == head.c_str()) return 0.2f;
    return static_cast<float>(v / 10.0);
}

// Returns a pointer into the database's own map, so it must not outlive the database. Null covers
// both a missing database and an unknown id.
const LandmarkElement* landmark(int32_t id) {
    if (!GameModel::theLandmarksDB) return nullptr;
    auto it = GameModel::theLandmarksDB->landmarks.find(id);
    return it == GameModel::theLandmarksDB->landmarks.end() ? nullptr : &it->second;
}

// The landmark's production level: -1 while undiscovered or building, 0 built, 1 to 3 producing.
int32_t productionLevel(int32_t id) {
    return GameModel::theLandmarksDB ? GameModel::theLandmarksDB->landmarkProductionLevel(id) : -1;
}

// The coins waiting in the landmark's collector now.
int32_t waitingCoins(int32_t id) {
    return GameModel::theLandmarksDB ? GameModel::theLandmarksDB->landmarkCurReward(id) : 0;
}

// Pads to two digits but does not cut longer numbers: 3 gives "03" and 123 gives "123".
std::string twoDigits(int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

// ---- start and count-up ----

void UIController::bindRewardObjects() {
    // Safe to call repeatedly: only fields that are still null are looked up, and without a scene
    // nothing changes, so a later call can finish the binding.
    engine::Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
    if (!scene) return;
    auto bind = [scene](engine::GameObject*& field, const char* name) {
        if (!field) field = scene->findGlobal(name);
    };
    bind(wordsObject, "WordsObject");
    bind(wordParticlesRoot, "WordParticlesRoot");
    bind(progressBarComp, "ProgressBarComp");
    bind(progressBar, "ProgressBar");
    bind(rewardBox, "RewardBox");
    bind(goldIndicator, "GoldIndicator");
    if (!theGameController) {
        // The controller is looked for on this object first, and on "GameSetup" only if it is not
        // there.
        theGameController = gameObject()->getComponent<GameSetupController>();
        if (!theGameController) {
            if (engine::GameObject* setup = scene->findGlobal("GameSetup"))
                theGameController = setup->getComponent<GameSetupController>();
        }
    }
}

// Entry point of the sequence. Each step starts the next with a delay of its own: particles, word
// count, gold, then by board kind the progress bar and chest, the daily pane or the end. A step
// that returns without starting its successor stops the whole chain.
void UIController::externalShowWordCountUpdate(int32_t words) {
    bindRewardObjects();
    moveToUIState(UI_IN_WORDSCOUNT, 0, false);
    wordParticlesUpdate(words);
}

void UIController::crosswordComplete(float delay, int32_t words) {
    startRoutine(crosswordCompleteAfter(delay, words));
}

engine::Routine UIController::crosswordCompleteAfter(float delay, int32_t words) {
    co_await engine::wait(delay);
    // Binding has to come before the test below, as it may be what finds the controller. Without
    // one, the count-up starts directly so the sequence still runs.
    bindRewardObjects();
    if (theGameController)
        theGameController->crosswordPuzzleComplete(words);
    else
        externalShowWordCountUpdate(words);
}

void UIController::wordParticlesUpdate(int32_t words) {
    startRoutine(wordParticlesRoutine(words));
}

engine::Routine UIController::wordParticlesRoutine(int32_t words) {
    if (sfxOn()) {
        engine::Scene* scene = gameObject()->scene();
        play(scene ? scene->findGlobal("WordsUpdateSFX") : nullptr);
    }
    co_await engine::wait(0.1);
    if (engine::GameObject* ps =
            wordParticlesRoot ? wordParticlesRoot->findQuiet("WordParticles") : nullptr) {
        // One particle is emitted for each word.
        if (auto* p = ps->getComponent<engine::ParticleSystem>()) p->emit(words);
        if (auto* a = ps->getComponent<engine::Animator>()) a->setTrigger("Spin");
    }
    // The counter's animation begins 0.1 s before the first number changes.
    animateWordCountUp(1.4f, true);
    startWordsCountUp(1.5f, words);
}

void UIController::animateWordCountUp(float delay, bool enable) {
    startRoutine(animateWordCountUpAfter(delay, enable));
}

engine::Routine UIController::animateWordCountUpAfter(float delay, bool enable) {
    co_await engine::wait(delay);
    setAnimatorBool(wordsObject, "WordCount", enable);
}

void UIController::startWordsCountUp(float delay, int32_t words) {
    startRoutine(startWordsCountUpAfter(delay, words));
}

engine::Routine UIController::startWordsCountUpAfter(float delay, int32_t words) {
    co_await engine::wait(delay);
    // Larger steps keep the count-up to 14 changes at most. For 40 words the step is 3 and the
    // count 13; with a total of 1000 the counter shows 961, 964 and so on up to 994, then 1000.
    const int32_t step = static_cast<int32_t>(words / 15.0) + 1;
    const int32_t count = words / step;
    // The total already includes this level's words, which is why the count starts from twf -
    // words + 1. The last step shows the total itself, since count times step can fall short of
    // words.
    const int32_t twf = totalWords();
    for (int32_t i = 0; i < count; ++i)
        incrementWordCount(static_cast<float>(i) * kStep, i == count - 1 ? twf : twf - words + 1 + i * step);
    animateWordCountUp(static_cast<float>(count) * kStep - 0.1f, false);
    // The number of words is also the amount of gold that flies in. With 0 words the loop above is
    // skipped and the sequence still moves on from here.
    rewardGoldAnimation(static_cast<float>(count) * kStep + 0.1f, words);
}

void UIController::incrementWordCount(float delay, int32_t count) {
    startRoutine(incrementWordCountAfter(delay, count));
}

// All steps of a count-up are started together, each with its own delay, so every one carries the
// exact number it has to show.
engine::Routine UIController::incrementWordCountAfter(float delay, int32_t count) {
    co_await engine::wait(delay);
    setText(wordsObject ? wordsObject->findQuiet("WordsValue") : nullptr, groupDigits(count));
    if (!sfxOn()) co_return;
    engine::Scene* scene = gameObject()->scene();
    // One of the attached sources is picked at random for each step. The result of rnd.range is
    // used as an index, so its upper bound has to stay exclusive.
    auto sources = audioSourcesOn(scene ? scene->findGlobal("WordCountSFX") : nullptr);
    if (!sources.empty())
        sources[static_cast<size_t>(rnd.range(0, static_cast<int>(sources.size())))]->play();
}

// ---- gold fly-in and the branch by board kind ----

void UIController::rewardGoldAnimation(float delay, int32_t gold) {
    startRoutine(rewardGoldAnimationAfter(delay, gold));
}

engine::Routine UIController::rewardGoldAnimationAfter(float delay, int32_t gold) {
    // The daily-series gold is shown by the calendar, so the fly-in stops short of it.
    const int32_t endBalance = GameModel::myGold - GameModel::playboardGameReward;
    co_await engine::wait(delay);
    if (auto* indicator = goldIndicator ? goldIndicator->getComponent<CurrencyController>() : nullptr) {
        const engine::Vec3 from = wordParticlesRoot ? wordParticlesRoot->worldPosition() : engine::Vec3{};
        indicator->rewardAnimation(gold, from.x, from.y, from.z, false, 0, endBalance);
    }
    // The next step waits for the flight, reckoned at one kStep per coin: 30 coins take about 2 s.
    // A tournament is tested first and ends the sequence without bar or chest; a daily board goes
    // to its progress pane instead.
    const float flight = static_cast<float>(gold) * kStep;
    if (GameModel::inTournament)
        rewardsComplete(flight + 0.1f);
    else if (GameModel::playingDaily)
        postRewardsShowDailyProgress(flight + 0.1f);
    else
        updateProgressBar(flight + 0.3f);
}

void UIController::postRewardsShowDailyProgress(float delay) {
    startRoutine(postRewardsShowDailyProgressAfter(delay));
}

engine::Routine UIController::postRewardsShowDailyProgressAfter(float delay) {
    co_await engine::wait(delay);
    externalShowDailyProgressPane(true);
}

// ---- progress bar and chest ----

void UIController::updateProgressBar(float delay) {
    startRoutine(updateProgressBarAfter(delay));
}

engine::Routine UIController::updateProgressBarAfter(float delay) {
    co_await engine::wait(delay);
    moveToUIState(UI_IN_PROGRESSUPDATE, 0, false);
    const int32_t g = gamesPlayed();
    // Four games fill the bar. After game 7 it runs from 0.5 to 0.75; after game 8 the remainder
    // is 0, so the chest branch below replaces the target with 1.0 and the bar runs from 0.75 to
    // full.
    float target = static_cast<float>(g % 4) * 0.25f;
    if (g % 4 != 0) {
        if (prefs() && prefs()->lmksOn)
            checkForLandmarksUpdate(0.75f);
        else
            rewardsComplete(0.75f);
    } else {
        // The reward is settled here, before the chest opens; presentReward reads rewardType and
        // rewardQuant later. The chest becomes active at 0.8 s, just as the bar is full, and opens
        // after that.
        chooseChestReward(g);
        setChestEnabled(0.8f, true);
        openChest(prefs() && prefs()->celebOn ? 1.8f : 1.2f);
        target = 1.0f;
    }
    // Adding 4 before the second remainder keeps the result from going negative when g is 0: -1 %
    // 4 is -1 in C++, which becomes 3 and so 0.75.
    const float from = static_cast<float>(((g - 1) % 4 + 4) % 4) * 0.25f;
    const float b = progressBrightness();
    playFillClip(progressBar ? progressBar->findQuiet("Fill") : nullptr, "ProgressUpdate",
                 flatCurve({{0.0f, from}, {0.8f, target}}),
                 flatCurve({{0.0f, b}, {0.4f, b + 0.5f}, {0.8f, b}}));
    if (sfxOn()) play(progressBar);
    updateProgressCounter(true);
    bumpRewardBox();
}

void UIController::bumpRewardBox() {
    startRoutine(bumpRewardBoxAfter());
}

engine::Routine UIController::bumpRewardBoxAfter() {
    co_await engine::wait(0.2);
    if (!rewardBox) co_return;
    if (auto* a = rewardBox->getComponent<engine::Animator>()) a->setTrigger("Bump");
}

void UIController::updateProgressCounter(bool openingChest) {
    startRoutine(updateProgressCounterAfter(openingChest));
}

engine::Routine UIController::updateProgressCounterAfter(bool openingChest) {
    // Waits as long as the bar's clip runs, so the number changes when the bar arrives.
    co_await engine::wait(0.8);
    const int32_t step = gamesPlayed() % 4;
    // A multiple of four reads as "4/4" while the chest is about to open and as "0/4" once the bar
    // has been reset.
    const std::string text = (step == 0 && openingChest) ? "4/4" : std::to_string(step) + "/4";
    setText(progressBar ? progressBar->findQuiet("Counter") : nullptr, text);
}

// Called when g is a multiple of 4, so g / 4 numbers the chest and the reward follows a fixed
// round of 9 slots with landmarks or 8 without. At g = 40 the chest number is 10: slot 1, gold,
// with landmarks, or slot 2, item 201, without. The codes are 31 for gold, 201 to 207 for items
// and 300 plus the id for landmark coins.
void UIController::chooseChestReward(int32_t g) {
    const bool landmarksOn = prefs() && prefs()->lmksOn;
    const bool mosaicOff = prefs() && prefs()->mSus;
    const auto gold = [this] {
        rewardType = 31;
        rewardQuant = GameModel::gameGoldReward();
    };
    const auto item = [this](int32_t code) {
        rewardType = code;
        rewardQuant = GameModel::gameItemReward();
    };
    const auto single = [this](int32_t code) {
        rewardType = code;
        rewardQuant = 1;
    };
    const auto landmarkCoins = [&] {
        // An id of 0 means no landmark can take the coins, and gold is paid instead.
        const auto [id, coins] = GameModel::gameLandmarkReward();
        if (id == 0) return gold();
        rewardType = 300 + id;
        rewardQuant = coins;
    };
    const auto common = [&](int32_t slot) {
        switch (slot) {
            case 1:
                return gold();
            case 2:
                return item(201);
            case 3:
                return item(204);
            case 4:
                return item(203);
            case 5:
                return item(202);
            default:
                return gold();
        }
    };
    if (landmarksOn) {
        int32_t slot = (g / 4) % 9;
        // Without the mosaic, the mosaic items' slots are drawn again; a redrawn 6 pays gold.
        if (mosaicOff && (slot == 0 || slot == 6 || slot == 8)) {
            // The new draw can also land on 7, landmark coins. A 6 must return at once, because
            // the switch below would turn it into the mosaic item 205.
            slot = rnd.range(1, 8);
            if (slot == 6) return gold();
        }
        switch (slot) {
            case 0:
                // Slot 0 comes at multiples of 36 games. At 36 it is always item 206; from 72 on
                // it is 206 in 40 of 100 draws and landmark coins otherwise.
                if (g <= 50 || rnd.range(0, 100) < 40) return single(206);
                return landmarkCoins();
            case 6:
                return single(205);
            case 7:
                return landmarkCoins();
            case 8:
                return single(207);
            default:
                return common(slot);
        }
    }
    int32_t slot = (g / 4) % 8;
    // This draw stays within 1 to 5, the slots that common handles, so no mosaic item can come out
    // of it.
    if (mosaicOff && (slot == 0 || slot == 6 || slot == 7)) slot = rnd.range(1, 6);
    switch (slot) {
        case 0:
            return single(206);
        case 6:
            return single(205);
        case 7:
            return single(207);
        default:
            return common(slot);
    }
}

void UIController::setChestEnabled(float delay, bool enabled) {
    startRoutine(setChestEnabledAfter(delay, enabled));
}

engine::Routine UIController::setChestEnabledAfter(float delay, bool enabled) {
    co_await engine::wait(delay);
    changeFrameInterval(1);
    if (!rewardBox) co_return;
    // The sound belongs to switching the chest on; switching it off is silent.
    if (enabled && sfxOn()) play(rewardBox->findQuiet("AudioChestEnable"));
    setAnimatorBool(rewardBox, "Active", enabled);
}

void UIController::openChest(float delay) {
    startRoutine(openChestAfter(delay));
}

engine::Routine UIController::openChestAfter(float delay) {
    co_await engine::wait(delay);
    moveToUIState(UI_IN_REWARDCHEST, 0, false);
    showMainButtons(false, false, false, false, false, false, false);
    showObject(wordsObject, false);
    enableDismiss = false;
    // Stays true until dismissRewardsAfter clears it, 1.2 s after the chest has been told to
    // close.
    GameModel::inChest = true;
    if (rewardBox) {
        const float volume = sfxOn() ? 0.8f : 0.0f;
        // The volumes are set before "Open" is raised, so the sound setting already holds when the
        // chest starts to move.
        for (const char* name : {"AudioChestIn", "AudioChestOpen", "AudioChestClose", "AudioChestOut"})
            setVolume(rewardBox->findQuiet(name), volume);
        setAnimatorBool(rewardBox, "Open", true);
    }
    setChestEnabled(0.1f, false);
    // showNextRewardAfter decides by this index, so it has to be 0 before the first call.
    rewardIdx = 0;
    showNextReward(1.25f);
}

void UIController::showNextReward(float delay) {
    // Locked at once and not after the delay, so a tap between two cards does nothing.
    enableDismiss = false;
    startRoutine(showNextRewardAfter(delay));
}

engine::Routine UIController::showNextRewardAfter(float delay) {
    co_await engine::wait(delay);
    // Index 0 is the chest's own reward, already chosen by chooseChestReward.
    if (rewardIdx == 0) {
        presentReward();
        co_return;
    }
    // Every second chest adds a landmark card when landmarks are on: game 8 has one, game 12 does
    // not. With no landmark to pay, or at any higher index, the chest closes.
    if (rewardIdx == 1 && gamesPlayed() % 8 == 0 && prefs() && prefs()->lmksOn) {
        const auto [id, coins] = GameModel::gameLandmarkReward();
        if (id != 0) {
            rewardType = 300 + id;
            rewardQuant = coins;
            presentReward();
            co_return;
        }
    }
    closeChest(0);
}

// ---- the reward cards ----

engine::GameObject* UIController::cardPart(uint64_t serial, const char* path) const {
    // Delayed routines keep a card's serial instead of its pointer, because the card may be
    // dismissed and destroyed while they wait. A card that is gone or replaced gives null; a null
    // or empty path gives the card itself.
    if (!currentRGO || currentRGO->serial() != serial) return nullptr;
    return path && *path ? currentRGO->findQuiet(path) : currentRGO;
}

void UIController::presentReward() {
    const int32_t code = rewardType;
    const int32_t quant = rewardQuant;
    // Stays null for a code outside the three ranges, and then no card is created. Crediting does
    // not depend on the card: a known reward is handled even if its template is missing.
    const char* templateName = nullptr;
    const char* cardName = nullptr;
    if (code == 31) {
        templateName = goldRewardTemplate.c_str();
        cardName = "Gold";
    } else if (code >= 201 && code <= 207) {
        templateName = itemRewardTemplate.c_str();
        cardName = "Item";
    } else if (code >= 301 && code <= 315) {
        templateName = landmarkRewardTemplate.c_str();
        cardName = "Landmark";
    }
    engine::Scene* scene = gameObject()->scene();
    engine::GameObject* card = nullptr;
    if (templateName && scene && rewardBox) card = scene->instantiate(templateName, rewardBox);
    if (card) {
        card->setName(cardName);
        card->transform().localRotationZ = gameObject()->worldRotationZ();
        card->transform().localPosition = {1.26f, -0.95f, -2.0f};
        // Must be set before the reward is handled, as the sound, the coin flight and
        // creditLandmarkCoins all work on currentRGO.
        currentRGO = card;
        setRewardSound(prefs() ? prefs()->sfxOn : 0);
    }
    const uint64_t serial = card ? card->serial() : 0;

    if (code == 31) {
        setText(card ? card->findQuiet("Root/Quant") : nullptr, "x" + std::to_string(quant));
        // The order matters: the award comes before the flight, which takes GameModel::myGold as
        // its final balance, and the restart marker is lowered before the save so that both are
        // stored together.
        GameModel::awardVC(true, quant, AwardSource::ChestOrCard, true);
        chestRewardCredited();
        GameModel::SavePrefs(true, true);
        startCurrencyRewardAnimation(0.4f, quant);
    } else if (code >= 201 && code <= 207) {
        // Codes 201 to 207 become 0 to 6. The same index names the sprite, is passed to awardItem
        // and selects the card's sound.
        const int32_t item = code - 201;
        if (card) {
            const std::string sprite = "Item" + std::to_string(item) + "Real";
            showSprite(card->findQuiet("Root/Item"), "Atlases/FixedAtlas/" + sprite,
                       engine::Resources::sprite("Atlases/FixedAtlas", sprite));
            if (engine::GameObject* q = card->findQuiet("Root/Quant")) {
                setText(q, "x" + std::to_string(quant));
                const bool wide = code == 204 || code == 206 || code == 207;
                q->transform().localPosition = {wide ? 0.906f : 0.621f, -0.011f, -0.2f};
            }
        }
        GameModel::awardItem(item, quant);
        // Saved now: an app closed while the card shows keeps the item.
        chestRewardCredited();
        GameModel::SavePrefs(true, true);
        // Passes the serial taken above, so the sound is played only if this card is still up
        // after half a second.
        startRoutine(playRewardSoundAfter(0.5f, item, serial));
    } else if (code >= 301 && code <= 315) {
        creditLandmarkCoins(code - 300, quant);
        chestRewardCredited();
        GameModel::SavePrefs(true, true);
        // creditLandmarkCoins has already arranged the dismissal or the next reward. Falling
        // through to the code below would advance the sequence a second time when there is no
        // card.
        return;
    }
    if (!card) {
        // No card to tap away (an unknown code or a missing template): go on with the next reward.
        ++rewardIdx;
        showNextReward(0.5f);
        return;
    }
    // The card stays locked for its first 0.75 s, so a tap meant for the chest does not sweep it
    // away.
    enableRewardDismiss(0.75f);
}

void UIController::chestRewardCredited() {
    // The chest's own card is paid: from here a restart replays only what is left after the chest.
    Prefs* p = prefs();
    // The extra landmark card at index 1 leaves the marker alone, as does a marker that is already
    // 0 or negative.
    if (!p || rewardIdx != 0 || p->wcr <= 0) return;
    // With mSus set nothing is left to replay, so the marker goes to 0. Otherwise -1 stands for
    // the mosaic step still to come, until rewardsCompleteAfter clears it.
    p->wcr = p->mSus ? 0 : -1;
    p->wcrMd = 0;
}

// Works on the current card only, so it has to run again for each new one.
void UIController::setRewardSound(int32_t enabled) {
    if (!currentRGO) return;
    setVolume(currentRGO->findQuiet("Root/PresentAudio"), enabled == 1 ? 0.6f : 0.0f);
    setVolume(currentRGO->findQuiet("Root/DismissAudio"), enabled == 1 ? 0.3f : 0.0f);
}

void UIController::startCurrencyRewardAnimation(float delay, int32_t quant) {
    startRoutine(startCurrencyRewardAnimationAfter(delay, quant, currentRGO ? currentRGO->serial() : 0));
}

engine::Routine UIController::startCurrencyRewardAnimationAfter(float delay, int32_t quant, uint64_t card) {
    // The balance and the starting point are taken before the wait, so the flight still starts
    // from the right place if the card goes away meanwhile. Without a card background the coins
    // start from the chest.
    const int32_t endBalance = GameModel::myGold;
    engine::GameObject* bg = cardPart(card, "Root/BG");
    const engine::Vec3 from =
        bg ? bg->worldPosition() : (rewardBox ? rewardBox->worldPosition() : engine::Vec3{});
    co_await engine::wait(delay);
    if (auto* indicator = goldIndicator ? goldIndicator->getComponent<CurrencyController>() : nullptr)
        indicator->rewardAnimation(quant, from.x, from.y, from.z, false, 0, endBalance);
}

void UIController::playRewardSound(float delay, int32_t idx) {
    startRoutine(playRewardSoundAfter(delay, idx, currentRGO ? currentRGO->serial() : 0));
}

engine::Routine UIController::playRewardSoundAfter(float delay, int32_t idx, uint64_t card) {
    co_await engine::wait(delay);
    // Index 1 is item 202. Its lightning strikes the item on the card whether or not sound is on,
    // so this comes before the sound check.
    if (idx == 1) {
        if (engine::GameObject* item = cardPart(card, "Root/Item")) {
            const engine::Vec3 to = item->worldPosition();
            engine::Services::lightning().strike({to.x, 16, 10}, to);
        }
    }
    if (!sfxOn()) co_return;
    auto sources = audioSourcesOn(cardPart(card, "Root"));
    // The index selects the matching audio source on the card's root. An index beyond the sources
    // plays nothing.
    if (idx >= 0 && static_cast<size_t>(idx) < sources.size()) sources[static_cast<size_t>(idx)]->play();
}

void UIController::enableRewardDismiss(float delay) {
    startRoutine(enableRewardDismissAfter(delay));
}

engine::Routine UIController::enableRewardDismissAfter(float delay) {
    co_await engine::wait(delay);
    // Touch tracking starts afresh, so a press or release noted before the card was unlocked
    // cannot dismiss it.
    actTouchID = -1;
    enableDismiss = true;
    touchDown = touchUp = false;
    curTouches.clear();
    // A finger already down when the card becomes dismissible must be lifted first.
    for (const engine::Touch& t : engine::Input::touches()) curTouches[t.fingerId] = true;
    dismissRewardTimeout();
}

void UIController::dismissRewardTimeout() {
    // An earlier timer is stopped first. Otherwise it could dismiss the new card before its own
    // five seconds had passed.
    if (crRewardDismissTimeout) stopRoutine(crRewardDismissTimeout);
    crRewardDismissTimeout = startRoutine(dismissRewardTimeoutAfter());
}

engine::Routine UIController::dismissRewardTimeoutAfter() {
    co_await engine::wait(5.0);
    // The handle is cleared before dismissReward is called; that method stops whatever routine the
    // handle names, which would be this one while it is still running.
    crRewardDismissTimeout.clear();
    if (enableDismiss) dismissReward();
}

void UIController::dismissReward() {
    if (crRewardDismissTimeout) {
        stopRoutine(crRewardDismissTimeout);
        crRewardDismissTimeout.clear();
    }
    if (currentRGO) {
        setAnimatorBool(currentRGO, "Dismiss", true);
        // The object lives one more second for its exit animation, but currentRGO is cleared at
        // once. From then on cardPart returns null for it, and a second call finds no card and
        // does not advance the index again.
        currentRGO->destroy(1.0f);
        currentRGO = nullptr;
        ++rewardIdx;
        showNextReward(0.5f);
    }
    enableDismiss = false;
}

// ---- landmark coins ----

void UIController::creditLandmarkCoins(int32_t id, int32_t quant) {
    // Adds the coins to the landmark's bank, or raises its level if they cover the cost.
    // Everything is stored before the card animates, and each path sees to the dismissal or the
    // next reward itself.
    const LandmarkElement* lm = landmark(id);
    Prefs* p = prefs();
    const auto i = static_cast<size_t>(id - 1);
    // lm and p are tested first because the rest reads through them. An id of 0 would wrap i to a
    // huge value, which the size checks reject.
    const bool usable = lm && p && lm->buildCost.size() >= 3 && lm->cpd.size() >= 3 && p->lmSt.size() > i &&
                        p->lmAC.size() > i && p->lmLCT.size() > i;
    engine::GameObject* card = currentRGO;
    // The card is removed without an exit animation and the next reward follows, so bad data
    // cannot leave the sequence waiting on a card that never unlocks.
    if (!usable) {
        engine::Log::error("Landmark reward for an unknown landmark " + std::to_string(id));
        if (card) {
            card->destroy();
            currentRGO = nullptr;
        }
        ++rewardIdx;
        showNextReward(0.5f);
        return;
    }
    const uint64_t serial = card ? card->serial() : 0;
    // The stage before this reward. The card first shows its picture, and the upgrade later
    // reveals stage + 1.
    const int32_t stage = p->lmSt[i];
    if (card) {
        // Set before the request, so that updateLandmarkSprite recognises the picture if it
        // arrives later.
        rewardIconImg = id * 100 + stage;
        showSprite(card->findQuiet("Root/Icon"), "", GameModel::landmarkSprite(rewardIconImg, 3));
        setText(card->findQuiet("Root/Quant"), "+" + std::to_string(quant));
        if (auto atlas = GameModel::skinMainAtlas) {
            showSprite(card->findQuiet("Root/ProgressBar/BG"), "ProgressBG", atlas->sprite("ProgressBG"));
            showSprite(card->findQuiet("Root/ProgressBar/Frame"), "ProgressFrame",
                       atlas->sprite("ProgressFrame"));
            showSprite(card->findQuiet("Root/ProgressBar/Fill"),
                       "ProgressFills/ProgressFill" + std::to_string(GameModel::lastSkin), nullptr);
        }
    }
    const int32_t level = productionLevel(id);
    // Picks which buildCost entry the bank is measured against. From level 0 up, the entry at the
    // level is the price of the next one. Below 0 it is entry 0, or entry 1 if the first is free.
    // Level 3 has no entry of its own and stays on the last, 2.
    int32_t step = level >= 0 ? level : (lm->buildCost[0] == 0 ? 1 : 0);
    step = std::min(step, 2);
    const int32_t cost = lm->buildCost[static_cast<size_t>(step)];
    const int32_t banked = p->lmAC[i];
    if (card) {
        setText(card->findQuiet("Root/ProgressBar/Counter"),
                std::to_string(banked) + "/" + std::to_string(cost));
        // The bar first shows the bank as it was before this reward; the new coins run in
        // afterwards. A cost of 0 shows a full bar and avoids dividing by zero.
        setMaterialFloat(
            card->findQuiet("Root/ProgressBar/Fill"), "Progress",
            cost > 0 ? std::min(1.0f, static_cast<float>(banked) / static_cast<float>(cost)) : 1.0f);
    }
    if (GameModel::analyticsReady)
        engine::Services::analytics().logEvent(
            "lm_earn_reward", {{"item_name", twoDigits(id)}, {"value", static_cast<long long>(quant)}});
    // A landmark at its top level has nothing left to buy: its coins only fill the bank.
    if (level < 0 || level >= 3 || banked + quant < cost) {
        // With 120 banked, a reward of 50 and a cost of 200, the bank becomes 170 and the level
        // stays. A landmark still being built banks its coins here even when they exceed the cost.
        p->lmAC[i] = banked + quant;
        GameModel::SavePrefs(true, true);
        // Harmless without a card: the serial is then 0, and the routine ends when cardPart finds
        // nothing.
        startRoutine(landmarkProgressAfter(0.65f, banked, banked + quant, cost, serial));
        // The unlock at 1.25 s lets the bar finish first: it starts at 0.65 s and runs for about
        // half a second.
        if (card)
            enableRewardDismiss(1.25f);
        else {
            ++rewardIdx;
            showNextReward(0.5f);
        }
        return;
    }
    // One production level up, with the coins waiting in the collector kept at the new rate.
    p->lmSt[i] = static_cast<int16_t>(stage + 1);
    const uint32_t now = GameModel::timestamp();
    // At level 0 the landmark has produced nothing yet, so its collector starts counting now.
    if (level == 0) {
        p->lmLCT[i] = now;
    } else {
        const int32_t rate = lm->cpd[static_cast<size_t>(std::min(level, 2))];
        const int32_t waiting = waitingCoins(id);
        // The start time is moved back by the time the rate needs to earn the waiting coins: 50
        // coins at 200 per day put it 21600 s into the past. A rate of 0 would divide by zero, so
        // counting then starts now.
        p->lmLCT[i] = rate > 0 ? now - static_cast<uint32_t>(static_cast<int32_t>(
                                           static_cast<float>(waiting) * 86400.0f / static_cast<float>(rate)))
                               : now;
    }
    // With 180 banked, a reward of 50 and a cost of 200, 30 coins are left over.
    const int32_t remainder = banked + quant - cost;
    // The remainder is banked at once, so an app closed during the reveal loses no coins.
    p->lmAC[i] = remainder;
    GameModel::SavePrefs(true, true);
    if (GameModel::analyticsReady) {
        // The event carries the level reached: going from 1 to 2 logs "lm_upgrade2", and the first
        // step from 0 logs "lm_unveil".
        const std::string event = level == 0 ? "lm_unveil" : "lm_upgrade" + std::to_string(level + 1);
        engine::Services::analytics().logEvent(event, {{"item_name", twoDigits(id)}});
    }
    if (!card) {
        ++rewardIdx;
        showNextReward(0.5f);
        return;
    }
    // The bar fills to the full cost first and is done at roughly 1.2 s, before the new stage is
    // revealed at 1.5 s. landmarkUpgradeAfter then unlocks the card, so nothing here does.
    startRoutine(landmarkProgressAfter(0.65f, banked, cost, cost, serial));
    landmarkRewardUpgradeLevel(1.5f, id, stage + 1, remainder);
}

void UIController::startLandmarkRewardProgressAnimation(float delay, int32_t startVal, int32_t endVal,
                                                        int32_t totalValue) {
    startRoutine(
        landmarkProgressAfter(delay, startVal, endVal, totalValue, currentRGO ? currentRGO->serial() : 0));
}

engine::Routine UIController::landmarkProgressAfter(float delay, int32_t startVal, int32_t endVal,
                                                    int32_t totalValue, uint64_t card) {
    co_await engine::wait(delay);
    // Shared with landmarkIncrementAfter, which counts on from this value; two of these animations
    // must not overlap.
    lmRewardCurVal = startVal;
    const int32_t d = endVal - startVal;
    // With nothing to add, an increment of 0 draws the counter and bar once and ends.
    if (d <= 0) {
        startRoutine(landmarkIncrementAfter(0.25f, 0, endVal, totalValue, card));
    } else if (d < 15) {
        // Fewer than 15 coins count up one at a time, spread over half a second: 10 coins take
        // 0.05 s each.
        startRoutine(landmarkIncrementAfter(0.5f / static_cast<float>(d), 1, endVal, totalValue, card));
    } else {
        // Larger amounts go up in bigger steps at about the same total time. For 100 coins m is 7
        // and the delay 0.5 / 14 s; fourteen steps reach 98 and the fifteenth is held at 100.
        const int32_t m = static_cast<int32_t>(d / (0.5 / 0.0333)) + 1;
        startRoutine(landmarkIncrementAfter(0.5f / static_cast<float>(d / m), m, endVal, totalValue, card));
    }
}

void UIController::incrementLandmarkRewardProgress(float delay, int32_t increment, int32_t endVal,
                                                   int32_t totalValue) {
    startRoutine(
        landmarkIncrementAfter(delay, increment, endVal, totalValue, currentRGO ? currentRGO->serial() : 0));
}

engine::Routine UIController::landmarkIncrementAfter(float delay, int32_t increment, int32_t endVal,
                                                     int32_t totalValue, uint64_t card) {
    while (true) {
        co_await engine::wait(delay);
        engine::GameObject* counter = cardPart(card, "Root/ProgressBar/Counter");
        // The counter stops with its card.
        if (!cardPart(card, nullptr)) co_return;
        // The clamp matters because the last step usually overshoots. An increment of 0 leaves the
        // value as it was set.
        if (increment != 0) lmRewardCurVal = std::min(lmRewardCurVal + increment, endVal);
        setText(counter, std::to_string(lmRewardCurVal) + "/" + std::to_string(totalValue));
        setMaterialFloat(cardPart(card, "Root/ProgressBar/Fill"), "Progress",
                         totalValue > 0 ? std::min(1.0f, static_cast<float>(lmRewardCurVal) /
                                                             static_cast<float>(totalValue))
                                        : 1.0f);
        if (increment == 0) co_return;
        if (sfxOn()) {
            auto sources = audioSourcesOn(cardPart(card, "Root/ProgressAudio"));
            if (!sources.empty())
                sources[static_cast<size_t>(rnd.range(0, static_cast<int>(sources.size())))]->play();
        }
        // Ends once the target is on show; without this the loop would go on playing sounds until
        // the card was dismissed.
        if (lmRewardCurVal >= endVal) co_return;
    }
}

void UIController::landmarkRewardUpgradeLevel(float delay, int32_t lmID, int32_t endStage, int32_t remCoins) {
    startRoutine(
        landmarkUpgradeAfter(delay, lmID, endStage, remCoins, currentRGO ? currentRGO->serial() : 0));
}

engine::Routine UIController::landmarkUpgradeAfter(float delay, int32_t lmID, int32_t endStage,
                                                   int32_t remCoins, uint64_t card) {
    // Requests the new picture ahead of the reveal and drops the result; callback 0 keeps an early
    // arrival from replacing the old stage on the card.
    GameModel::landmarkSprite(lmID * 100 + endStage, 0);
    co_await engine::wait(delay);
    if (engine::GameObject* icon = cardPart(card, "Root/Icon")) {
        // Changed before the request, so from here a late picture of the old stage no longer
        // matches and is ignored.
        rewardIconImg = lmID * 100 + endStage;
        showSprite(icon, "", GameModel::landmarkSprite(rewardIconImg, 3));
        if (engine::GameObject* reveal = icon->findQuiet("RevealPS")) {
            if (auto* ps = reveal->getComponent<engine::ParticleSystem>()) {
                ps->clear();
                ps->play();
            }
        }
    }
    if (sfxOn()) play(cardPart(card, "Root/UpgradeAudio"));
    lmRewardCurVal = remCoins;
    // Read after the wait, when the stage has already been raised, so this is the new level and
    // selects the cost of the one after it.
    const int32_t level = productionLevel(lmID);
    const LandmarkElement* lm = landmark(lmID);
    const bool onShow = cardPart(card, nullptr) != nullptr;
    // At level 3 there is nothing more to buy, so the bar stays full and the card unlocks after a
    // second.
    if (level > 2 || !lm || level < 0 || static_cast<size_t>(level) >= lm->buildCost.size()) {
        if (onShow) enableRewardDismiss(1.0f);
        co_return;
    }
    // The bar starts again from 0 and runs up to the leftover coins, measured against the next
    // level's cost.
    startRoutine(landmarkProgressAfter(1.0f, 0, remCoins, lm->buildCost[static_cast<size_t>(level)], card));
    // The bar needs 1 s of delay and about half a second of counting, so 1.6 s unlocks the card
    // just after it stops. If the card is no longer up, unlocking is skipped, as it would act on
    // whatever shows then.
    if (onShow) enableRewardDismiss(1.6f);
}

// ---- closing the chest and the end of the sequence ----

void UIController::closeChest(float delay) {
    // The bar starts to empty at once, even when the closing itself is delayed.
    resetProgressBar(0);
    startRoutine(closeChestAfter(delay));
}

engine::Routine UIController::closeChestAfter(float delay) {
    co_await engine::wait(delay);
    dismissRewards(1.2f);
    setAnimatorBool(rewardBox, "Open", false);
    // With landmarks on, the check runs at 1.25 s, just after inChest has been cleared at 1.2 s.
    // Without them the sequence goes straight to its end.
    if (prefs() && prefs()->lmksOn)
        checkForLandmarksUpdate(1.25f);
    else
        rewardsComplete(0.75f);
    GameModel::SavePrefs(true, true);
}

void UIController::dismissRewards(float delay) {
    startRoutine(dismissRewardsAfter(delay));
}

engine::Routine UIController::dismissRewardsAfter(float delay) {
    co_await engine::wait(delay);
    GameModel::inChest = false;
}

void UIController::resetProgressBar(float delay) {
    startRoutine(resetProgressBarAfter(delay));
}

engine::Routine UIController::resetProgressBarAfter(float delay) {
    co_await engine::wait(delay);
    changeFrameInterval(1);
    // The bar empties with the same flash as its advance and comes back to the skin's brightness.
    const float b = progressBrightness();
    playFillClip(progressBar ? progressBar->findQuiet("Fill") : nullptr, "ProgressReset",
                 flatCurve({{0.0f, 1.0f}, {0.8f, 0.0f}}),
                 flatCurve({{0.0f, b}, {0.4f, b + 0.5f}, {0.8f, b}}));
    // Passing false makes the counter read "0/4" when the bar is empty, although the number of
    // games is still a multiple of four.
    updateProgressCounter(false);
}

void UIController::checkForLandmarksUpdate(float delay) {
    startRoutine(checkForLandmarksUpdateAfter(delay));
}

engine::Routine UIController::checkForLandmarksUpdateAfter(float delay) {
    // When checkLandmarkSteps returns true, this routine starts nothing more itself.
    co_await engine::wait(delay);
    // Without the landmark logic in the scene nothing is pending, and the chain ends the way it does
    // with nothing to show: rewards complete 0.25 + 0.25 s on.
    if (!checkLandmarkSteps()) rewardsComplete(0.5f);
}

void UIController::rewardsComplete(float delay) {
    startRoutine(rewardsCompleteAfter(delay));
}

engine::Routine UIController::rewardsCompleteAfter(float delay) {
    co_await engine::wait(delay);
    Prefs* p = prefs();
    if (p) {
        // The sequence has run its course, so the marker that would replay it after a restart is
        // cleared. Both branches below save it.
        p->wcr = 0;
        p->wcrMd = 0;
    }
    updateFullDisplay();
    // With mSus set and no tournament, there is no mosaic to present: the scores go to the cloud
    // and the main screen follows. The co_return keeps the mosaic step below from running as well.
    if (p && p->mSus && !GameModel::inTournament) {
        engine::Log::info("Rewards complete");
        GameModel::SavePrefs(true, true);
        GameModel::updateCloudGameScores(true);
        moveToUIState(UI_IN_MAIN, 0, false);
        co_return;
    }
    // Reset before the mosaic is presented, so the presentation starts from 0.
    if (p) p->mShow = 0;
    externalPresentMosaic(true);
    // The cleared marker is kept together with the pieces the mosaic has just issued: a game closed
    // on the mosaic, or on the main screen after it, would otherwise present the mosaic step again.
    if (p) GameModel::SavePrefs(true, true);
}
