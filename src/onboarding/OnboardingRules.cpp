// Which tutorial step comes next: the ordered rules over the player's progress and the screen on show.
#include "content/LandmarksDB.h"
#include "model/GameModel.h"
#include "ui/UIController.h"

namespace {

using UI = UIController;

// Reads the shared UI state on each call, so an answer holds only for the moment it is asked.
bool onScreen(int32_t state) {
    return GameModel::theUIState == state;
}

// The main screen with nothing about to cover it: wheel closed, no level starting.
bool idleMain() {
    // A reward wheel state of -1 stands for the closed wheel; any other value keeps the
    // main-screen steps waiting.
    return GameModel::rewardWheelState == -1 && !GameModel::goingToPlay && onScreen(UI::UI_IN_MAIN);
}

// An index past the end counts as not showing, so the rules may ask before the list has been
// filled.
bool itemShows(size_t item) {
    return item < GameModel::itemShowing.size() && GameModel::itemShowing[item];
}

}  // namespace

// The rules run from top to bottom and the first that holds wins, so their order settles which
// step goes first when several are due. With 7 games played, a game running, item 3 hidden and no
// hint flag set, the bulb hint is chosen; the glass and zap hints follow on later calls, once the
// flags before them are set. No flag is set here.
GameModel::obFlagState GameModel::obWillRun() {
    const Prefs* p = gamePrefs.get();
    if (runningOB || suppressOB || inUIStateChange || presentingMosaicRating || inDemoMode) return OB_NIL;
    if (onScreen(UI::UI_IN_MOSAICRATING) || onScreen(UI::UI_IN_REPORTCLUE_DIALOG)) return OB_NIL;
    // The what's-new pane is still due.
    if (p && p->wni != 0 && p->wni != whatsNewIndex) return OB_NIL;

    const int32_t games = localGamesPlayed();
    const bool inPlay = gameState == GS_IN_GAME;
    const bool mosaic = onScreen(UI::UI_IN_MOSAIC);
    const bool mosaicOrMain = mosaic || onScreen(UI::UI_IN_MAIN);
    // Without a player record the landmark switch reads as off and mImg as 0, so rules that need
    // the record fail while those that count games still work.
    const bool landmarksOn = p && p->lmksOn;
    const LandmarksDB* lm = theLandmarksDB.get();
    const int32_t mImg = p ? p->mImg : 0;
    const auto due = [](obFlagState s) { return !obFlagIsSet(s); };

    // Needs exactly zero games: once one is counted, this step can no longer be chosen, even with
    // its flag unset.
    if (due(OB_FIRST_GAME) && games == 0 && inPlay) return OB_FIRST_GAME;
    if (due(OB_SWITCH_CLUE) && games >= 1 && inPlay && itemShows(3)) return OB_SWITCH_CLUE;
    if (due(OB_BULB_HINT) && games >= 3 && inPlay) return OB_BULB_HINT;
    if (due(OB_GLASS_HINT) && games >= 5 && inPlay) return OB_GLASS_HINT;
    if (due(OB_ZAP_HINT) && games >= 7 && inPlay) return OB_ZAP_HINT;
    // Stands before the landmark mosaic rule, so when both are due the general mosaic step comes
    // first.
    if (due(OB_MOSAIC) && mosaic) return OB_MOSAIC;
    if (due(OB_LM_MOSAIC) && mosaic && lmMosaicShowing) return OB_LM_MOSAIC;
    if (due(OB_GALLERY) && mImg >= 2 && idleMain()) return OB_GALLERY;
    if (due(OB_MOSIAC_PATHS) && p && p->mMax >= 6 && idleMain()) return OB_MOSIAC_PATHS;
    if (due(OB_LOST_MOSAIC) && mosaic && lostMosaicPiece) return OB_LOST_MOSAIC;
    if (due(OB_MOSAIC_TOOLS) && mImg >= 2 && mosaic && !mosaicCompleted) return OB_MOSAIC_TOOLS;
    if (due(OB_DAILY_REWARD) && games >= 6 && p && p->ddItem != -1 && ddItemShowing && !goingToPlay &&
        onScreen(UI::UI_IN_MAIN))
        return OB_DAILY_REWARD;
    if (due(OB_PICK_NAME) && hasNetworkConnection() && leaderboardUp && leaderboardMyID >= 0)
        return OB_PICK_NAME;
    if (due(OB_WELCOME_GIFT) && games >= 12 && onScreen(UI::UI_IN_MAIN) && !goingToPlay)
        return OB_WELCOME_GIFT;
    // A second route to the same step, from a running crossword. Both routes test one flag, so
    // setting it closes both.
    if (due(OB_WELCOME_GIFT) && games >= 12 && onScreen(UI::UI_IN_CROSSWORD) && inPlay && !interstitFired &&
        !inCloudUpdate)
        return OB_WELCOME_GIFT;
    const bool discovered = lm && lm->hasDiscoveredLandmarks();
    if (due(OB_LM_FIRST_DISC) && discovered && mosaicOrMain && landmarkUpdates.empty() && landmarksOn)
        return OB_LM_FIRST_DISC;
    if (due(OB_LM_BUTTON) && discovered && idleMain() && landmarkUpdates.empty() && landmarksOn)
        return OB_LM_BUTTON;
    // Unlike the two landmark rules above, this one does not wait for landmarkUpdates to be empty.
    if (due(OB_LM_FIRST_BUILD) && lm && lm->hasBuiltLandmark() && mosaicOrMain && landmarksOn)
        return OB_LM_FIRST_BUILD;
    if (due(OB_LEADERBOARD) && games >= 16 && idleMain() && hasNetworkConnection()) return OB_LEADERBOARD;
    if (due(OB_REPLAY_MOSAIC) && games >= 33 && idleMain()) return OB_REPLAY_MOSAIC;
    // The game clock can step back (a device clock set back): the difference is taken unsigned.
    if (due(OB_NAVIGATION) && inNavigation &&
        (mosaicMoves > 0 || static_cast<uint32_t>(timestamp() - mosaicStartTime) > 5u) &&
        !onScreen(UI::UI_IN_MAIN))
        return OB_NAVIGATION;
    if (due(OB_RATING_REQUEST) && games >= 40 && idleMain()) return OB_RATING_REQUEST;
    if (due(OB_SKILL_SETTING) && games >= 120 && idleMain()) return OB_SKILL_SETTING;
    if (due(OB_SIGN_IN) && (games >= 80 || (p && p->lpt != 0)) && appleUID.empty() && googleUID.empty() &&
        idleMain())
        return OB_SIGN_IN;
    // With utcDay 20100 the left side is 20020, so an lrr of 20020 passes and 20021 does not. An
    // lrr of 0 is ruled out first, because it would otherwise pass as a very old day.
    if (due(OB_RE_RATING_REQ) && obFlagIsSet(OB_RATING_REQUEST) && p && p->lrr != 0 &&
        static_cast<int64_t>(p->utcDay) - 80 >= p->lrr && idleMain())
        return OB_RE_RATING_REQ;
    // Leaves before the landmark totals are worked out. A rule added below this line would be cut
    // off once this flag is set.
    if (obFlagIsSet(OB_LM_COLL_FULL)) return OB_NIL;
    if (idleMain() && landmarksOn && lm) {
        // A capacity of 0 is excluded, since zero rewards out of zero would otherwise count as a
        // full collection.
        const int32_t capacity = lm->allLandmarkMaxRewards();
        if (capacity != 0 && capacity == lm->allLandmarkRewards()) return OB_LM_COLL_FULL;
    }
    return OB_NIL;
}

// Stores OB_NIL as well, so an earlier choice does not linger once its conditions are gone.
void GameModel::updateOBFlagState() {
    nextOBState = obWillRun();
}
