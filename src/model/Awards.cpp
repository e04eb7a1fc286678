// Gold, mosaic-token and item awards, the reward tables, interstitial pacing, store badges and the
// currency analytics events.
#include <algorithm>
#include <cstdio>
#include <limits>

#include "content/LandmarksDB.h"
#include "content/SkinsDB.h"
#include "model/GameModel.h"
#include "platform/Log.h"
#include "platform/Services.h"

namespace {

using engine::AnalyticsParam;

// The width is a minimum, not a limit: 7 at width 3 gives "007", while 123456 at width 5 keeps its
// six digits.
std::string padded(int64_t value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(value));
    return buf;
}

// Relies on determineDeviceType, which gives iPhone, iPad and Mac the ids 0, 1 and 2 and
// everything else 3 or 4.
bool appleDevice() {
    return GameModel::deviceID < 3;
}

// What differs between crediting gold and crediting mosaic tokens.
struct CurrencyBook {
    // Used both as the prefix of the bookings in vcC and as the currency name in the earn event.
    const char* code;
    const char* cachedLog;
    const char* failureEvent;
    // A reference into the model, so credit changes myGold or myMTokens itself even though it
    // receives the book as const.
    int32_t& balance;
    // A member pointer, so the same counter can be reached in whichever Scores record the booking
    // goes to. It also tells credit whether the book is the gold one.
    int32_t Scores::*earned;
    std::string (*sourceName)(int32_t);
};

CurrencyBook goldBook() {
    return {"GP",
            "Currency awarded during Cloud Update... ",
            "fail_awardcur",
            GameModel::myGold,
            &Scores::gps,
            &GameModel::vcSourceName};
}

CurrencyBook tokenBook() {
    return {"MT",
            "Mosaic Tokens awarded during Cloud Update... ",
            "fail_awardmtok",
            GameModel::myMTokens,
            &Scores::mts,
            &GameModel::mtSourceName};
}

// The balance must rise before anything is booked, because bookCurrencyMove copies the current
// balance into the local score record. During a cloud update the move is parked in vcC instead,
// and the score records are left alone.
void credit(const CurrencyBook& book, int32_t amount, int32_t source, bool saveScores) {
    book.balance = addClamped(book.balance, amount);
    if (GameModel::inCloudUpdate) {
        // The upload would overwrite a booking made now; the events loop books it afterwards.
        const std::string adu = "ADU-" + std::to_string(source);
        // Each entry is the currency code, a three-digit source and a five-digit amount: 50 gold
        // from source 51 becomes "GP05100050".
        if (GameModel::gamePrefs)
            GameModel::gamePrefs->vcC.push_back(book.code + padded(source, 3) + padded(amount, 5));
        else
            engine::Log::error("Currency awarded before the player record was loaded; not cached");
        engine::Log::info(book.cachedLog + adu);
        GameModel::reportFailure(book.failureEvent, adu);
        GameModel::SavePrefs(true, true);
        return;
    }
    if (!GameModel::bookCurrencyMove(book.earned == &Scores::gps, book.earned, amount)) {
        engine::Log::error("Currency awarded before the score record was loaded; not booked");
        return;
    }
    if (saveScores) GameModel::SaveScores();
}

// Earn events are dropped while analytics is not ready, unlike failure events, which wait in a
// queue.
void sendEarnEvent(const CurrencyBook& book, int32_t amount, int32_t source) {
    if (!GameModel::analyticsReady) return;
    engine::Services::analytics().logEvent("earn_virtual_currency",
                                           {{"value", static_cast<long long>(amount)},
                                            {"virtual_currency_name", std::string(book.code)},
                                            {"cur_source", book.sourceName(source)}});
}

// One row of a table picked by a draw from 0-99: the first row whose upper bound the draw does not
// pass wins.
struct DealRow {
    int32_t upTo;  // inclusive
    int32_t item;
    int32_t quant;
};

