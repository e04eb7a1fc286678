// The leaderboard pane: tabs or tournament mode, the page cache, the row pool and its drawing, rank texts
// and badges, scrolling to the player's row and the countdown.
#include "commerce/LeaderboardController.h"

#include <cmath>
#include <cstdio>

#include "content/SkinsDB.h"
#include "content/Tournaments.h"
#include "model/GameModel.h"
#include "online/GameCore.h"
#include "online/Leaderboard.h"
#include "platform/Audio.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/WallClock.h"
#include "progression/SceneLookup.h"
#include "storage/Prefs.h"
#include "ui/UIController.h"
#include "ui/UIGradient.h"

namespace {

// A cached page is drawn without a fetch while younger than this.
constexpr uint32_t kPageFreshSeconds = 900;
// Ranks above this share the last slot.
constexpr int32_t kTopSlots = 100;
// How far the avatar and name move along x on phone rows when the board shows gold badges.
constexpr float kBadgeShift = 56;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 11644473600LL;
const engine::Color kTabSelected{1, 0.7058824f, 0, 1};
const engine::Color kTabPlain{1, 1, 1, 1};

// Accepts a null root and returns null for a missing child, so the helpers below can be chained
// without checks and simply do nothing when a row or pane lacks a part.
engine::GameObject* childOf(engine::GameObject* root, std::string_view path) {
    return root ? root->findQuiet(path) : nullptr;
}

engine::Text* textOf(engine::GameObject* root, std::string_view path) {
    engine::GameObject* go = childOf(root, path);
    return go ? go->getComponent<engine::Text>() : nullptr;
}

void setText(engine::GameObject* root, std::string_view path, const std::string& text) {
    if (engine::Text* t = textOf(root, path)) t->text = text;
}

void setShown(engine::GameObject* root, std::string_view path, bool shown) {
    if (engine::GameObject* go = childOf(root, path)) go->setActive(shown);
}

void setAvatar(engine::GameObject* row, const std::string& avatarId) {
    engine::GameObject* go = childOf(row, "LBAvatar");
    auto* img = go ? go->getComponent<engine::Image>() : nullptr;
    if (!img) return;
    img->spriteAsset = GameModel::getAvatarSprite(avatarId);
    // Without a sprite asset the name is cleared too, so a reused row does not keep the previous
    // player's avatar name.
    img->sprite = img->spriteAsset ? avatarId : "";
}

// Silent unless the preferences are loaded and sfxOn is exactly 1.
void playClick() {
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p || p->sfxOn != 1) return;
    engine::Engine* eng = engine::Engine::current();
    engine::GameObject* go = eng ? eng->findQuiet("ButtonSFX") : nullptr;
    if (auto* src = go ? go->getComponent<engine::AudioSource>() : nullptr) src->play();
}

std::string fixed(double value, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

// `value` cut (not rounded) to `decimals` places, in single precision as the rank texts are.
std::string truncated(float value, int decimals) {
    // Scales, cuts and scales back: 1.239 with two decimals becomes 123.9, then 123, then 1.23.
    // Values other than 1 or 2 decimals cut to a whole number.
    const float scale = decimals == 2 ? 100.0f : decimals == 1 ? 10.0f : 1.0f;
    return fixed(static_cast<double>(std::trunc(value * scale) / scale), decimals);
}

}  // namespace

// ---- texts ----

