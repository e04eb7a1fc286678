// The one global game model: shared state with its defaults, the game clock, shared queries and events.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/ModelTypes.h"
#include "platform/AssetDelivery.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "storage/Prefs.h"
#include "storage/RecordJson.h"
#include "storage/Scores.h"

namespace gamemodel {
using IntList = std::vector<int32_t>;
using TextList = std::vector<std::string>;
using WordPackList = std::array<int32_t, 14>;
using ItemStock = std::array<int16_t, Prefs::kItemCount>;
using ItemFlags = std::array<bool, 20>;
using PathSizes = std::array<int16_t, 15>;
using PathNames = std::array<std::string, 15>;
using Prices4 = std::array<std::string, 4>;
using Prices6 = std::array<std::string, 6>;
using CountsByText = std::unordered_map<std::string, int32_t>;
using FailureQueue = std::vector<std::pair<std::string, std::string>>;
using SpriteCache = std::map<std::string, std::shared_ptr<const engine::Sprite>>;
using HandleCache = std::map<std::string, engine::AssetHandle>;
// One draw of a reward table: an integer in [minInclusive, maxExclusive).
using Draw = std::function<int32_t(int32_t minInclusive, int32_t maxExclusive)>;
}  // namespace gamemodel

class GameModel {
  public:
    enum eGameState : int32_t {
        GS_INIT = 0,
        GS_START_GAME = 1,
        GS_DRAWING_BOARD = 2,
        GS_IN_GAME = 3,
        GS_GAME_ENDED = 4
    };

    // Tutorial steps; bit n of Prefs::obFlag records that step n was shown.
    enum obFlagState : int32_t {
        OB_FIRST_GAME = 0,
        OB_BULB_HINT = 1,
        OB_ZAP_HINT = 2,
        OB_DAILY_REWARD = 3,
        OB_PICK_NAME = 4,
        OB_STORE = 5,
        OB_WELCOME_GIFT = 6,
        OB_RATING_REQUEST = 7,
        OB_LEADERBOARD = 8,
        OB_GLASS_HINT = 9,
        OB_SWITCH_CLUE = 10,
        OB_MOSAIC = 11,
        OB_GALLERY = 12,
        OB_LOST_MOSAIC = 13,
        OB_REWARD_AD = 14,
        OB_MOSAIC_TOOLS = 15,
        OB_SIGN_IN = 16,
        OB_SKILL_SETTING = 17,
        OB_RE_RATING_REQ = 18,
        OB_REPLAY_MOSAIC = 19,
        OB_MOSAIC_SWAP = 20,
        OB_NAVIGATION = 21,
        OB_LM_MOSAIC = 22,
        OB_LM_BUTTON = 23,
        OB_LM_FIRST_DISC = 24,
        OB_LM_FIRST_BUILD = 25,
        OB_LM_COLL_FULL = 26,
        OB_MOSIAC_PATHS = 27,
        OB_NIL = 28,
    };

    // 2021-01-01 00:00:00 UTC: second 0 of the game clock and day 0 of the local day numbers.
    static constexpr int64_t kClockStartUtc = 1609459200;
    // UTC days roll over at 06:00 UTC.
    static constexpr int64_t kUtcDayStartUtc = kClockStartUtc + 6 * 3600;
    static constexpr int32_t kPrefsVersion = 3;
    static constexpr size_t kKeyTextLength = 95;

    // Save file names inside the data folder.
    static constexpr const char* kPrefsFile = "/prefs.dat";
    static constexpr const char* kPrefsV2File = "/prefsV2.dat";
    static constexpr const char* kScoresFile = "/scorefile.dat";
    static constexpr const char* kScoresV2File = "/scorefileV2.dat";
    static constexpr const char* kWordFreqFile = "/wf.txt";

