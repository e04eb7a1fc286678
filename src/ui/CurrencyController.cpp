// A currency indicator's balance redraw, awarded and consumed feedback, and the coin fly-in with count-up.
#include "ui/CurrencyController.h"

#include "commerce/StoreController.h"
#include "model/GameModel.h"
#include "mosaic/MosaicController.h"
#include "onboarding/OnboardingController.h"
#include "online/GameCore.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Particles.h"
#include "platform/Scene.h"
#include "puzzle/ItemController.h"
#include "ui/SettingsController.h"

namespace {

// Keeps a currency indicator's text in step with the balance in GameModel and adds sound and
// animation when it changes. Notifications from the game, store and other controllers arrive in
// updateBalance, which compares with lastBalance where the direction is not given and picks the
// awarded, consumed or silent path. rewardAnimation is the separate path for coins: it schedules
// one flight and one count step per coin, and these run as independent routines. Both paths write
// the text through showValue and keep lastBalance up to date for the next comparison.
constexpr float kCoinGap = 0.0667f;
// In seconds. Coins leave kCoinGap apart and overlap in the air: with 14 coins, the last starts
// after about 0.87 s and lands after about 1.12 s.
constexpr float kCoinFlight = 0.25f;

bool sfxOn() {
    return GameModel::gamePrefs && GameModel::gamePrefs->sfxOn == 1;
}

engine::AnimationCurve line(float from, float to) {
    return engine::AnimationCurve({{0.0f, from, 0, 0}, {kCoinFlight, to, 0, 0}});
}

}  // namespace

std::string CurrencyController::formatBalance(int32_t value) {
    // Exact digits need loaded preferences with ecb set; without preferences the short form is
    // used.
    if (GameModel::gamePrefs && GameModel::gamePrefs->ecb) return std::to_string(value);
    return GameModel::numberToShorterString(value, 5);
}

int32_t CurrencyController::currentCurrencyBalance() const {
    if (curType == "gp") return GameModel::myGold;
    if (curType == "mt") return GameModel::myMTokens;
    // An unknown currency type reads as an empty balance.
    return 0;
}

void CurrencyController::showValue(int32_t value) {
    engine::GameObject* go = gameObject();
    engine::GameObject* balance = go ? go->findQuiet("Balance") : nullptr;
    if (!balance) return;
    if (auto* text = balance->getComponent<engine::Text>()) text->text = formatBalance(value);
}

void CurrencyController::setBalance(int32_t value) {
    // Since -1 is the marker for the current balance, it cannot be shown as a number itself.
    showValue(value == -1 ? currentCurrencyBalance() : value);
}

void CurrencyController::updateBalance(const std::string& code, int32_t direction) {
    if (!code.empty() && code != curType) return;
    // The amount is read from GameModel, because the notification carries just a code and a
    // direction.
    const int32_t b = currentCurrencyBalance();
    if (direction == -99)
        setBalance(b);
    else if (direction == 1)
        currencyAwarded(0, b, true);
    else if (direction == -1)
        currencyConsumed(0, b, true);
    else if (b > lastBalance)
        currencyAwarded(0, b, true);
    else if (b < lastBalance)
        currencyConsumed(0, b, true);
    else
        setBalance(b);
    // Stored after the comparison and on each path, the silent one included. With 100 stored and
    // 120 now, direction 0 counts as an award, and a repeat of the same notification merely
    // redraws.
    lastBalance = b;
}

void CurrencyController::currencyAwarded(float delay, int32_t value, bool playSound) {
    // The delayed routine calls back with delay 0, so it cannot schedule itself again. A hidden
    // indicator skips the delay and takes the number at once.
    if (delay > 0 && isActiveAndEnabled()) {
        startRoutine(awardedAfter(delay, value, playSound));
        return;
    }
    setBalance(value);
    if (sfxOn() && playSound && isActiveAndEnabled()) {
        if (auto* a = gameObject()->getComponent<engine::AudioSource>()) a->play();
    }
}

engine::Routine CurrencyController::awardedAfter(float delay, int32_t value, bool playSound) {
    // The value was fixed when the award was scheduled, except -1, which is resolved after the
    // wait.
    co_await engine::wait(delay);
    currencyAwarded(0, value, playSound);
}