std::string LeaderboardController::formatN0(int64_t n) {
    const bool negative = n < 0;
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude does
    // not fit in the signed type.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the number of digits still to write is a multiple of three. For
        // 1234567 that is before the 2 (six left) and before the 5 (three left), giving 1,234,567.
        // The i > 0 test prevents a leading comma on 123456.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

// Ranks below 1000 become ordinals; larger ones are shortened to about three digits. Cutting
// instead of rounding keeps a text inside its band: 9999 shows as 9.99k and 999999 as 999k, never
// as 10.00k or 1000k.
std::string LeaderboardController::numberToString(int32_t n) {
    if (n < 1000) {
        // A tens digit of 1 overrides the last digit, so 11, 12, 13 and 111 all take "th", while
        // 21 takes "st" and 102 takes "nd".
        const int32_t tens = (n / 10) % 10, last = n % 10;
        const char* suffix = tens == 1 ? "th" : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
        return formatN0(n) + suffix;
    }
    if (n < 10'000) return truncated(static_cast<float>(n) / 1000.0f, 2) + "k";
    if (n < 100'000) return truncated(static_cast<float>(n) / 1000.0f, 1) + "k";
    if (n < 1'000'000) return truncated(static_cast<float>(n) / 1000.0f, 0) + "k";
    if (n < 10'000'000) return truncated(static_cast<float>(n) / 1'000'000.0f, 2) + "m";
    if (n < 100'000'000) return truncated(static_cast<float>(n) / 1'000'000.0f, 1) + "m";
    return truncated(static_cast<float>(n) / 1'000'000.0f, 0) + "m";
}

// Unpacks a combined tournament score. From 10,000,000 up, the excess divided by 100,000 is the
// number shown in brackets, and the last five digits are the displayed score. 12,345,678 gives
// "(23)" and "45,678". Below 10,000,000 the name gets "(C)", and the score text is still the last
// five digits.
std::pair<std::string, std::string> LeaderboardController::tournamentNameAndScore(const std::string& name,
                                                                                  int32_t score) {
    const std::string shown = score < 10'000'000
                                  ? name + " (C)"
                                  : name + " (" + std::to_string((score - 10'000'000) / 100'000) + ")";
    return {shown, formatN0(score % 100'000)};
}

// Gold shown for a rank; 0 means no badge, and the row then shows its rank text instead. The rank
// < 1 test also protects the table lookups from a negative index.
int32_t LeaderboardController::badgeGold(bool tournament, int32_t rank) {
    static const int32_t tournamentTop[] = {2500, 2000, 1600, 1300, 1000, 900, 800, 700, 600, 500};
    static const int32_t dailyTop[] = {800, 700, 600, 500, 400, 300, 250, 250, 200, 200};
    if (rank < 1) return 0;
    if (tournament) {
        if (rank <= 10) return tournamentTop[rank - 1];
        // Integer division makes steps of ten ranks: 11 to 20 give 400, 21 to 30 give 300, and 41
        // to 50 give 100. Rank 25 gives 400 - 14 / 10 * 100 = 300.
        return rank <= 50 ? 400 - (rank - 11) / 10 * 100 : 0;
    }
    if (rank <= 10) return dailyTop[rank - 1];
    return rank <= 20 ? 150 : rank <= 30 ? 100 : 0;
}

// resetFileTime counts 100-nanosecond ticks from 1601, while utcNow is in seconds from 1970. Board
// 1 has no countdown and gets an empty text. For a board other than 1, 2 or 3 the reset time
// becomes 0, which lies far in the past and so produces the expired text.
std::string LeaderboardController::countdownText(int32_t selLB, int64_t resetFileTime, double utcNow) {
    if (selLB == 1) return "";
    if (selLB != 2 && selLB != 3) resetFileTime = 0;
    // Dividing by 1e7 turns ticks into seconds, and the offset moves the origin:
    // 116444736000000000 ticks become 11644473600 seconds and then 0, the start of 1970.
    const double resetUtc =
        static_cast<double>(resetFileTime) / 1e7 - static_cast<double>(kFileTimeEpochOffset);
    const double left = resetUtc - utcNow;
    if (left < 0) return "0d 0m 0h 0s";
    const auto whole = static_cast<int64_t>(left);
    // Each unit drops what the larger one already shows: 90061 seconds are 1 day, 25 % 24 = 1 hour
    // and 1501 % 60 = 1 minute, shown as "1d 1h 1m Remaining". Seconds appear only in the last
    // day.
    const int64_t days = whole / 86400, hours = whole / 3600 % 24, minutes = whole / 60 % 60,
                  secs = whole % 60;
    if (days < 1)
        return std::to_string(hours) + "h " + std::to_string(minutes) + "m " + std::to_string(secs) +
               "s Remaining";
    return std::to_string(days) + "d " + std::to_string(hours) + "h " + std::to_string(minutes) +
           "m Remaining";
}

// ---- scene wiring ----

bool LeaderboardController::readFields(engine::ComponentFields& f) {
    return f.ref("leaderboardScoreList", &leaderboardScoreList) &&
           f.ref("leaderboardScoreTemplate0", &leaderboardScoreTemplate0) &&
           f.ref("leaderboardScoreTemplate1", &leaderboardScoreTemplate1) &&
           f.ref("tTimeRemain", &timeRemainObject_) && f.ref("tournamentLabel", &tournamentLabel) &&
           f.ref("lbBut1", &lbBut1) && f.ref("lbBut2", &lbBut2) && f.ref("lbBut3", &lbBut3) &&
           f.ref("uiController", &uiObject_);
}

// Must list the same object references that readFields fills. One left out would keep pointing at
// the object it was read with.
void LeaderboardController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    for (engine::GameObject** ref :
         {&leaderboardScoreList, &leaderboardScoreTemplate0, &leaderboardScoreTemplate1, &timeRemainObject_,
          &tournamentLabel, &lbBut1, &lbBut2, &lbBut3, &uiObject_})
        *ref = remap(*ref);
}

// Looked up on first use and then cached; a failed lookup is tried again at the next call, so
// callers must test for null.
UIController* LeaderboardController::ui() {
    if (!uiController)
        uiController = neighbours::componentOn<UIController>(uiObject_, neighbours::kInterfaceObject);
    return uiController;
}

// Fills in only what is still missing, so it can be repeated: onEnable and every countdown tick
// call it.
void LeaderboardController::bindSceneObjects() {
    if (!leaderboardScoreList)
        leaderboardScoreList = childOf(gameObject(), "Scroll View/Viewport/LBScoreList");
    if (!tTimeRemain && timeRemainObject_) tTimeRemain = timeRemainObject_->getComponent<engine::Text>();
}

// Entry point for calls made by method name with a text argument. atoi turns text that is not a
// number into 0. False tells the caller that the method is not handled here.
bool LeaderboardController::receiveCall(const std::string& method, const std::string& arg) {
    if (method == "showLB") {
        showLB(std::atoi(arg.c_str()));
        return true;
    }
    if (method == "setSubLeaderboardIndex") {
        setSubLeaderboardIndex(std::atoi(arg.c_str()));
        return true;
    }
    return false;
}

// Subscribes before loading, so that a fetched page finds its listener. The mode is decided here:
// a tournament hides the tabs and loads its own board, otherwise the saved tab is reopened through
// showLB. The layout values are set after the load call, even though a cached page is drawn inside
// it; this works because scrolling waits for the end of the frame.
void LeaderboardController::onEnable() {
    bindSceneObjects();
    GameCore::GCGotLeaderboardList.subscribe(this, [this](const std::string& id) { redrawLeaderboard(id); });
    const bool phone = GameModel::deviceType == 0;
    if (GameModel::inTournament) {
        curTIdx = GameModel::theTournaments ? GameModel::theTournaments->curTournamentIdx() : -1;
        if (tournamentLabel) tournamentLabel->setActive(true);
        for (engine::GameObject* b : {lbBut1, lbBut2, lbBut3})
            if (b) b->setActive(false);
        loadLeaderboard();
    } else {
        if (tournamentLabel) tournamentLabel->setActive(false);
        for (engine::GameObject* b : {lbBut1, lbBut2, lbBut3})
            if (b) b->setActive(true);
        showLB(GameModel::gamePrefs ? GameModel::gamePrefs->selLB : 3);
    }
    // The list clears the banner, which the ad removal takes away.
    if (engine::GameObject* scroll = childOf(gameObject(), "Scroll View")) {
        const bool noAds = GameModel::gameUnlockLevel() == 1;
        const float bottom = noAds ? (phone ? 30.0f : 124.0f) : (phone ? 190.0f : 230.0f);
        const float top = -250;
        auto& r = scroll->rect();
        r.anchorMin = {0, 0};
        // With the anchors stretched over the parent, sizeDelta is the difference from the
        // parent's height, so a negative value shrinks the view. On a phone without ads bottom is
        // 30: the height changes by -250 - 30 = -280, and the centre moves to (30 - 250) / 2 =
        // -110.
        r.anchorMax = {1, 1};
        // Offsets from the pane's edges: bottom up by `bottom`, top down by 250.
        r.sizeDelta.y = top - bottom;
        r.anchoredPosition.y = (bottom + top) / 2.0f;
    }
    if (leaderboardScoreList)
        if (auto* grid = leaderboardScoreList->getComponent<engine::GridLayout>()) {
            grid->cellSize = {770, phone ? 100.0f : 66.0f};
            grid->columns = 1;
        }
    // Stops the routine of an earlier opening, so that two countdown loops never write the same
    // text.
    if (countdown_) stopRoutine(countdown_);
    countdown_ = startRoutine(updateTournamentTimeRemaining());
}

void LeaderboardController::onDisable() {
    // The handler captures `this`, so it must not stay registered once the pane is disabled.
    GameCore::GCGotLeaderboardList.unsubscribeAll(this);
}

// ---- boards ----

void LeaderboardController::showLB(int32_t lb) {
    if (GameModel::runningOB) return;
    playClick();
    // Saved before loading, because loadLeaderboard takes the board from selLB and not from an
    // argument.
    if (GameModel::gamePrefs) GameModel::gamePrefs->selLB = lb;
    for (int n = 1; n <= 3; ++n)
        if (engine::Text* t = textOf(gameObject(), "LBTab" + std::to_string(n) + "/LBTabLabel"))
            t->color = kTabPlain;
    if (engine::Text* t = textOf(gameObject(), "LBTab" + std::to_string(lb) + "/LBTabLabel"))
        t->color = kTabSelected;
    loadLeaderboard();
}

// Turns the current mode and tab into a board id. Without preferences it falls back to tab 3, as
// onEnable does. An unknown tab or a missing tournament gives an empty id, and the list stays as
// it is.
void LeaderboardController::loadLeaderboard() {
    std::string id;
    if (GameModel::inTournament) {
        id = GameModel::theTournaments ? GameModel::theTournaments->tournamentCurrentLB() : "";
    } else {
        const int32_t sel = GameModel::gamePrefs ? GameModel::gamePrefs->selLB : 3;
        id = sel == 1 ? "TWF" : sel == 2 ? "MWF" : sel == 3 ? "DWF" : "";
    }
    if (id.empty()) return;
    getLeaderboard(id);
}

// Draws from the cache when the page is under 900 seconds old and not marked dirty. Otherwise it
// only sends the request, and the drawing follows when GCGotLeaderboardList calls
// redrawLeaderboard.
void LeaderboardController::getLeaderboard(const std::string& id) {
    const auto it = GameModel::leaderboards.find(id);
    if (it != GameModel::leaderboards.end() &&
        GameModel::timestamp() - it->second.timestamp < kPageFreshSeconds && !it->second.dirty) {
        redrawLeaderboard(id);
        return;
    }
    GameCore::getLeaderboardComp(id, GameModel::myProfileID);
}

// Prefers the live grid value; the fallbacks repeat the two heights that onEnable assigns.
float LeaderboardController::cellHeight() const {
    if (leaderboardScoreList)
        if (auto* grid = leaderboardScoreList->getComponent<engine::GridLayout>()) return grid->cellSize.y;
    return GameModel::deviceType == 0 ? 100.0f : 66.0f;
}

// Returns the pooled row for a zero-based slot and creates rows as needed. Rows are kept and
// reused by later redraws. Null means that the template, the scene or the list is missing.
engine::GameObject* LeaderboardController::rowForSlot(size_t slot) {
    // Every slot up to this one gets its row, so a row's name is always its slot even when ranks skip
    // (a short top list and a local row far below it).
    while (pooledEntries.size() <= slot)
        if (!newRow()) return nullptr;
    return pooledEntries[slot];
}

engine::GameObject* LeaderboardController::newRow() {
    const bool phone = GameModel::deviceType == 0;
    engine::GameObject* original = phone ? leaderboardScoreTemplate0 : leaderboardScoreTemplate1;
    engine::Scene* scene = gameObject()->scene();
    if (!original || !scene || !leaderboardScoreList) return nullptr;
    engine::GameObject* row = scene->instantiate(*original, leaderboardScoreList);
    // Starts hidden, since rowForSlot may create rows for slots that no entry uses;
    // redrawLeaderboard shows the ones it fills.
    row->setActive(false);
    row->transform().localPosition = {0, 0, 0};
    row->transform().localRotationZ = gameObject()->transform().localRotationZ;
    // -999 marks the positions as not yet read. They are taken once from a fresh row, before any
    // badge shift, and serve as the base for every later placement.
    if (phone && dxAvatar == -999 && dxName == -999) {
        if (engine::GameObject* a = childOf(row, "LBAvatar")) dxAvatar = a->rect().anchoredPosition.x;
        if (engine::GameObject* n = childOf(row, "LBName")) dxName = n->rect().anchoredPosition.x;
    }
    // Rows are named by slot: the tutorial finds the player's row by that name.
    row->setName(std::to_string(pooledEntries.size()));
    pooledEntries.push_back(row);
    return row;
}

// Rebuilds the visible list from the cached page. All rows are hidden first, and then each entry
// fills and shows the row of its slot, so rows left from a longer page stay hidden. Because rows
// are reused, every part that can differ is set in both directions.
void LeaderboardController::redrawLeaderboard(const std::string& id) {
    const auto page = GameModel::leaderboards.find(id);
    if (page == GameModel::leaderboards.end() || !leaderboardScoreList) return;
    for (const auto& c : leaderboardScoreList->children()) c->setActive(false);
    // Cleared first, so that updateLeaderboardNameAvatar does nothing when the player is not on
    // the new page.
    myLBEntry = nullptr;
    const bool tournament = GameModel::inTournament;
    const bool badges = tournament || id == "DWF";
    const bool phone = GameModel::deviceType == 0;
    int32_t count = 0, myCount = 0;
    for (const auto& [rank, e] : page->second.entries) {
        ++count;
        // Below rank 1 there is no slot: it would index before the pool.
        if (e.rank < 1) {
            engine::Log::error("Leaderboard " + id + ": row with rank " + std::to_string(e.rank) +
                               " skipped");
            continue;
        }
        // Ranks are one-based and slots zero-based: rank 1 takes slot 0, rank 100 takes slot 99,
        // and rank 101 or 5000 takes slot 100.
        const size_t slot = static_cast<size_t>(std::min(e.rank, kTopSlots + 1) - 1);
        engine::GameObject* row = rowForSlot(slot);
        if (!row) return;
        row->setActive(true);

        engine::GameObject* nameButton = childOf(row, "LBNameButton");
        auto* button = nameButton ? nameButton->getComponent<engine::Button>() : nullptr;
        // A reused row may still hold the listener from an earlier draw. Without this, one click
        // would run it several times.
        if (button) button->onClick.removeAllListeners();
        engine::GameObject* bg = childOf(row, "LBBG");
        // The empty test keeps entries without an id from matching while the profile id itself is
        // empty.
        if (e.playerID == GameModel::myProfileID && !e.playerID.empty()) {
            GameModel::leaderboardMyID = static_cast<int32_t>(slot);
            if (button)
                button->onClick.addListener([this] {
                    if (UIController* u = ui()) u->hitButtonDebounced("avatar");
                });
            if (nameButton) nameButton->setActive(true);
            myLBEntry = row;
            // The position in the page, not the rank: a player ranked 5000 who is the 101st entry
            // counts as 101, which is what the scroll offset needs.
            myCount = count;
            if (bg) {
                bg->setActive(true);
                if (auto* g = bg->getComponent<UIGradient>(); g && GameModel::theSkinsDB) {
                    g->m_color1 = GameModel::theSkinsDB->elementColor(GameModel::currentSkin(), "lbhl", 1);
                    g->m_color2 = GameModel::theSkinsDB->elementColor(GameModel::currentSkin(), "lbhl", 2);
                }
            }
        } else {
            if (bg) bg->setActive(false);
            if (nameButton) nameButton->setActive(false);
        }

        // Badge and rank text exclude each other: a row shows its gold amount or its rank. Boards
        // without badges get 0 here, so their rows show ranks throughout.
        const int32_t gold = badges ? badgeGold(tournament, e.rank) : 0;
        setShown(row, "LBGold", gold > 0);
        setShown(row, "LBRank", gold <= 0);
        if (gold > 0)
            setText(row, "LBGold/GoldValue", std::to_string(gold));
        else
            setText(row, "LBRank", numberToString(e.rank));
        // The position is set from the stored base and not added to the current one, so repeated
        // redraws do not push the avatar and name further along.
        if (phone)
            for (const auto& [child, x] : {std::pair{"LBAvatar", dxAvatar}, std::pair{"LBName", dxName}})
                if (engine::GameObject* go = childOf(row, child))
                    go->rect().anchoredPosition.x = badges ? x + kBadgeShift : x;

        if (tournament) {
            const auto [name, moves] = tournamentNameAndScore(e.name, e.score);
            setText(row, "LBName", name);
            setText(row, "LBScore", moves);
        } else {
            setText(row, "LBName", e.name);
            setText(row, "LBScore", formatN0(e.score));
        }
        setAvatar(row, e.avatar);
    }
    // Drops a scroll still waiting from an earlier redraw, which would otherwise apply the old
    // position.
    if (scroll_) stopRoutine(scroll_);
    // Subtracting 4 leaves rows visible above the player's own. For entry 10 the position is 6 and
    // the offset is 5 cells, so entries 6 to 9 stand above it.
    scroll_ = startRoutine(scrollLeaderboardToPosition(myCount - 4));
    GameModel::leaderboardUp = true;
}

engine::Routine LeaderboardController::scrollLeaderboardToPosition(int32_t pos) {
    // After layout: the grid's cell height is the one of this opening.
    co_await engine::endOfFrame();
    // Positions are one-based, so position 1 means no offset. With 100-unit cells, position 6
    // gives 500.
    requestedScrollOffset = cellHeight() * static_cast<float>(pos - 1);
    engine::GameObject* scroll = childOf(gameObject(), "Scroll View");
    auto* view = scroll ? scroll->getComponent<engine::ScrollView>() : nullptr;
    // The scroll view is preferred; without one, the list itself is moved by the same amount.
    if (view)
        view->setContentOffset({0, requestedScrollOffset});
    else if (leaderboardScoreList)
        leaderboardScoreList->rect().anchoredPosition = {0, requestedScrollOffset};
}

// Updates the player's row in place from the preferences, without a fetch or a redraw. It needs
// the row found by the last redraw.
void LeaderboardController::updateLeaderboardNameAvatar() {
    const Prefs* p = GameModel::gamePrefs.get();
    if (!myLBEntry || !p) return;
    setText(myLBEntry, "LBName", p->nickname);
    char avatar[16];
    // Avatar ids are four digits with leading zeros, so 7 becomes "0007".
    std::snprintf(avatar, sizeof avatar, "%04d", static_cast<int>(p->avatar));
    setAvatar(myLBEntry, avatar);
}

// The index is ignored: the call plays the click and reloads the board of the current mode and
// tab.
void LeaderboardController::setSubLeaderboardIndex(int32_t) {
    playClick();
    loadLeaderboard();
}

// ---- countdown ----

void LeaderboardController::updateCountdown() {
    bindSceneObjects();
    if (GameModel::inTournament) {
        // curTIdx was taken when the pane opened; -1 stands for no tournament, and tournamentState
        // is then not asked.
        const auto [state, text] = GameModel::theTournaments && curTIdx >= 0
                                       ? GameModel::theTournaments->tournamentState(curTIdx)
                                       : std::pair<int32_t, std::string>{-1, ""};
        // States below 20 show the tournament's text with " Remaining"; from 20 up the text is
        // "Final".
        if (tTimeRemain) tTimeRemain->text = state < 20 ? text + " Remaining" : "Final";
        return;
    }
    const Prefs* p = GameModel::gamePrefs.get();
    const int32_t sel = p ? p->selLB : 3;
    // Only tabs 2 and 3 have a reset date in the preferences; other tabs pass 0, which
    // countdownText handles.
    const int64_t at = !p ? 0 : sel == 2 ? p->lbResetDate : sel == 3 ? p->lbDayResetDate : 0;
    if (tTimeRemain) tTimeRemain->text = countdownText(sel, at, engine::WallClock::current().utcNow());
}

// Writes the text before the first wait, so it is right as soon as the pane opens. The loop has no
// exit of its own; onEnable stops the old routine before it starts another.
engine::Routine LeaderboardController::updateTournamentTimeRemaining() {
    for (;;) {
        updateCountdown();
        // The mode is read again on each pass. Outside tournaments, the half-second wait keeps the
        // displayed seconds from visibly skipping.
        if (GameModel::inTournament)
            co_await waitForOneSecond;
        else
            co_await waitForHalfSecond;
    }
}