    // The data folder path of a save file name.
    static std::string dataPath(const char* name);
    // The platform's time-based seed of the shared random source.
    static uint64_t timeSeed();
    // A new, empty word library (none until the word library is part of the game).
    static std::shared_ptr<WordLibrary> newWordLibrary();

// Every plain static field with its default: (type, name, default). The defaults step and the
// test reset both come from this one table.
#define VANTORIL_GAMEMODEL_FIELDS(X)                                                                     \
    /* the loaded content */                                                                             \
    X(std::shared_ptr<WordLibrary>, theWordLibrary, newWordLibrary())                                    \
    X(std::shared_ptr<AvatarDB>, theAvatarDB, nullptr)                                                   \
    X(std::shared_ptr<GameTextDB>, theGameTextDB, nullptr)                                               \
    X(std::shared_ptr<SkinsDB>, theSkinsDB, nullptr)                                                     \
    X(std::shared_ptr<MosDescDB>, theMosDescDB, nullptr)                                                 \
    X(std::shared_ptr<LandmarksDB>, theLandmarksDB, nullptr)                                             \
    X(std::shared_ptr<Tournaments>, theTournaments, nullptr)                                             \
    X(gamemodel::WordPackList, wordPacks,                                                                \
      (gamemodel::WordPackList{13, 14, 15, 21, 22, 31, 32, 33, 34, 35, 36, 37, 38, 39}))                 \
    X(std::optional<gamemodel::IntList>, requiredWordPacks, std::nullopt)                                \
    X(gamemodel::IntList, loadedWordPacks, {})                                                           \
    X(bool, loadingWordLibrary, false)                                                                   \
    X(gamemodel::IntList, initialWords, {})                                                              \
    X(gamemodel::CountsByText, wordFreq, {})                                                             \
    X(int32_t, wfLow, 1)                                                                                 \
    X(int32_t, wfHigh, 1)                                                                                \
    X(gamemodel::IntList, reportedClues, {})                                                             \
    /* records, save files and uploads */                                                                \
    X(std::shared_ptr<Prefs>, gamePrefs, nullptr)                                                        \
    X(std::shared_ptr<Prefs>, mergePrefs, nullptr)                                                       \
    X(std::shared_ptr<GameScores>, gameScores, nullptr)                                                  \
    X(bool, prefsChanged, false)                                                                         \
    X(uint32_t, lastPrefsSaveTime, 0)                                                                    \
    X(uint32_t, lastScoresSaveTime, 0)                                                                   \
    X(bool, scoresSavePending, false)                                                                    \
    X(std::string, prefsFilePath, dataPath(kPrefsFile))                                                  \
    X(std::string, prefsV2FilePath, dataPath(kPrefsV2File))                                              \
    X(std::string, scoresFilePath, dataPath(kScoresFile))                                                \
    X(std::string, scoresV2FilePath, dataPath(kScoresV2File))                                            \
    X(std::optional<std::string>, wordFreqFilePath, std::nullopt)                                        \
    X(int32_t, prefsVersion, kPrefsVersion)                                                              \
    X(bool, inCloudUpdate, false)                                                                        \
    X(bool, inCloudPrefsUpdate, false)                                                                   \
    X(bool, mergingAccounts, false)                                                                      \
    X(bool, newAccount, false)                                                                           \
    /* the live records were damaged at load; a login that takes the cloud's copy clears them */         \
    X(bool, corruptPrefs, false)                                                                         \
    X(bool, corruptScores, false)                                                                        \
    /* the pending copy as it stood when the running upload started */                                   \
    X(std::optional<Scores>, uploadedDiff, std::nullopt)                                                 \
    /* clock, device and screen */                                                                       \
    X(engine::Random, rnd, engine::Random(timeSeed()))                                                   \
    X(int32_t, deviceType, 0)                                                                            \
    X(int32_t, deviceID, 0)                                                                              \
    X(std::string, deviceModel, "")                                                                      \
    X(int32_t, screenWidth, 0)                                                                           \
    X(int32_t, screenHeight, 0)                                                                          \
    /* graphics class: 0 normal, 1 little graphics memory, 2 low shader level */                         \
    X(int32_t, poorGPU, 0)                                                                               \
    X(float, worldLeft, 0)                                                                               \
    X(float, worldBottom, 0)                                                                             \
    X(float, bgOffset, 0)                                                                                \
    X(bool, reducedHeight, false)                                                                        \
    X(int32_t, internetState, -1)                                                                        \
    X(bool, inDemoMode, false)                                                                           \
    /* backend identity and leaderboards */                                                              \
    X(std::string, myProfileID, "")                                                                      \
    X(std::string, myAnonID, "")                                                                         \
    X(bool, authenticating, false)                                                                       \
    X(bool, authenticated, false)                                                                        \
    X(uint32_t, lastAuthenticate, 0)                                                                     \
    X(bool, authIssue, false)                                                                            \
    X(bool, inRefACK, false)                                                                             \
    X(std::string, appleUID, "")                                                                         \
    X(std::string, googleUID, "")                                                                        \
    X(std::string, appleIDT, "")                                                                         \
    X(std::string, googleAT, "")                                                                         \
    X(bool, gulCheck, false)                                                                             \
    X(bool, gulCheckReported, false)                                                                     \
    X(bool, updateRequired, false)                                                                       \
    X(std::string, updateURL, "")                                                                        \
    X(int64_t, lbTimeRemain, 0)                                                                          \
    X(int64_t, lbDayTimeRemain, 0)                                                                       \
    X(bool, leaderboardUp, false)                                                                        \
    X(int32_t, leaderboardMyID, -1)                                                                      \
    X(bool, forceNameEntry, false)                                                                       \
    /* play, boards and interface mirror; theUIState holds a UIController::eUIState value */             \
    X(int32_t, theUIState, 0)                                                                            \
    X(bool, inUIStateChange, false)                                                                      \
    X(bool, inNavigation, false)                                                                         \
    X(eGameState, gameState, GS_INIT)                                                                    \
    X(std::shared_ptr<Playboard>, playboard, nullptr)                                                    \
    X(std::shared_ptr<Playboard>, buildboard, nullptr)                                                   \
    X(std::shared_ptr<Playboard>, tempboard, nullptr)                                                    \
    X(bool, boardBuilding, false)                                                                        \
    X(bool, boardComplete, false)                                                                        \
    X(std::string, nextPlayboard, "")                                                                    \
    X(int32_t, nextPlayboardTier, 0)                                                                     \
    X(bool, startingGame, false)                                                                         \
    X(bool, playNextLevel, false)                                                                        \
    /* 1 once the main scene is on screen */                                                             \
    X(int32_t, inView, 0)                                                                                \
    X(bool, goingToPlay, false)                                                                          \
    X(bool, playingDaily, false)                                                                         \
    X(bool, inTournament, false)                                                                         \
    X(bool, justFinishedLevel, false)                                                                    \
    X(bool, freezeReported, false)                                                                       \
    X(int32_t, activeWord, -1)                                                                           \
    X(bool, haveTile, false)                                                                             \
    X(int32_t, pbInputType, 0)                                                                           \
    X(bool, pbInputAllowed, false)                                                                       \
    X(bool, mosInputAllowed, false)                                                                      \
    X(float, hwsZoom, 1)                                                                                 \
    X(int32_t, pushWordCount, 0)                                                                         \
    X(bool, pushMosaic, false)                                                                           \
    X(bool, crosswordSolverShowing, false)                                                               \
    X(bool, pacActive, false)                                                                            \
    X(std::string, defWord, "")                                                                          \
    X(std::string, defDefinition, "")                                                                    \
    X(bool, inChest, false)                                                                              \
    X(int32_t, lastRewardAnim, 0)                                                                        \
    X(int32_t, playboardGameReward, 0)                                                                   \
    X(int32_t, extraCoinsAnalytics, 0)                                                                   \
    X(gamemodel::ItemFlags, itemShowing, {})                                                             \
    X(bool, ddItemShowing, false)                                                                        \
    X(bool, dpSpinAwarded, false)                                                                        \
    X(int16_t, rewardWheelState, -1)                                                                     \
    X(gamemodel::CountsByText, galleryImgYVal, {})                                                       \
    /* tutorial gating */                                                                                \
    X(int32_t, demoATT, 0)                                                                               \
    X(int32_t, demoAdvT, 0)                                                                              \
    X(engine::Vec2, demoABP, {})                                                                         \
    X(engine::Vec2, demoAltABP, {})                                                                      \
    X(obFlagState, nextOBState, OB_NIL)                                                                  \
    X(obFlagState, inOBState, OB_NIL)                                                                    \
    X(bool, runningOB, false)                                                                            \
    X(bool, suppressOB, false)                                                                           \
    X(bool, presentingMosaicRating, false)                                                               \
    /* economy, store and ads */                                                                         \
    X(int32_t, myGold, 0)                                                                                \
    X(int32_t, myMTokens, 0)                                                                             \
    X(gamemodel::ItemStock, itemInvInit, (gamemodel::ItemStock{1, 1, 1, 1, 0, 0, 0, 1}))                 \
    X(int32_t, newWPs, 0)                                                                                \
    X(int32_t, newSkins, 0)                                                                              \
    X(bool, dailyDealsUpdated, false)                                                                    \
    X(int32_t, trySkin, 0)                                                                               \
    X(uint32_t, trySkinStop, 0)                                                                          \
    X(int32_t, lastSkin, -1)                                                                             \
    X(int32_t, skinLoadFlag, 0)                                                                          \
    X(int32_t, skinExceptionFlag, 0)                                                                     \
    X(bool, skinException, false)                                                                        \
    X(gamemodel::Prices4, bundlePrices, {})                                                              \
    X(gamemodel::Prices4, mpPrices, {})                                                                  \
    X(gamemodel::Prices6, goldPrices, {})                                                                \
    X(gamemodel::Prices6, mtPrices, {})                                                                  \
    X(std::string, unlockPrice, "")                                                                      \
    X(bool, storeIsOnline, false)                                                                        \
    X(bool, storeProductsFetched, false)                                                                 \
    X(bool, storeFetchingProducts, false)                                                                \
    X(std::string, storeSection, "")                                                                     \
    X(int32_t, inPurchase, 0)                                                                            \
    X(bool, canShowAds, true)                                                                            \
    X(bool, adsInit, false)                                                                              \
    X(bool, initializingAds, false)                                                                      \
    X(int32_t, adFire, 0)                                                                                \
    X(int32_t, adDelay, 0)                                                                               \
    X(int32_t, adsShown, 0)                                                                              \
    X(bool, interstitFired, false)                                                                       \
    X(float, timeSinceLastAd, 0)                                                                         \
    X(bool, bannerAdLoaded, false)                                                                       \
    X(bool, interstitialAdLoaded, false)                                                                 \
    X(bool, interstitialAdClosed, false)                                                                 \
    X(bool, rewardAdLoading, false)                                                                      \
    X(bool, rewardAdLoaded, false)                                                                       \
    X(bool, rewardAdShowing, false)                                                                      \
    X(bool, rewardAdFailed, false)                                                                       \
    X(bool, rewardAdWatched, false)                                                                      \
    X(int16_t, bannerAdShowing, 0)                                                                       \
    /* mosaic, landmarks and pictures */                                                                 \
    X(int32_t, maxMosaics, 750)                                                                          \
    X(int32_t, maxTMosaic, 9021)                                                                         \
    X(gamemodel::PathSizes, mpMax,                                                                       \
      (gamemodel::PathSizes{80, 40, 30, 30, 20, 60, 30, 20, 30, 0, 0, 0, 0, 20, 0}))                     \
    X(gamemodel::PathNames, mpLongName,                                                                  \
      (gamemodel::PathNames{"Critters", "Vibrant", "Foods", "Items", "Interiors", "Fantasy", "Abstract", \
                            "Famous", "Worst", "N America", "Europe", "Oceania", "S America", "Africa",  \
                            "Asia"}))                                                                    \
    X(gamemodel::PathNames, mpShortName,                                                                 \
      (gamemodel::PathNames{"Crit", "Vibr", "Food", "Item", "Inter", "Fant", "Abst", "Famous", "Worst",  \
                            "N A", "Eur", "Ocean", "S A", "Africa", "Asia"}))                            \
    X(int32_t, whatsNewIndex, 43)                                                                        \
    X(gamemodel::TextList, mosPiecesList, {})                                                            \
    X(int32_t, mosaicBoardSize, 0)                                                                       \
    X(bool, mosaicCompleted, false)                                                                      \
    X(bool, lostMosaicPiece, false)                                                                      \
    X(bool, inMosaicSwap, false)                                                                         \
    X(bool, lmMosaicShowing, false)                                                                      \
    X(int32_t, mosaicMoves, 0)                                                                           \
    X(uint32_t, mosaicStartTime, 0)                                                                      \
    X(gamemodel::TextList, landmarkUpdates, {})                                                          \
    /* asset cache: pictures by key (the placeholder until loaded), the current skin's art and */        \
    /* music; the "Loading" handles are requests still on their way */                                   \
    X(gamemodel::SpriteCache, mosaicSprites, {})                                                         \
    X(gamemodel::HandleCache, mosaicARef, {})                                                            \
    X(gamemodel::HandleCache, mosaicLoading, {})                                                         \
    X(gamemodel::SpriteCache, landmarkSprites, {})                                                       \
    X(gamemodel::HandleCache, landmarkARef, {})                                                          \
    X(gamemodel::HandleCache, landmarkLoading, {})                                                       \
    X(engine::AssetHandle, skinMainAtlasARef, {})                                                        \
    X(engine::AssetHandle, skinMainAtlasLoading, {})                                                     \
    X(std::shared_ptr<const engine::SpriteAtlas>, skinMainAtlas, nullptr)                                \
    X(engine::AssetHandle, skinChestAtlasARef, {})                                                       \
    X(engine::AssetHandle, skinChestAtlasLoading, {})                                                    \
    X(std::shared_ptr<const engine::SpriteAtlas>, skinChestAtlas, nullptr)                               \
    X(engine::AssetHandle, skinSoundtrackARef, {})                                                       \
    X(engine::AssetHandle, skinSoundtrackLoading, {})                                                    \
    X(std::shared_ptr<const engine::DeliveredAsset>, skinSoundtrack, nullptr)                            \
    /* every enabled text label refreshes while this is set */                                           \
    X(bool, updateTextLoc, false)                                                                        \
    /* analytics */                                                                                      \
    X(std::atomic<bool>, analyticsReady, false)                                                          \
    X(gamemodel::FailureQueue, analyticsCache, {})

#define VANTORIL_DECLARE_FIELD(type, name, init) static inline type name = init;
    VANTORIL_GAMEMODEL_FIELDS(VANTORIL_DECLARE_FIELD)
#undef VANTORIL_DECLARE_FIELD

