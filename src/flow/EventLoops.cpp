// The main scene's two housekeeping loops: the critical loop (board hand-over, rewarded-ad results) and
// the events loop (day rolls, daily puzzle, game notes, ad pacing, cached currency replay, referrals).
#include <ctime>

#include "commerce/IAPManager.h"
#include "commerce/MobileAdController.h"
#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "platform/WallClock.h"
#include "ui/CurrencyController.h"
#include "ui/UIController.h"

namespace {

// Counts 0 while no score record is loaded, so the game-count thresholds in this file stay closed
// until there is one.
int32_t gamesPlayed() {
    return GameModel::gameScores ? GameModel::gameScores->local.tgp : 0;
}

// A part of a cached entry as a number; anything that is not a plain number counts as 0.
int64_t numberOf(const std::string& text) {
    // Twelve digits is the cap, which keeps the running value far inside 64 bits. Leading zeros
    // are harmless: "0050" gives 50. A sign, a space or a letter makes the whole text 0, and
    // callers treat 0 as a bad field.
    if (text.empty() || text.size() > 12) return 0;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

// substr throws when the start lies beyond the end of the string, so a start at or past the end
// gives an empty string here. Short notes and cache entries then parse as empty fields, which
// numberOf turns into 0.
std::string sub(const std::string& s, size_t pos, size_t n = std::string::npos) {
    return pos < s.size() ? s.substr(pos, n) : std::string();
}

int32_t localMonth() {
    // The seconds are already shifted to local time, so they are split with gmtime_r; localtime_r
    // would apply the zone offset a second time. tm_mon counts from 0, hence the + 1 that gives 1
    // to 12.
    const std::time_t local = static_cast<std::time_t>(engine::WallClock::current().localSeconds());
    std::tm tm{};
    gmtime_r(&local, &tm);
    return tm.tm_mon + 1;
}

std::string withThousands(int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come form whole groups of three. For
        // 1234567 that is before index 1 (6 left) and index 4 (3 left), giving 1,234,567. The i >
        // 0 test stops 123 from becoming ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

void sendEvent(const std::string& name, std::vector<engine::AnalyticsParam> params) {
    engine::Services::analytics().logEvent(name, params);
}

// A missing pane, child or label is skipped silently, so a changed layout loses the text but does
// not stop the reward that goes with it.
void setText(engine::GameObject* pane, const char* path, const std::string& text) {
    if (!pane) return;
    engine::GameObject* o = pane->findQuiet(path);
    if (!o) return;
    if (auto* label = o->getComponent<engine::Text>()) label->text = text;
}

void redrawIndicator(engine::GameObject* indicator) {
    if (!indicator) return;
    if (auto* c = indicator->getComponent<CurrencyController>()) c->updateBalance("", -99);
}

// The score copy that collects changes until the next upload.
void resumeAudio() {
    // Undoes both halves of what fireAd does, the pause and the zero volume. Undoing only one
    // would leave the game silent.
    engine::AudioListener::setPaused(false);
    engine::AudioListener::setVolume(1);
}

}  // namespace

// Spaces out repeated requests by counting calls, not time. The call that finds 0 is let through;
// the counter then climbs to the limit and one more call resets it. With a limit of 15, one call
// in 16 returns true. Call it last in a condition, because each call moves the counter.
bool GameSetupController::paceRequest(int32_t& counter, int32_t limit) {
    if (counter == 0) {
        counter = 1;
        return true;
    }
    if (counter >= limit)
        counter = 0;
    else
        ++counter;
    return false;
}

std::string GameSetupController::placeText(int32_t rank) {
    switch (rank) {
        case 1:
            return "1st";
        case 2:
            return "2nd";
        case 3:
            return "3rd";
        default:
            return std::to_string(rank) + "th";
    }
}

// Runs from update() about every 0.15 seconds. The ad flags are raised elsewhere and consumed
// here: each is cleared as it is handled, so one event gives one reaction. Closing an interstitial
// and the rewarded-ad results are handled even while signing in or when an update is required; the
// board work is not.
void GameSetupController::criticalEventsLoop() {
    lastCEL = static_cast<float>(engine::Time::time());
    if (GameModel::interstitialAdClosed) interstitialAdClosed();
    if (!GameModel::authenticating && !GameModel::updateRequired) {
        // A new batch is wanted when no board is in reserve or the reserve was built for another
        // skill tier. Build states 3 and 4 are the resting ones, so a batch in progress is not
        // restarted, and nothing starts while the word library is loading.
        const int32_t tier = GameModel::maxSkillTier();
        if ((GameModel::nextPlayboard.empty() || GameModel::nextPlayboardTier != tier) &&
            (buildState == 3 || buildState == 4) && !GameModel::loadingWordLibrary) {
            // Recorded before the batch starts, so the tier test does not ask for the same rebuild
            // again once the machine is at rest.
            GameModel::nextPlayboardTier = tier;
            setupPuzzleBuild(false);
        }
        if (!GameModel::nextPlayboard.empty() && GameModel::gamePrefs && GameModel::gamePrefs->pDone) {
            engine::Log::info("Setting next playboard");
            // The reserve board moves into play only once the current one is done. Clearing pDone
            // releases a level start waiting in loadPlayGameSceneAfterDelay, and emptying
            // nextPlayboard makes a later pass build the next reserve.
            Prefs& p = *GameModel::gamePrefs;
            p.pbrd = GameModel::nextPlayboard;
            p.pDone = false;
            GameModel::updateWordUse(p.pbrd);
            GameModel::SavePrefs(false, true);
            GameModel::nextPlayboard.clear();
        }
    }
    if (GameModel::rewardAdFailed) {
        GameModel::rewardAdFailed = false;
        resumeAudio();
    }
    if (GameModel::rewardAdWatched) {
        GameModel::rewardAdWatched = false;
        // Dropping the loaded flag lets eventsLoop look for another rewarded ad, once the waiting
        // time that starts from lrt below has passed.
        GameModel::rewardAdLoaded = false;
        if (theUIController) theUIController->externalShowRewardAdButton(false);
        GameModel::awardVC(true, 20, AwardSource::RewardedVideo, true);
        engine::Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
        engine::GameObject* from = scene ? scene->findGlobal("RewardButtonRoot") : nullptr;
        if (goldIndicator) {
            if (auto* gold = goldIndicator->getComponent<CurrencyController>()) {
                const engine::Vec3 p = from ? from->worldPosition() : engine::Vec3{};
                gold->rewardAnimation(20, p.x, p.y, p.z, false, 0, GameModel::myGold);
            }
        }
        // Starts the pause between rewarded ads that eventsLoop measures. It is set before the
        // save so that the pause survives a restart.
        if (GameModel::gamePrefs) GameModel::gamePrefs->lrt = GameModel::timestamp();
        GameModel::SavePrefs(true, true);
        resumeAudio();
    }
}

// Runs from update() about every 1.47 seconds. Ad and store start-up need no player record and
// come first. Most of the rest waits until no sign-in, required update or cloud transfer is under
// way, so the records are not changed in the middle of one. Steps that alter the preferences set
// changed, and a single save and upload near the end covers them all.
void GameSetupController::eventsLoop() {
    lastEL = static_cast<float>(engine::Time::time());
    if (GameModel::canShowAds && !GameModel::adsInit && !GameModel::initializingAds) initAds();
    if (!GameModel::storeProductsFetched && !GameModel::storeFetchingProducts &&
        GameModel::hasNetworkConnection()) {
        engine::Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
        engine::GameObject* listener = scene ? scene->findGlobal("StoreListener") : nullptr;
        if (auto* iap = listener ? listener->getComponent<IAPManager>() : nullptr) iap->ConnectToStore();
    }
    if (!GameModel::gamePrefs || !GameModel::gameScores) return;
    Prefs& p = *GameModel::gamePrefs;
    GameScores& scores = *GameModel::gameScores;

    if (!GameModel::authenticating && !GameModel::updateRequired && !GameModel::inCloudUpdate &&
        !GameModel::inCloudPrefsUpdate) {
        bool changed = false;
        if (adBannerUpdate) updateAdBanner();

        // UTC day, rolling at 06:00 UTC.
        const int32_t d = GameModel::utcDayNumber();
        if (p.utcDay < d) {
            changed = true;
            // A stored day of 0 means no day has been recorded yet, so there is nothing to roll
            // over. Otherwise a DWF count still held back from the previous day is zeroed in both
            // score copies, so it is not carried into the new day.
            if (p.utcDay != 0 && (scores.diff.ldb.count("DWF") || scores.offline.ldb.count("DWF"))) {
                engine::Log::info("Clearing DWF Not Synced");
                scores.diff.ldb["DWF"] = 0;
                scores.offline.ldb["DWF"] = 0;
                GameModel::SaveScores();
            }
            p.utcDay = d;
        }

        // Daily puzzle, on the local day.
        const int32_t L = GameModel::localDayNumber();
        // A daily request waiting for its board is not a daily puzzle in play.
        if ((gamesPlayed() > 11 || awaitingDaily) && buildState == 3 && !GameModel::loadingWordLibrary &&
            (!GameModel::playingDaily || awaitingDaily) &&
            (p.dpDay < L || (awaitingDaily && p.dpBrd.empty()))) {
            engine::Log::info("Need new DAILY puzzle");
            // Puts the machine in state 0, which closes the condition above until the batch is
            // finished. The finished batch then stamps dpDay, so the same day does not ask again.
            setupPuzzleBuild(true);
            const int32_t month = localMonth();
            // In a new month the solved count starts over and the running value dpAvR becomes the
            // starting value dpAvS.
            if (month != p.dpMon) {
                p.dpSlv = 0;
                p.dpMon = month;
                p.dpAvS = p.dpAvR;
            }
            changed = true;
        }

        // Daily deal and the play streak.
        if (p.ddDay < L) {
            // Skipped on the first run, when ddDay is still 0.
            if (p.ddDay != 0) GameModel::updatePlayerAchetype();
            GameModel::setDailyDeal();
            p.skTry.clear();
            // Only the very next local day extends the streak. With ddDay at 100, day 101 adds
            // one, while day 103 sets it back to 0.
            if (L == p.ddDay + 1) {
                ++p.cDP;
                if (GameModel::analyticsReady) {
                    auto streak = [](const char* name) {
                        sendEvent(name, {});
                        engine::Services::attribution().reportMilestone(name);
                    };
                    // Two separate ladders, so a long streak reports twice: 30 days sends
                    // conplay_30 and conplay_7, 14 days sends conplay_14 and conplay_7. Within a
                    // ladder the highest match wins, so 5 days sends only conplay_3. A milestone
                    // is sent again on each further day of the streak.
                    if (p.cDP >= 30)
                        streak("conplay_30");
                    else if (p.cDP >= 14)
                        streak("conplay_14");
                    if (p.cDP >= 7)
                        streak("conplay_7");
                    else if (p.cDP >= 3)
                        streak("conplay_3");
                    else if (p.cDP >= 1)
                        streak("conplay_1");
                }
            } else {
                p.cDP = 0;
            }
            p.ddDay = L;
            changed = true;
        }

        // An extra deal is used up when the current item is -1. At most one goes per pass, and it
        // only replaces the deal; the streak and ddDay stay as they are.
        if (p.ddAddS > 0 && p.ddItem == -1) {
            --p.ddAddS;
            GameModel::setDailyDeal();
            changed = true;
        }

        // One game note, only on the main screen with nothing else going on.
        if (!p.gNotes.empty() && theUIController && theUIController->uiInMainState() &&
            !GameModel::runningOB && !GameModel::goingToPlay) {
            // Copied before the erase, because front() is a reference into the vector. The note
            // leaves the list whatever the handler makes of it, so an unknown or malformed note
            // cannot block those behind it.
            const std::string note = p.gNotes.front();
            p.gNotes.erase(p.gNotes.begin());
            handleGameNote(note);
            changed = true;
        }

        // Rewarded ad.
        if (!GameModel::rewardAdLoaded && !GameModel::rewardAdLoading && gamesPlayed() > 9) {
            // Both times are widened to signed 64 bits before subtracting. A stored time ahead of
            // the clock then gives a negative difference and counts as recent, not as a huge gap.
            // With lrt at 1000, 1450 is still recent and 1451 is not.
            const bool recent =
                static_cast<int64_t>(GameModel::timestamp()) - static_cast<int64_t>(p.lrt) < 451;
            if (recent) {
                GameModel::rewardAdLoaded = false;
                GameModel::rewardAdLoading = false;
            } else if (adController && adController->RewardedAdIsLoaded()) {
                GameModel::rewardAdLoaded = true;
            } else if (paceRequest(rewardAdLoadCount, 15)) {
                // Raised with the request, so later passes do not ask again while it is pending.
                GameModel::rewardAdLoading = true;
                if (adController) adController->RequestRewardAd();
            }
        }

        // Banners and interstitials are requested only at unlock level 0. The rewarded ad above
        // does not depend on the level.
        if (GameModel::gameUnlockLevel() == 0) {
            // The pacing call stands last so that its counter moves only while a banner is really
            // wanted.
            if (!GameModel::bannerAdLoaded && gamesPlayed() > 12 && paceRequest(bannerAdLoadCount, 60)) {
                GameModel::bannerAdLoaded = true;
                if (adController) adController->RequestBanner();
            }
            if (!interstitialAdIsLoaded() && !GameModel::interstitialAdLoaded && gamesPlayed() > 9 &&
                paceRequest(interstitialAdLoadCount, 60)) {
                GameModel::interstitialAdLoaded = true;
                if (adController) adController->RequestInterstitial();
            }
            if (GameModel::adFire == 0) checkForAdFire();
        }

        GameModel::flushAnalyticsCache();
        // At most one award and one spend are replayed per pass, so a long backlog drains over
        // several passes. Each replay saves its own changes and does not need the changed flag.
        if (!p.vcC.empty()) replayCachedAward();
        if (!p.vcS.empty()) replayCachedSpend();

        if (changed) {
            GameModel::SavePrefs(true, true);
            GameCore::savePrefsToBackend();
        }

        const int32_t played = gamesPlayed();
        // The acknowledgement is sent for 13 to 299 games played. The length test on rby comes
        // before rby[0] is read, and inRefACK holds back a second send while one is running.
        if (GameModel::hasNetworkConnection() && GameModel::authenticated && !GameModel::inRefACK &&
            played > 12 && played <= 299 && p.rby.size() > 20 && p.rby[0] != '*')
            GameCore::sendReferralAck(p.rby);
    }

    // Stands outside the block above, so it is also checked during sign-in or a cloud update.
    // gulCheckReported limits the event to one per run, and setting p.gul ends the condition in
    // the saved record too.
    if (!p.gul && GameModel::gulCheck && !GameModel::gulCheckReported && GameModel::analyticsReady) {
        sendEvent("gul_reversion", {{"player_id", GameModel::myProfileID}});
        GameModel::gulCheckReported = true;
        p.gul = true;
        GameModel::SavePrefs(true, true);
    }
}

// The first two characters choose the kind, and an unknown kind does nothing. The player record
// must exist, which eventsLoop has checked. Changes to it are saved by the caller, not here.
void GameSetupController::handleGameNote(const std::string& note) {
    const std::string kind = sub(note, 0, 2);
    Prefs& p = *GameModel::gamePrefs;
    if (kind == "03") {
        // The pane is shared with tournament wins, so the header is blanked to remove a title left
        // from an earlier note.
        setText(tournamentRewardPane, "Frame/TWinHeader", "");
        setText(tournamentRewardPane, "Frame/TWinText",
                "Thanks for playing!\nHere are your promo reward coins!");
        setText(tournamentRewardPane, "Frame/Gold/GoldValue", "x200");
        if (theUIController) theUIController->externalShowTournamentReward();
        GameModel::awardVC(true, 200, AwardSource::PromotionNote, true);
        if (theUIController)
            theUIController->externalShowGoldRewardAfterDelay(
                tournamentRewardPane ? tournamentRewardPane->findQuiet("Frame/Gold") : nullptr, 200, 1.0f);
    } else if (kind == "02") {
        // Fixed columns after the kind: 8 for the score, 2 for the rank, 5 for the gold, then the
        // code. "02000012340300500DWF" reads as 1,234 words, 3rd place, x500 gold. A damaged
        // column reads as 0.
        const int64_t score = numberOf(sub(note, 2, 8));
        const int32_t rank = static_cast<int32_t>(numberOf(sub(note, 10, 2)));
        const int32_t gold = static_cast<int32_t>(numberOf(sub(note, 12, 5)));
        const std::string code = sub(note, 17);
        std::string scoreText, race;
        if (code == "DWF") {
            scoreText = withThousands(score) + " words";
            race = "Daily Words Race";
        } else if (code == "LMT") {
            scoreText = std::to_string(score) + " moves";
            race = "Least Moves Tournament";
        }
        setText(tournamentRewardPane, "Frame/TWinHeader", "Tournament Winner!");
        setText(tournamentRewardPane, "Frame/TWinText",
                "You placed " + placeText(rank) + " in the " + race + " with " + scoreText + ".\nWell done!");
        setText(tournamentRewardPane, "Frame/Gold/GoldValue", "x" + std::to_string(gold));
        if (theUIController) theUIController->externalShowTournamentReward();
        // The gold came with the backend's balance already; it is only booked here.
        GameModel::awardVC(false, gold, AwardSource::TournamentResult, true);
        if (theUIController)
            theUIController->externalShowGoldRewardAfterDelay(
                tournamentRewardPane ? tournamentRewardPane->findQuiet("Frame/Gold") : nullptr, gold, 1.0f);
    } else if (kind == "01") {
        // The layout is "01", the inviter, '^', the message id; "01abc^m7" gives "abc" and "m7".
        // The kind takes the first two characters, so the caret is at index 2 or later and caret -
        // 2 cannot wrap. Without a caret nothing is paid.
        const size_t caret = note.find('^');
        if (caret == std::string::npos) return;
        const std::string inviter = note.substr(2, caret - 2);
        const std::string messageId = note.substr(caret + 1);
        if (theUIController) theUIController->externalShowReferralReward();
        GameModel::awardVC(true, 200, AwardSource::Referral, true);
        if (theUIController)
            theUIController->externalShowGoldRewardAfterDelay(
                referralRewardPane ? referralRewardPane->findQuiet("Frame/Gold") : nullptr, 200, 1.0f);
        // Added before the event is built, so the number in invite_channel includes this invite.
        p.rCred.push_back(inviter);
        GameCore::deleteMessageID(messageId);
        if (GameModel::analyticsReady)
            sendEvent("invite_reward",
                      {{"invite_channel", std::string(GameModel::deviceID < 3 ? "iOS " : "And ") +
                                              std::to_string(p.rCred.size())}});
    }
}

// Applies the oldest cached award and removes it. A leading '+' means the balance must still be
// raised; without it the amount is only booked. Entries of 7 characters or fewer are dropped
// unread.
void GameSetupController::replayCachedAward() {
    Prefs& p = *GameModel::gamePrefs;
    const std::string e = p.vcC.front();
    if (e.size() > 7) {
        engine::Log::info("Restoring cached currency award " + e);
        const bool credit = e[0] == '+';
        const size_t at = credit ? 1 : 0;
        std::string code = "GP";
        std::string sourceText, amountText;
        // The newer layout is sign, two-letter currency, three-digit source, amount: "+GP0120050"
        // is GP, source 12, amount 50. The older one has no currency and counts as GP: "+01200050"
        // is also source 12, amount 50. Anything too short or with another currency code is read
        // as the older layout.
        const bool legacy =
            e.size() < (credit ? 10u : 9u) || (e.compare(at, 2, "GP") != 0 && e.compare(at, 2, "MT") != 0);
        if (legacy) {
            sourceText = sub(e, at, 3);
            amountText = sub(e, at + 3);
        } else {
            code = e.substr(at, 2);
            sourceText = sub(e, at + 2, 3);
            amountText = sub(e, at + 5);
        }
        const int64_t amount = numberOf(amountText);
        const int64_t source = numberOf(sourceText);
        if (amount == 0)
            engine::Log::error("Restoring cached currency award - Bad amount string (" + e + ")");
        std::string condition;
        if (source == 0) {
            engine::Log::error("Restoring cached currency award - Bad source string (" + e + ")");
            condition = "Source-XXX";
        } else {
            condition = "Source-" + std::to_string(source);
        }
        const bool gold = code == "GP";
        if (amount > 0 && GameModel::gameScores) {
            if (credit) {
                if (gold)
                    GameModel::myGold = addClamped(GameModel::myGold, amount);
                else
                    GameModel::myMTokens = addClamped(GameModel::myMTokens, amount);
                redrawIndicator(gold ? goldIndicator : mosaicTokenIndicator);
            }
            // Booked whether or not the balance was raised, so the totals include entries that had
            // already reached it.
            GameModel::bookCurrencyMove(gold, gold ? &Scores::gps : &Scores::mts, amount);
            GameModel::SaveScores();
            engine::Log::info("Cached currency awarded... " + code + " " + std::to_string(amount) + " " +
                              condition);
        }
        // Sent for every entry long enough to be read, applied or not, so a replay that worked
        // shows up here as well.
        GameModel::reportFailure(gold ? "cache_awardcur" : "cache_awardmt", condition);
    }
    // Removed even when the amount was bad; otherwise the same entry would come up on every pass
    // and hold back the rest.
    p.vcC.erase(p.vcC.begin());
    GameModel::SavePrefs(true, true);
}

// The spending counterpart of replayCachedAward. Here a leading '-' means the balance must still
// be lowered, and entries of 10 characters or fewer are dropped unread.
void GameSetupController::replayCachedSpend() {
    Prefs& p = *GameModel::gamePrefs;
    const std::string e = p.vcS.front();
    if (e.size() > 10) {
        engine::Log::info("Restoring cached currency consume " + e);
        const bool debit = e[0] == '-';
        const size_t at = debit ? 1 : 0;
        std::string code = "GP";
        size_t pos = at;
        // The newer layout is sign, currency, three-digit type, three-digit item, amount:
        // "-GP2010070030" is type 201, item 7, amount 30. The older form "-2010070030" gives the
        // same values with GP assumed. pos marks where the type starts in either form.
        const bool legacy =
            e.size() < (debit ? 13u : 12u) || (e.compare(at, 2, "GP") != 0 && e.compare(at, 2, "MT") != 0);
        if (!legacy) {
            code = e.substr(at, 2);
            pos = at + 2;
        }
        const int64_t type = numberOf(sub(e, pos, 3));
        const int64_t item = numberOf(sub(e, pos + 3, 3));
        const int64_t amount = numberOf(sub(e, pos + 6));
        if (amount == 0)
            engine::Log::error("Restoring cached currency consume - Bad amount string (" + e + ")");
        std::string condition;
        if (type == 0) {
            engine::Log::error("Restoring cached currency consume - Bad type string (" + e + ")");
            condition = "Type-XXX ItemID-XXX";
        } else {
            condition = "Type-" + std::to_string(type) + " ItemID-" + std::to_string(item);
        }
        const bool gold = code == "GP";
        if (amount > 0 && GameModel::gameScores) {
            if (debit) {
                if (gold)
                    GameModel::myGold = addClamped(GameModel::myGold, -amount);
                else
                    GameModel::myMTokens = addClamped(GameModel::myMTokens, -amount);
                redrawIndicator(gold ? goldIndicator : mosaicTokenIndicator);
            }
            GameModel::bookCurrencyMove(gold, gold ? &Scores::gpc : &Scores::mtc, amount);
            // Hint items are small and frequent; everything else is worth an upload now.
            if (type != 0 && !(type >= 200 && type <= 299))
                GameModel::updateCloudGameScores(true);
            else
                GameModel::SaveScores();
            engine::Log::info("Cached currency consumed... " + code + " " + std::to_string(amount) + " " +
                              condition);
        }
        GameModel::reportFailure(gold ? "cache_consumecur" : "cache_consumemt", condition);
    }
    p.vcS.erase(p.vcS.begin());
    GameModel::SavePrefs(true, true);
}

void GameSetupController::initAds() {
    // Returns before any flag is raised, so eventsLoop tries again on a later pass once there is a
    // connection.
    if (!GameModel::hasNetworkConnection()) return;
    engine::Log::info("Init Ads");
    // Raised before the call, because adsInit follows only from the callback and eventsLoop would
    // otherwise start a second initialization meanwhile.
    GameModel::initializingAds = true;
    engine::Services::ads().initialize([] {
        engine::Log::info("Mobile Ads Initialized");
        GameModel::adsInit = true;
    });
}

void GameSetupController::updateAdBanner() {
    // Acts on the result that adBannerLoaded stored. The value 1 stands for the ad banner and 2
    // for the replacement object, which is how hideBanner tells them apart.
    adBannerUpdate = false;
    auto& ads = engine::Services::ads();
    if (adBannerAvailable) {
        GameModel::bannerAdShowing = 1;
        GameModel::bannerAdLoaded = true;
        ads.showBanner();
    } else {
        if (ads.hasBanner()) ads.hideBanner();
        GameModel::bannerAdShowing = 2;
        // A failed load reopens the request in eventsLoop, still subject to its pacing.
        GameModel::bannerAdLoaded = false;
    }
}

void GameSetupController::adBannerLoaded(bool success) {
    // Only records the result; the banner itself changes in the next open pass of eventsLoop. If
    // two results arrive before that, the later one counts.
    adBannerAvailable = success;
    adBannerUpdate = true;
}

void GameSetupController::checkForAdFire() {
    if (GameModel::gameUnlockLevel() != 0 || gamesPlayed() < 10) return;
    // The first ad comes after half the delay and later ones after the whole delay. With a delay
    // of 240, that is 120 and then 240. adFire is only a request, which playGame picks up at the
    // next start.
    const int64_t since = static_cast<int64_t>(GameModel::timeSinceLastAd);
    if ((GameModel::adsShown == 0 && since >= GameModel::adDelay / 2) ||
        (GameModel::adsShown > 0 && since >= GameModel::adDelay))
        GameModel::adFire = 1;
}

void GameSetupController::interstitialAdClosed() {
    // Starting at 40 instead of 0 shortens the wait for the next request: with a limit of 60,
    // paceRequest refuses 21 calls and lets the 22nd through.
    interstitialAdLoadCount = 40;
    GameModel::interstitialAdLoaded = false;
    GameModel::interstitialAdClosed = false;
    resumeAudio();
    GameModel::interstitFired = false;
}