// Marks the row whose prize depends on the ad removal: gold for players who bought it, otherwise a
// day without ads.
constexpr int32_t kAdFreeOrGold = -1;

// Upper bounds must rise and end at 99; the gap to the previous bound is the chance in percent.
// Here 0-24 gives the first row 25%, the next three rows get 20% each, and 85-99 leaves 15% for
// the last.
constexpr DealRow kNewPlayerDeals[] = {
    {24, 31, 50}, {44, 201, 2}, {64, 204, 2}, {84, 203, 2}, {99, 202, 2},
};

// The three rows for item 31 cover draws 0-22, a 23% chance in all, and the ad-dependent row
// covers 97-99, or 3%.
constexpr DealRow kAppleDeals[] = {
    {13, 31, 25}, {19, 31, 50}, {22, 31, 75}, {35, 201, 1}, {38, 201, 2}, {50, 204, 1},
    {53, 204, 2}, {65, 203, 1}, {67, 203, 2}, {77, 202, 1}, {79, 202, 2}, {84, 205, 1},
    {87, 206, 1}, {90, 207, 1}, {92, 207, 2}, {94, 32, 1},  {96, 208, 1}, {99, kAdFreeOrGold, 0},
};

// Same prizes in the same order as the Apple table, with other odds: item 31 covers draws 0-19, or
// 20%, and the ad-dependent row only 98-99, or 2%.
constexpr DealRow kAndroidDeals[] = {
    {8, 31, 25},  {15, 31, 50}, {19, 31, 75}, {29, 201, 1}, {35, 201, 2}, {44, 204, 1},
    {50, 204, 2}, {59, 203, 1}, {64, 203, 2}, {73, 202, 1}, {79, 202, 2}, {84, 205, 1},
    {87, 206, 1}, {90, 207, 1}, {93, 207, 2}, {95, 32, 1},  {97, 208, 1}, {99, kAdFreeOrGold, 0},
};

template <size_t N>
const DealRow& dealFor(const DealRow (&rows)[N], int32_t a) {
    // Bounds are inclusive, so in the new-player table a draw of 44 still takes the second row and
    // 45 takes the third.
    for (const DealRow& row : rows)
        if (a <= row.upTo) return row;
    // A draw above the last bound, such as 100, falls back to the last row, so the function has a
    // valid row to refer to whatever the draw.
    return rows[N - 1];
}