    // Fields whose element types belong to other parts; defined where those types are complete.
    // The generator's candidate list; jobs share it read-only and a rebuild replaces it whole.
    static std::shared_ptr<const std::vector<Word>> useWordsMaster;
    static std::unordered_map<int32_t, WPInfo> theWordPackInfo;
    static std::unordered_map<std::string, Leaderboard> leaderboards;

    // ---- events ----
    using ReloadSkin = engine::Event<>;
    using WordPackLoaded = engine::Event<int32_t, bool>;
    using SkinMainAtlasLoaded = engine::Event<int32_t>;
    using SkinChestAtlasLoaded = engine::Event<int32_t>;
    using SkinSoundtrackLoaded = engine::Event<int32_t>;
    using MosaicSpriteLoaded = engine::Event<int32_t>;
    using LandmarkSpriteLoaded = engine::Event<int32_t, int32_t>;
    using GotCloudUpdate = engine::Event<std::string, int32_t>;
    static inline ReloadSkin GMReloadSkin;
    static inline WordPackLoaded GMWordPackLoaded;
    static inline SkinMainAtlasLoaded GMSkinAtlasLoaded;
    static inline SkinChestAtlasLoaded GMSkinChestAtlasLoaded;
    static inline SkinSoundtrackLoaded GMSkinSoundtrackLoaded;
    static inline MosaicSpriteLoaded GMMosaicSpriteLoaded;
    static inline LandmarkSpriteLoaded GMLandmarkSpriteLoaded;
    // Always raised with ("", -99) once a score upload is answered.
    static inline GotCloudUpdate GMGotCloudUpdate;