void CurrencyController::currencyConsumed(float delay, int32_t value, bool playSound) {
    if (delay > 0 && isActiveAndEnabled()) {
        startRoutine(consumedAfter(delay, value, playSound));
        return;
    }
    setBalance(value);
    engine::GameObject* spend = gameObject() ? gameObject()->findQuiet("Spend") : nullptr;
    // The number is already written here; a hidden indicator just goes without the spend feedback.
    if (!spend || !isActiveAndEnabled()) return;
    if (curType == "gp") {
        if (auto* anim = spend->getComponent<engine::Animation>()) anim->play("GoldDrop");
    }
    if (sfxOn() && playSound) {
        if (auto* a = spend->getComponent<engine::AudioSource>()) a->play();
    }
}

engine::Routine CurrencyController::consumedAfter(float delay, int32_t value, bool playSound) {
    co_await engine::wait(delay);
    currencyConsumed(0, value, playSound);
}

void CurrencyController::rewardAnimation(int32_t addValue, float x, float y, float z, bool forceIncr,
                                         int32_t burstOverride, int32_t endValue) {
    // The step grows with the amount so that at most 14 coins fly. An award of 100 gives step 7
    // and 14 coins; 14 gives step 1 and 14 coins; 15 gives step 2 and 7 coins.
    const int32_t step = static_cast<int32_t>(addValue / 15.0) + 1;
    const int32_t coins = addValue / step;
    // An award of 0 ends here, with lastBalance and the text unchanged.
    if (coins < 1) return;
    if (!isActiveAndEnabled()) {
        // A hidden indicator has nothing to fly into: it only takes the new balance.
        lastBalance = forceIncr ? lastBalance + addValue : endValue;
        setBalance(lastBalance);
        return;
    }
    // Fewer coins get bigger bursts: 33 particles for a single coin, 7 each for 14.
    const int32_t burst = burstOverride != 0 ? burstOverride : 35 - 2 * coins;
    // Set before the count has run, so a notification arriving meanwhile compares with the final
    // balance.
    if (!forceIncr) lastBalance = endValue;
    for (int32_t i = 0; i < coins; ++i) {
        const float t = static_cast<float>(i) * kCoinGap;
        startRoutine(flyCoinAfter(t, {x, y, z}, burst));
        int32_t value = 0;
        if (forceIncr) {
            lastBalance += addValue;
            value = lastBalance;
        } else {
            // For 100 added to reach 500 the text shows 401, 408 and so on up to 485, then 500.
            // The last coin takes endValue itself, which absorbs the remainder of the division.
            value = i < coins - 1 ? endValue - addValue + 1 + i * step : endValue;
        }
        // The number changes 0.05 s before its coin lands.
        startRoutine(countStepAfter(t + 0.2f, value));
    }
}

void CurrencyController::countStep(int32_t value) {
    showValue(value);
    if (!sfxOn()) return;
    engine::GameObject* icon = gameObject()->findQuiet("Icon");
    if (!icon) return;
    std::vector<engine::AudioSource*> ticks;
    // Collects the first three audio sources on the icon; one is picked at random per step so that
    // a run of coins varies.
    for (auto& c : icon->components())
        if (auto* a = dynamic_cast<engine::AudioSource*>(c.get()); a && ticks.size() < 3) ticks.push_back(a);
    // Without this the random pick would index an empty list.
    if (ticks.empty()) return;
    ticks[static_cast<size_t>(GameModel::rnd.range(0, static_cast<int>(ticks.size())))]->play();
}

engine::Routine CurrencyController::countStepAfter(float delay, int32_t value) {
    co_await engine::wait(delay);
    countStep(value);
}