// Boards the landmark reward may add beyond the landmark's own id: about the days of production
// that the first upgrade costs. A landmark that produces nothing gets no extra range.
int32_t landmarkDrawLimit(const LandmarkElement& lm) {
    // Both lists are indexed below, so their lengths are checked first, and a daily production of
    // zero would otherwise be a divisor.
    if (lm.buildCost.size() < 2 || lm.cpd.empty() || lm.cpd[0] <= 0 || lm.buildCost[1] <= 0) return 0;
    // With an upgrade cost of 700 and a daily production of 40, this is 700 / 70 = 10.
    const double limit = static_cast<double>(lm.buildCost[1]) / (static_cast<double>(lm.cpd[0]) * 1.75);
    // Capped while still a double, because converting a value that does not fit in int32_t is
    // undefined behaviour.
    return static_cast<int32_t>(std::min(limit, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

bool contains(const std::vector<int32_t>& list, int32_t id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Walks the store's word packs and priced skins; `visit` gets each id with its owned and viewed
// lists.
template <class Visit>
void forEachStoreItem(Prefs& p, Visit visit) {
    for (int32_t id : GameModel::wordPacks) visit(id, p.oWPs, p.vWPs, true);
    // Word packs have been visited by now, so a missing skins database only leaves out the skins.
    if (!GameModel::theSkinsDB) return;
    for (const auto& [id, skin] : GameModel::theSkinsDB->skins)
        if (skin.cost != 0) visit(id, p.oSkin, p.vSkn, false);
}

}  // namespace

// Adds the move to the pending record, diff when signed in and offline otherwise, and then copies
// the whole balance into the local record. The caller must therefore have updated myGold or
// myMTokens already. Nothing is saved here, and `gold` has to agree with `field`, since one picks
// the balance and the other the pending counter.
bool GameModel::bookCurrencyMove(bool gold, int32_t Scores::*field, int64_t amount) {
    // Booking into a record that was never loaded would save defaults over the score file.
    if (!gameScores) return false;
    GameScores& s = *gameScores;
    Scores& pending = authenticated ? s.diff : s.offline;
    const uint32_t now = timestamp();
    pending.*field = addClamped(pending.*field, amount);
    pending.timestamp = now;
    if (gold) {
        s.local.gps = myGold;
    } else {
        s.local.mts = myMTokens;
    }
    s.local.timestamp = now;
    return true;
}

// Source 3 has no name here and would read "Unknown", but awardVC returns before sending an event
// for it.
std::string GameModel::vcSourceName(int32_t source) {
    switch (source) {
        case 1:
            return "Game";
        case 2:
            return "GameDP";
        case 4:
            return "PuzzlePiece";
        case 5:
            return "GameTour";
        case 11:
            return "Onboard";
        case 21:
            return "Achievement";
        case 31:
            return "Tournament";
        case 32:
            return "TourCompletion";
        case 33:
            return "InstallPromo";
        case 41:
            return "Chest";
        case 51:
            return "DailyReward";
        case 61:
            return "RewardAd";
        case 71:
            return "WelcomeGift";
        case 81:
            return "DPSeries";
        case 91:
            return "Referral";
        case 101:
            return "LMBuildStage";
        case 102:
            return "LMCollector";
        default:
            return "Unknown";
    }
}

// Codes shared with vcSourceName carry the same names there; 199 exists only for tokens.
std::string GameModel::mtSourceName(int32_t source) {
    switch (source) {
        case 21:
            return "Achievement";
        case 41:
            return "Chest";
        case 51:
            return "DailyReward";
        case 81:
            return "DPSeries";
        case 199:
            return "Purchase";
        default:
            return "Unknown";
    }
}

// Ids run from 0, "Bulb", to 7, "MWand"; anything outside gives an empty string.
std::string GameModel::itemName(int32_t itemID) {
    static constexpr const char* kNames[] = {"Bulb",  "Zap",    "Glass", "Swap",
                                             "MBulb", "Replay", "Piece", "MWand"};
    if (itemID < 0 || itemID >= static_cast<int32_t>(std::size(kNames))) return "";
    return kNames[itemID];
}

std::string GameModel::spendItemName(int32_t type, int32_t itemID) {
    switch (type) {
        case 1:
            return "Skin-" + std::to_string(itemID);
        case 2:
            return "WordPack-" + std::to_string(itemID);
        case 3:
            return "MosToken-" + std::to_string(itemID);
        case 301:
            return "LMUnveil-" + padded(itemID, 2);
        case 302:
            return "LMUpgrade2-" + padded(itemID, 2);
        case 303:
            return "LMUpgrade3-" + padded(itemID, 2);
        default:
            break;
    }
    // These types carry the item in the type itself and ignore itemID: 203 becomes index 2,
    // "Glass".
    if (type >= 201 && type <= 208) return itemName(type - 201);
    return "";
}

// With `award` false the balance and the records stay as they are and only the earn event goes
// out, for gold that needs no crediting here.
void GameModel::awardVC(bool award, int32_t amount, int32_t source, bool saveScores) {
    const CurrencyBook book = goldBook();
    if (award) credit(book, amount, source, saveScores);
    // Coins under crossing cells are too many to report one by one.
    if (source == 3) return;
    sendEarnEvent(book, amount, source);
}

// Works like awardVC through the token book, but reports every source, with no exception for
// source 3.
void GameModel::awardMT(bool award, int32_t amount, int32_t source, bool saveScores) {
    const CurrencyBook book = tokenBook();
    if (award) credit(book, amount, source, saveScores);
    sendEarnEvent(book, amount, source);
}

// Changes the stock in memory only; saving the player record is left to the caller. Ids without a
// slot in nItems are logged and ignored.
void GameModel::awardItem(int32_t itemID, int32_t quant) {
    if (!gamePrefs || itemID < 0 || itemID >= static_cast<int32_t>(gamePrefs->nItems.size())) {
        engine::Log::error("awardItem - no stock for item " + std::to_string(itemID));
        return;
    }
    int16_t& stock = gamePrefs->nItems[static_cast<size_t>(itemID)];
    // Summed in 64 bits and then clamped to the 16-bit stock: 32760 plus 10 is stored as 32767
    // instead of wrapping to a negative count.
    const int64_t total = static_cast<int64_t>(stock) + quant;
    stock = static_cast<int16_t>(
        std::clamp<int64_t>(total, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
    if (!analyticsReady) return;
    engine::Services::analytics().logEvent(
        "reward_item", {{"item_name", itemName(itemID)}, {"value", static_cast<long long>(quant)}});
}

// Only reports the use; the stock is not reduced here.
void GameModel::analyticsUseItem(int32_t itemID) {
    if (!analyticsReady) return;
    engine::Services::analytics().logEvent("use_item", {{"item_name", itemName(itemID)}});
}

// Only reports the spending and leaves the balance alone. `type` selects how spendItemName builds
// the label, so type 301 with item 7 is sent as "LMUnveil-07".
void GameModel::analyticsConsumeVC(int32_t amount, int32_t type, int32_t itemID) {
    if (!analyticsReady) return;
    engine::Services::analytics().logEvent("spend_virtual_currency",
                                           {{"item_name", spendItemName(type, itemID)},
                                            {"value", static_cast<long long>(amount)},
                                            {"virtual_currency_name", std::string("GP")}});
}

void GameModel::analyticsConsumeMT(int32_t itemID) {
    if (!analyticsReady) return;
    // Checked before indexing, so an id without a short name is reported as "Unknown" instead of
    // reading past the list.
    const bool known = itemID >= 0 && itemID < static_cast<int32_t>(mpShortName.size());
    engine::Services::analytics().logEvent(
        "spend_mt", {{"mospath", known ? mpShortName[static_cast<size_t>(itemID)] : std::string("Unknown")}});
}

// Adds 1, 2 or 3 for experience to the stored skill, changing after 100 and 500 games. Skill 1
// with 300 games gives tier 3; a negative skill cannot bring the result below 1.
int32_t GameModel::maxSkillTier() {
    const int32_t skill = gamePrefs ? gamePrefs->skill : 0;
    const int32_t tgp = GameModel::localGamesPlayed();
    const int32_t experience = tgp <= 100 ? 1 : (tgp <= 500 ? 2 : 3);
    return std::max<int32_t>(1, skill + experience);
}

// Draws from the model's own generator; the overload takes any draw function, so a caller can fix
// the outcome.
int32_t GameModel::gameGoldReward() {
    return gameGoldReward([](int32_t lo, int32_t hi) { return rnd.range(lo, hi); });
}

// The base depends on games played up to 31 and on the skill tier from 32 on, and a small draw is
// added to it. An Apple player with 5 games gets 17 plus the draw.
int32_t GameModel::gameGoldReward(const gamemodel::Draw& draw) {
    const int32_t tgp = GameModel::localGamesPlayed();
    const bool apple = appleDevice();
    int32_t base;
    if (tgp < 2) {
        base = apple ? 8 : 12;
    } else if (tgp < 8) {
        base = apple ? 17 : 22;
    } else if (tgp < 32) {
        base = 20;
    } else {
        switch (maxSkillTier()) {
            case 1:
                base = apple ? 20 : 25;
                break;
            case 2:
                base = apple ? 25 : 30;
                break;
            case 3:
                base = apple ? 35 : 40;
                break;
            default:
                base = apple ? 45 : 50;
                break;
        }
    }
    return base + draw(0, 10);
}

int32_t GameModel::gameItemReward() {
    return gameItemReward([](int32_t lo, int32_t hi) { return rnd.range(lo, hi); });
}

// The draw is compared with two limits that fall as the tier rises, so better players get 2 or 3
// items more often. At tier 2 on a non-Apple device, draws 0-55 give one item and 56-99 give two.
int32_t GameModel::gameItemReward(const gamemodel::Draw& draw) {
    // Drawn before the games-played test so that the generator advances the same way for everyone.
    const int32_t a = draw(0, 100);
    if (localGamesPlayed() < 4) return 1;
    const bool apple = appleDevice();
    // Draws below `one` give 1 item, below `two` 2, the rest 3.
    int32_t one, two;
    switch (maxSkillTier()) {
        case 1:
            // A second limit of 100 lies above every draw from 0-99, so tiers 1 and 2 cannot yield
            // three items.
            one = apple ? 86 : 76, two = 100;
            break;
        case 2:
            one = apple ? 66 : 56, two = 100;
            break;
        case 3:
            one = apple ? 66 : 56, two = apple ? 96 : 86;
            break;
        default:
            one = apple ? 56 : 46, two = apple ? 86 : 76;
            break;
    }
    if (a < one) return 1;
    return a < two ? 2 : 3;
}

std::pair<int32_t, int32_t> GameModel::gameLandmarkReward() {
    return gameLandmarkReward([](int32_t lo, int32_t hi) { return rnd.range(lo, hi); });
}

// Returns the landmark's id and the coins, or {0, 0} when no landmark qualifies. It draws up to
// three times in a fixed order: the landmark, the extra coins and the bonus.
std::pair<int32_t, int32_t> GameModel::gameLandmarkReward(const gamemodel::Draw& draw) {
    if (!gamePrefs || !theLandmarksDB) return {0, 0};
    std::vector<const LandmarkElement*> candidates;
    for (int32_t id = 1; id <= 15; ++id) {
        const size_t idx = static_cast<size_t>(id - 1);
        // lmSt is indexed by id minus one, so once one id lies past its end, all higher ids do
        // too.
        if (idx >= gamePrefs->lmSt.size()) break;
        const auto it = theLandmarksDB->landmarks.find(id);
        if (it == theLandmarksDB->landmarks.end()) continue;
        // Discovered and not yet at its top production level.
        const int32_t state = gamePrefs->lmSt[idx];
        // With three stage levels the top is 7, so states 1 to 6 qualify.
        const int32_t top = static_cast<int32_t>(it->second.stgLevels.size()) + 4;
        if (state > 0 && state < top) candidates.push_back(&it->second);
    }
    if (candidates.empty()) return {0, 0};
    const int32_t pick = draw(0, static_cast<int32_t>(candidates.size()));
    // The clamp keeps the index valid even if a draw function returns the candidate count itself.
    const LandmarkElement& lm = *candidates[static_cast<size_t>(
        std::clamp<int32_t>(pick, 0, static_cast<int32_t>(candidates.size()) - 1))];
    const int32_t limit = landmarkDrawLimit(lm);
    // With no extra range the draw is skipped altogether, so the generator advances one step less
    // for such a landmark.
    const int32_t r = limit > 0 ? draw(0, limit) : 0;
    // Landmark 5 with r = 10 starts at 16 coins. A bonus draw of 95 makes that 22.4, cut to 22; a
    // draw of 80 makes it 19.2, cut to 19; 75 or less leaves 16.
    int32_t coins = lm.id + r + 1;
    const int32_t e = draw(0, 100);
    if (e > 90)
        coins = static_cast<int32_t>(coins * 1.4);
    else if (e >= 76)
        coins = static_cast<int32_t>(coins * 1.2);
    return {lm.id, coins};
}

// Series outside 0-3 are worth nothing.
int32_t GameModel::dailyPuzzleSeriesGoldVal(int32_t series) {
    switch (series) {
        case 0:
            return 50;
        case 1:
            return 100;
        case 2:
            return 200;
        case 3:
            return 500;
        default:
            return 0;
    }
}

void GameModel::setDailyDeal() {
    setDailyDeal([](int32_t lo, int32_t hi) { return rnd.range(lo, hi); });
}

// Picks the table by games played, then by device, and stores the result in the player record
// without saving it. The draw comes before the record check, so the generator advances even when
// no record is loaded.
void GameModel::setDailyDeal(const gamemodel::Draw& draw) {
    const int32_t a = draw(0, 100);
    if (!gamePrefs) {
        engine::Log::error("setDailyDeal - no player record is loaded");
        return;
    }
    const DealRow& row = localGamesPlayed() < 12 ? dealFor(kNewPlayerDeals, a)
                         : appleDevice()         ? dealFor(kAppleDeals, a)
                                                 : dealFor(kAndroidDeals, a);
    int32_t item = row.item, quant = row.quant;
    if (item == kAdFreeOrGold) {
        // A day without ads is worth nothing to a player who already removed them.
        item = gamePrefs->gul ? 31 : 39;
        quant = gamePrefs->gul ? 100 : 1;
    }
    gamePrefs->ddItem = item;
    gamePrefs->ddQuant = quant;
    dailyDealsUpdated = true;
}

void GameModel::setAdParams() {
    adsShown = 0;
    const uint32_t lpt = gamePrefs ? gamePrefs->lpt : 0;
    // Unsigned on purpose: a purchase stamped in the future reads as long ago.
    const uint32_t since = timestamp() - lpt;
    // 1296000 seconds are 15 days, so whole days count from 0 to 14 and anything older stays at
    // 14. That keeps the factor below from going negative.
    const int32_t days = since < 1296000u ? static_cast<int32_t>(since / 86400u) : 14;
    const int32_t tgp = GameModel::localGamesPlayed();
    const bool apple = appleDevice();
    const int32_t base = tgp < 20   ? (apple ? 400 : 370)
                         : tgp < 30 ? (apple ? 380 : 350)
                                    : (apple ? 360 : 330);
    // A recent buyer sees interstitials less often, for up to two weeks.
    adDelay = (14 - days) * 30 + base;
    if (days == 0) adsShown = 1;
    adFire = 0;
}

// Counts the store items that are neither viewed nor owned. Owned items are marked as viewed along
// the way, in memory only, so they add nothing to the badges.
void GameModel::updateStoreBadgeValues() {
    int32_t packs = 0, skins = 0;
    if (gamePrefs) {
        forEachStoreItem(*gamePrefs, [&](int32_t id, const std::vector<int32_t>& owned,
                                         std::vector<int32_t>& viewed, bool isPack) {
            if (contains(viewed, id)) return;
            if (contains(owned, id)) {
                viewed.push_back(id);
                return;
            }
            ++(isPack ? packs : skins);
        });
    }
    // Assigned even without a player record, which resets both badges to zero.
    newWPs = packs;
    newSkins = skins;
}

// Marks every item not yet viewed as viewed, then zeroes the badges. It depends on the counts from
// updateStoreBadgeValues: when both are zero the store is not walked.
void GameModel::clearStoreBadgeValues() {
    bool added = false;
    if (gamePrefs && newWPs + newSkins > 0) {
        forEachStoreItem(*gamePrefs,
                         [&](int32_t id, const std::vector<int32_t>&, std::vector<int32_t>& viewed, bool) {
                             if (contains(viewed, id)) return;
                             viewed.push_back(id);
                             added = true;
                         });
    }
    newWPs = 0;
    newSkins = 0;
    // Saves only when an id was really added, which spares a write when the viewed lists are
    // unchanged.
    if (added) SavePrefs(false, false);
}