    // The one object of the class; it carries no state of its own.
    static GameModel& Instance();

    // Restores every default, empties the content, forgets every subscriber (tests only).
    static void ResetForTests();

    // ---- clock and shared queries ----
    // Seconds since 2021-01-01 00:00 UTC; a clock set before 2021 wraps to values near 2^32.
    static uint32_t timestamp();
    // Whole days since local 2021-01-01 00:00 (daily reward and daily puzzle).
    static int32_t localDayNumber();
    // Whole days since 2021-01-01 06:00 UTC.
    static int32_t utcDayNumber();
    static bool hasNetworkConnection() {
        return internetState == 1;
    }
    static int32_t currentSkin();
    // Records where the main camera sees the screen's lower-left corner (worldLeft, worldBottom).
    static void setScreenEdges();
    // Classifies the device from its model name and screen size, then logs the result.
    static void determineDeviceType();
    static void determineDeviceType(std::string_view model, int32_t screenW, int32_t screenH);
    // The graphics class from what the platform reports of graphics memory and shader level.
    static void determineGraphicsClass();
    static void InitGameModel();
    // 2 while the reward wheel's day without ads runs, 1 after the ad removal was bought, else 0.
    static int16_t gameUnlockLevel();
    static bool nGamesIn(int32_t numGames);
    // Games played on this device (the local score copy's tgp); 0 before the score record loads.
    static int32_t localGamesPlayed();
    static void markLeaderboardDirty(const std::string& id);
    // Tutorial step `step` has been shown (bit step mod 32 of Prefs::obFlag).
    static bool obFlagIsSet(int32_t step);
    // The tutorial step the player's progress and the screen call for now; reads state only.
    static obFlagState obWillRun();
    // nextOBState = obWillRun().
    static void updateOBFlagState();
    // Stored key material of 95 characters, read only by the local-data key builder.
    static std::string key();

