// Types the game model names that belong to other parts of the game; each part defines its own.
#pragma once

#include <cstdint>

// Word library and packs (content).
struct WordLibrary;
struct Word;
struct WPInfo;
// Content databases.
class AvatarDB;
class GameTextDB;
class SkinsDB;
class MosDescDB;
class LandmarksDB;
class Tournaments;
// Boards (puzzle).
class Playboard;
struct BoardBuildInput;
// Cached leaderboard pages (online services).
class Leaderboard;

// Where credited gold or mosaic tokens came from: the code every award carries and the earn event
// reports as its source.
namespace AwardSource {
inline constexpr int32_t Level = 1;
inline constexpr int32_t Daily = 2;
inline constexpr int32_t CoinCell = 3;
inline constexpr int32_t MosaicComplete = 4;
inline constexpr int32_t Tournament = 5;
inline constexpr int32_t TournamentResult = 31;  // reported only
inline constexpr int32_t TournamentCompleted = 32;
inline constexpr int32_t PromotionNote = 33;
inline constexpr int32_t ChestOrCard = 41;
inline constexpr int32_t WheelPrize = 51;
inline constexpr int32_t RewardedVideo = 61;
inline constexpr int32_t WelcomeGift = 71;
inline constexpr int32_t DailySeries = 81;
inline constexpr int32_t Referral = 91;
inline constexpr int32_t LandmarkBuildStage = 101;
inline constexpr int32_t LandmarkCoins = 102;
inline constexpr int32_t TokenPurchase = 199;
}  // namespace AwardSource
