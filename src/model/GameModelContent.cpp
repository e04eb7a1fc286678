// The game model's fields and queries that reach into content, boards and leaderboards.

// Each group is compiled in once the part of the game that defines its type is in the tree; until
// then the model holds none of those objects.
#include "model/GameModel.h"

#if __has_include("content/WordLibrary.h")
#include "content/WordLibrary.h"
#define VANTORIL_HAS_WORD_LIBRARY 1
#endif
#if __has_include("content/SkinsDB.h")
#include "content/SkinsDB.h"
#define VANTORIL_HAS_SKINS_DB 1
#endif
#if __has_include("puzzle/Playboard.h")
#include "puzzle/Playboard.h"
#define VANTORIL_HAS_PLAYBOARD 1
#endif
#if __has_include("online/Leaderboard.h")
#include "online/Leaderboard.h"
#define VANTORIL_HAS_LEADERBOARD 1
#endif

#ifdef VANTORIL_HAS_WORD_LIBRARY
std::vector<Word> GameModel::useWordsMaster;
std::unordered_map<int32_t, WPInfo> GameModel::theWordPackInfo;
#endif
#ifdef VANTORIL_HAS_LEADERBOARD
std::unordered_map<std::string, Leaderboard> GameModel::leaderboards;
#endif

std::shared_ptr<WordLibrary> GameModel::newWordLibrary() {
#ifdef VANTORIL_HAS_WORD_LIBRARY
    return std::make_shared<WordLibrary>();
#else
    return nullptr;
#endif
}

void GameModel::resetContent() {
#ifdef VANTORIL_HAS_WORD_LIBRARY
    useWordsMaster.clear();
    theWordPackInfo.clear();
#endif
#ifdef VANTORIL_HAS_LEADERBOARD
    leaderboards.clear();
#endif
}

void GameModel::InitGameModel() {
#ifdef VANTORIL_HAS_PLAYBOARD
    playboard = std::make_shared<Playboard>();
    buildboard = std::make_shared<Playboard>();
    tempboard = std::make_shared<Playboard>();
#endif
    boardBuilding = false;
    boardComplete = false;
}

void GameModel::markLeaderboardDirty([[maybe_unused]] const std::string& id) {
#ifdef VANTORIL_HAS_LEADERBOARD
    auto it = leaderboards.find(id);
    if (it != leaderboards.end()) it->second.dirty = true;
#endif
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