    // ---- local-data cipher ----
    // (0, cipher text) on success; otherwise a code and one zero byte (see the save files).
    static std::pair<int32_t, std::string> EncryptDataV2(const std::string& text);
    // (0, text); (1, message) when decryption or reading fails; (-1, "Couldn't create AES").
    static std::pair<int32_t, std::string> DecryptDataV2(const std::string& bytes);
    // Legacy form: (0, the container's text, absent when it holds none) or (1, message).
    static std::pair<int32_t, std::optional<std::string>> DecryptData(const std::string& bytes);

    // ---- player record and word-use file ----
    static void SavePrefs(bool updateTS, bool forceSave);
    static void SavePrefsV2(bool, bool);
    static void LoadPrefs();
    // Each reads one file form into a fresh live record.
    enum class FileLoad { NoFile, Loaded, Failed };
    static FileLoad LoadPrefsV2();
    static FileLoad LoadPrefsV1();
    static std::string getPrefsFile();
    static void DeleteLocalFiles();
    static void loadWordFreq();
    static void saveWordFreq();
    static bool saveTextFile(const std::string& theText, const std::string& theFilePath);
    // Reads a content record strictly: null, non-objects and any ill-typed field fail.
    template <class T>
    static std::optional<T> Deserialize(const std::string& text, std::string* why = nullptr) {
        std::string reason;
        auto r = recordjson::fromJsonText<T>(text, reason, nullptr, true);
        if (why) *why = reason;
        return r;
    }

