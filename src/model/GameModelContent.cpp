// The game model's fields and queries that reach into content, boards and leaderboards.

// Each group is compiled in once the part of the game that defines its type is in the tree; until
// then the model holds none of those objects.
#include "content/WordLibrary.h"
#include "model/GameModel.h"
#if __has_include("content/SkinsDB.h")
#include "content/SkinsDB.h"
#define VANTORIL_HAS_SKINS_DB 1
#endif
#include "online/Leaderboard.h"
#include "puzzle/Playboard.h"

std::shared_ptr<const std::vector<Word>> GameModel::useWordsMaster;
std::unordered_map<int32_t, WPInfo> GameModel::theWordPackInfo;
std::unordered_map<std::string, Leaderboard> GameModel::leaderboards;

std::shared_ptr<WordLibrary> GameModel::newWordLibrary() {
    return std::make_shared<WordLibrary>();
}

void GameModel::resetContent() {
    useWordsMaster.reset();
    theWordPackInfo.clear();
    leaderboards.clear();
}

void GameModel::InitGameModel() {
    playboard = std::make_shared<Playboard>();
    buildboard = std::make_shared<Playboard>();
    tempboard = std::make_shared<Playboard>();
    boardBuilding = false;
    boardComplete = false;
}

void GameModel::markLeaderboardDirty(const std::string& id) {
    auto it = leaderboards.find(id);
    if (it != leaderboards.end()) it->second.dirty = true;
}

int32_t GameModel::currentSkin() {
    if (skinException) return 0;
    if (trySkin != 0) return trySkin;
    const int32_t chosen = gamePrefs ? gamePrefs->cSkin : 0;
#ifdef VANTORIL_HAS_SKINS_DB
    if (!theSkinsDB) return chosen;
    const int32_t s = theSkinsDB->currentDefaultSkin();
    // A seasonal skin that just became active is shown once, even over a chosen skin.
    if (s >= 900 && (!gamePrefs || s != gamePrefs->lsSkin)) return s;
    return chosen != 0 ? chosen : s;
#else
    return chosen;
#endif
}
