// Types the game model names that belong to other parts of the game; each part defines its own.
#pragma once

// Word library and packs (content).
class WordLibrary;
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