    // ---- score record and cloud merge ----
    static void SaveScores();
    // Writes the score file now, whatever was saved this second; for a committed upload.
    static void SaveScoresNow();
    static void SaveScoresV2();
    static void LoadScores();
    static FileLoad LoadScoresV2();
    static FileLoad LoadScoresV1();
    static std::string getScoresFile();
    static void updateCloudGameScores(bool forceUpdate);
    static void DigestUpdateScoreResponse(const std::string& response);

    // ---- content loading (the start-up chain; afterwards the databases are read-only) ----
    // Each loader returns whether its database is in place; a missing packed resource falls back to
    // the developer encoder of the same database.
    static bool loadSkinsDB();
    static bool loadLandmarksDB();
    static bool loadTournaments();
    static bool loadAvatarDB();
    static bool loadGameTextDB();
    static bool loadMosDescDB();
    static bool loadWordPackInfo();
    // Starts loading a delivered word pack; its words are merged on the main thread and
    // GMWordPackLoaded (pack, success) is raised in every case.
    static void loadWordLibraryPack(int32_t wpIdx);
    // Developer encoders: build the database from its authoring source (a resource of the source's
    // name) and write its container into the data folder.
    static bool encodeSkinsDB();
    static bool encodeLandmarksDB();
    static bool encodeTournamentsData();
    static bool encodeAvatarDB();
    static bool encodeGameTextDB();
    static bool encodeMosDescDB();
    static void encodeWordLibrary();
    // Word packs in the order the word encoder writes them.
    static const std::vector<int32_t>& wordPackFiles();

    // ---- asset cache ----
    // Picture keys are the number written with at least four digits: 7 -> "0007".
    static std::string pictureKey(int32_t number);
    // The delivered path of landmark picture `number` (landmark id x 100 + state).
    static std::string landmarkPicturePath(int32_t number);
    static void loadSkinMainAtlas(int32_t skin);
    static void loadSkinChestAtlas(int32_t skin);
    static void loadSkinSoundtrack(int32_t skin);
    // The cached picture, or the placeholder while it loads (a load starts on the first request).
    static std::shared_ptr<const engine::Sprite> mosaicSprite(int32_t number);
    static bool mosaicSpriteLoaded(int32_t number);
    static void purgeMosaicSprite(int32_t number);
    static void purgeMosaicSprites();
    // Fetches the picture now when it is not yet on the device.
    static void preloadMosaicSprite(int32_t number);
    // Fetches the main-series and path pictures the player has reached.
    static void preloadOfflineMosaics();
    // Landmark picture id x 100 + state; GMLandmarkSpriteLoaded is raised only for a non-zero code.
    static std::shared_ptr<const engine::Sprite> landmarkSprite(int32_t number, int32_t code);
    static bool landmarkSpriteLoaded(int32_t number);
    static void purgeLandmarkSprite(int32_t number);
    // The avatar's sprite, or the default avatar's.
    static std::shared_ptr<const engine::Sprite> getAvatarSprite(const std::string& avatarId);
    // Name clean-up for typed nicknames: accents off, then everything outside ASCII off.
    static std::string removeDiacritics(const std::string& text);
    static std::string removeUnicode(const std::string& text);