// Waits for its turn, flies one coin to the icon, then emits the burst on arrival. Without an icon
// the coin heads for the indicator itself at scale 1.
engine::Routine CurrencyController::flyCoinAfter(float delay, engine::Vec3 from, int32_t burst) {
    co_await engine::wait(delay);
    engine::GameObject* self = gameObject();
    engine::GameObject* icon = self->findQuiet("Icon");
    engine::Scene* scene = self->scene();
    engine::GameObject* parent = animRoot ? animRoot : self;
    engine::GameObject* coin = scene ? scene->instantiate(coinTemplate, parent) : nullptr;
    if (coin) {
        engine::Vec3 scale = icon ? icon->transform().localScale : engine::Vec3{1, 1, 1};
        // Mosaic tokens fly at 60% of the icon's size.
        if (curType == "mt") scale = scale * 0.6f;
        coin->transform().localScale = scale;
        if (auto atlas = GameModel::skinMainAtlas) {
            const char* name = curType == "mt" ? "MosaicToken" : "GoldCoin";
            // The template may draw through a sprite renderer or an interface image; whichever is
            // present gets the sprite.
            if (auto* sr = coin->getComponent<engine::SpriteRenderer>()) {
                sr->sprite = name;
                sr->spriteAsset = atlas->sprite(name);
            }
            if (auto* img = coin->getComponent<engine::Image>()) {
                img->sprite = name;
                img->spriteAsset = atlas->sprite(name);
            }
        }
        const engine::Vec3 to = icon ? icon->worldPosition() : self->worldPosition();
        engine::AnimationClip clip("CoinFly");
        clip.setCurve("", "localPosition.x", line(from.x, to.x));
        clip.setCurve("", "localPosition.y", line(from.y, to.y));
        clip.setCurve("", "localPosition.z", line(from.z, to.z));
        auto* anim = coin->getComponent<engine::Animation>();
        // A template without an animation component gets one here, as the clip needs it to play.
        if (!anim) anim = coin->addComponent<engine::Animation>();
        anim->addClip(std::move(clip), "CoinFly");
        anim->play("CoinFly");
        // Slightly longer than the 0.25 s flight, so the coin reaches its target before it
        // disappears.
        coin->destroy(0.27f);
    }
    // Waited even when no coin could be created, so the burst keeps its timing.
    co_await engine::wait(kCoinFlight);
    engine::GameObject* burstObject = gameObject()->findQuiet("CoinBurst");
    if (auto* ps = burstObject ? burstObject->getComponent<engine::ParticleSystem>() : nullptr)
        ps->emit(burst);
}

void CurrencyController::updateNewItemsBadge() {
    if (!newItemsBadge) return;
    // 2 new packs and 1 new skin show as 3; at 0 the badge is hidden.
    const int32_t count = GameModel::newWPs + GameModel::newSkins;
    if (count == 0) {
        newItemsBadge->setActive(false);
        return;
    }
    newItemsBadge->setActive(true);
    if (engine::GameObject* quant = newItemsBadge->findQuiet("Quant")) {
        if (auto* text = quant->getComponent<engine::Text>()) text->text = std::to_string(count);
    }
}

void CurrencyController::onEnable() {
    // Every place that changes a balance says so with the currency code and a direction code.
    auto update = [this](const std::string& code, int32_t d) { updateBalance(code, d); };
    GameCore::GCGotCloudUpdate.subscribe(this, update);
    ItemController::ICUpdateGoldBalance.subscribe(this, update);
    StoreController::SCUpdateGoldBalance.subscribe(this, update);
    MosaicController::MCUpdateMosTokBalance.subscribe(this, update);
    OnboardingController::OBUpdateTokenBalance.subscribe(this, update);
    SettingsController::STUpdateGoldBalance.subscribe(this, update);
    // Taking the balance afresh means that changes made while the indicator was disabled bring no
    // late award or spend feedback.
    lastBalance = currentCurrencyBalance();
    setBalance(lastBalance);
}

void CurrencyController::onDisable() {
    // The subscriptions made in onEnable are tied to this component and end here by themselves.
}

// Both names write curType, and "curType" is read second, so it wins when a scene has both. The
// chain stops at the first failed read, leaving later fields at their defaults.
bool CurrencyController::readFields(engine::ComponentFields& fields) {
    // Older scene files name the currency "currencyCode".
    return fields.get("currencyCode", curType) && fields.get("curType", curType) &&
           fields.get("coinTemplate", coinTemplate) && fields.ref("animRoot", &animRoot) &&
           fields.ref("newItemsBadge", &newItemsBadge);
}

void CurrencyController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    // coinTemplate needs no remapping, being a name that is resolved when a coin is created.
    animRoot = remap(animRoot);
    newItemsBadge = remap(newItemsBadge);
}
