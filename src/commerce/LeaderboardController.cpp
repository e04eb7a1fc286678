// The leaderboard pane's own row.
#include "commerce/LeaderboardController.h"

#include <cstdio>

#include "model/GameModel.h"

void LeaderboardController::updateLeaderboardNameAvatar() {
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    myRowName = p->nickname;
    char avatar[16];
    std::snprintf(avatar, sizeof avatar, "%04d", static_cast<int>(p->avatar));
    myRowAvatar = avatar;
}