    // ---- analytics ----
    static void initAnalytics();
    // Sends a failure event now, or queues it until the service is ready.
    static void reportFailure(const std::string& eventName, const std::string& condition);
    // Sends a failure event only when the service is ready; otherwise it is dropped.
    static void reportFailureIfReady(const std::string& eventName, const std::string& condition);
    // Sends the oldest queued failure event, when the service is ready; the periodic loop calls it.
    static void flushAnalyticsCache();

    // ---- awards, reward tables and ad pacing ----
    // Books a currency move into the pending score copy (`diff` signed in, else `offline`): `field` of
    // that copy grows by `amount`, the local copy takes the live balance, both are stamped. False (and
    // nothing booked) before the score record is loaded. The caller saves.
    static bool bookCurrencyMove(bool gold, int32_t Scores::*field, int64_t amount);
    // Credits gold (award false only reports it). During a score upload the credit is cached in
    // Prefs::vcC for the events loop to book; otherwise it is booked in the pending score copy.
    static void awardVC(bool award, int32_t amount, int32_t source, bool saveScores);
    // The same for mosaic tokens.
    static void awardMT(bool award, int32_t amount, int32_t source, bool saveScores);
    // Adds to the hint-item stock; the caller saves.
    static void awardItem(int32_t itemID, int32_t quant);
    static void analyticsUseItem(int32_t itemID);
    static void analyticsConsumeVC(int32_t amount, int32_t type, int32_t itemID);
    static void analyticsConsumeMT(int32_t itemID);
    // The names the earn events report for an award source.
    static std::string vcSourceName(int32_t source);
    static std::string mtSourceName(int32_t source);
    // "Bulb" ... "MWand" for hint items 0-7, else "".
    static std::string itemName(int32_t itemID);
    // What a gold spend of this type and item is reported as.
    static std::string spendItemName(int32_t type, int32_t itemID);
    // The highest board tier the player is offered: skill setting plus experience, at least 1.
    static int32_t maxSkillTier();
    // The reward tables draw from GameModel::rnd; tests hand in their own draws.
    static int32_t gameGoldReward();
    static int32_t gameGoldReward(const gamemodel::Draw& draw);
    static int32_t gameItemReward();
    static int32_t gameItemReward(const gamemodel::Draw& draw);
    // (landmark id, coins); (0, 0) when no discovered landmark can still grow.
    static std::pair<int32_t, int32_t> gameLandmarkReward();
    static std::pair<int32_t, int32_t> gameLandmarkReward(const gamemodel::Draw& draw);
    static int32_t dailyPuzzleSeriesGoldVal(int32_t series);
    // "January" ... "December" for 1-12, else "".
    static std::string monthName(int32_t month);
    // Draws the reward wheel's prize into Prefs::ddItem and Prefs::ddQuant; the caller saves.
    static void setDailyDeal();
    static void setDailyDeal(const gamemodel::Draw& draw);
    // Interstitial pacing from games played and the last real-money purchase.
    static void setAdParams();
    // Counts store word packs and priced skins not yet viewed; owned ones count as viewed.
    static void updateStoreBadgeValues();
    static void clearStoreBadgeValues();

    // ---- word use, required word packs and tournament progress ----
    // Records the use of every word of a board going into play; the caller saves the player record.
    static void updateWordUse(const std::string& boardText);
    // Packs the player's skill, bought packs, stored boards and tournament need (repeats possible among
    // the first groups); notes the stored level board's word ids in initialWords.
    static gamemodel::IntList wordPacksRequired();
    // Drops from Prefs::aWPs (with a log line, and saves) the ids that name no delivered word pack, so
    // that a damaged record cannot fail every pack round. Nothing is dropped while not even the first
    // base pack is there: then the delivered store is what is missing, not the packs.
    static void dropUnknownWordPacks();
    // Starts the current tournament's progress afresh when it is a new one.
    static void updateTournamentPrefs();
    static void tournamentBoardSolved();
    // Boards left while the tournament runs (0 before its start and after its end).
    static int32_t tournamentBoardsRemain();
    // Boards left whatever the tournament's state.
    static int32_t tournamentRealBoardsRemain();
    // Writes the tournament's leaderboard value (lower ranks better) into the pending score copy.
    static void updateTournamentLeaderboard();
    // (gold cost, word count) of a store word pack.
    static std::pair<int32_t, int32_t> wordPackCost(int32_t pack);
    static int32_t pickTheme();
    static int32_t pickCategory(int32_t theme);

    // ---- mosaic rules ----
    // A random outline string for a size x size mosaic: inner edges random, neighbours complementary,
    // borders flat; draws from rnd.
    static std::string jigsawCutPuzzle(int32_t size);
    // The cells of the mosaic on show that hold a wrong piece, each as column then row digit.
    static gamemodel::TextList incorrectMosaicPieces();
    // The gold price of completing the mosaic on show with the wand: 50 when only placing is left,
    // else a multiple of 75.
    static int32_t costToCompleteMosaic();
    // Cell arithmetic of the mosaic on show (side mosaicBoardSize unless one is given); cells count
    // from 1, column then row.
    static int32_t mosaicBoardIndexForXY(int32_t x, int32_t y);
    static int32_t mosaicBoardIndexForXY(int32_t x, int32_t y, int32_t boardSize);
    static int32_t mosaicLockIndexForXY(int32_t x, int32_t y);
    // The two characters of cell (x, y) of the board on show ("00" outside it).
    static std::string mosaicPieceNameForXY(int32_t x, int32_t y);
    static std::pair<char, char> mosaicPieceCharsForXY(int32_t x, int32_t y);
    // The outline digits of the piece whose home is (x, y).
    static std::string pieceShapeForXY(int32_t x, int32_t y);
    // A lock string shorter than the board reads as all free.
    static bool mosaicPieceLockForXY(int32_t x, int32_t y);
    // 0 empty, 1 wrong piece, 2 its own piece.
    static int32_t mosaicPieceStateForXY(int32_t x, int32_t y);
    static bool mosaicComplete();
    // The empty cells of the board on show, as piece names, row by row.
    static gamemodel::TextList missingMosaicPieces();
    static int32_t numHolderPieces();
    // Every picture counted as done (main series, paths, tournaments) but excludeID.
    static std::vector<int32_t> completedMosaicsList(int32_t excludeID);
    // Side of main picture mNum; -1 means the next one (and mends mMax first).
    static int32_t mBoardSize(int32_t mNum);
    // Side of the main slot, from the length of its board string.
    static int32_t curMosaicSize();
    // Empties duplicate and foreign pieces of the board on show, frees locks on empty cells and lists
    // the pieces on it in mosPiecesList.
    static void repairBoardAndUpdateMosaicPieceList();
    // Digits: "0"-"9", "A"-"F" decode; anything else reads 15. Encoding goes on past "F".
    static int32_t hexToNum(char c);
    static char numToHex(int32_t v);
    static int32_t doubleHexToNum(char high, char low);
    static std::string numToDoubleHex(int32_t v);
    // The complementary edge form: 1 and 2 swap, anything else is flat.
    static int32_t invFace(int32_t face);
    static bool compareCharArrs(const std::string& a, const std::string& b);

    // ---- board building ----
    // Board size of the 0-based level.
    static int32_t hwBoardSize(int32_t level);
    // Everything a generator job reads, taken now on the main thread.
    static BoardBuildInput boardBuildSnapshot();
    // Runs one generator job over a snapshot on the worker into buildboard; boardComplete is set on
    // the main thread when it ends, however it ended.
    // Builds one board now, on the calling thread, over a fresh snapshot: at `size`, else at each smaller
    // size down to the smallest. The board text, or empty when no size gives a board with words.
    static std::string buildBoardNow(bool daily, int32_t size, int32_t diff, int32_t maxTier);
    static void startCrosswordBoardBuild(bool daily, int32_t size, int32_t diff, int32_t maxTier,
                                         bool rebuildWL);
    static void boardBuildComplete();

    // ---- player archetype and statistics ----
    static void updatePlayerAchetype();
    static int32_t calcArchetype(float words, float hints);
    static std::string archetypeName(int32_t archetype);
    static int32_t statGameIndex(int32_t pSel, int32_t rank, int32_t cats);
    static std::string numberToShorterString(int32_t num, int32_t maxdig);

  private:
    // Puts the content-typed fields back to their defaults.
    static void resetContent();
};
