// The shipped content containers: building each database from its authoring source, sealing and opening.
//
// A packed-record container (skins, landmarks, tournaments, word packs) is the local-data cipher over
// a CBOR document {"type": record type, "version": 1, "record": the record}; the type is checked when
// it is opened, so a container of one database can never be read as another. A JSON container
// (avatars, texts, picture descriptions) is the cipher over the record's JSON text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "content/AvatarDB.h"
#include "content/GameTextDB.h"
#include "content/LandmarksDB.h"
#include "content/MosDescDB.h"
#include "content/SkinsDB.h"
#include "content/Tournaments.h"
#include "content/WordLibrary.h"

namespace contentpack {

constexpr int32_t kPackedVersion = 1;

// ---- databases from their authoring sources; nothing (with `why`) when the source is refused ----
std::optional<SkinsDB> buildSkinsDB(const std::string& source, std::string* why = nullptr);
std::optional<LandmarksDB> buildLandmarksDB(const std::string& source, std::string* why = nullptr);
std::optional<Tournaments> buildTournaments(const std::string& source, std::string* why = nullptr);
std::optional<AvatarDB> buildAvatarDB(const std::string& source, std::string* why = nullptr);
std::optional<GameTextDB> buildGameTextDB(const std::string& source, std::string* why = nullptr);
std::optional<MosDescDB> buildMosDescDB(const std::string& source, std::string* why = nullptr);
// One word pack; words without letters and clues for locales the game does not know are left out
// with a log line.
std::optional<WordLibrary> buildWordPack(const std::string& source, int32_t pack, std::string* why = nullptr);

// Leaves out of a pack what no board can use: a word without letters, a clue whose locale mask names
// a locale beyond the six the game knows. Returns how many words and clues went.
int dropUnusable(WordLibrary& pack, const std::string& packName);

// ---- packed-record containers under the local-data key ----
std::optional<std::string> pack(const SkinsDB& db);
std::optional<std::string> pack(const LandmarksDB& db);
std::optional<std::string> pack(const Tournaments& db);
std::optional<std::string> pack(const WordLibrary& db);
std::optional<SkinsDB> unpackSkinsDB(std::string_view bytes, std::string* why = nullptr);
std::optional<LandmarksDB> unpackLandmarksDB(std::string_view bytes, std::string* why = nullptr);
std::optional<Tournaments> unpackTournaments(std::string_view bytes, std::string* why = nullptr);
std::optional<WordLibrary> unpackWordLibrary(std::string_view bytes, std::string* why = nullptr);

// The record type a packed container says it holds; nothing when it does not open.
std::optional<std::string> packedType(std::string_view bytes);

// ---- JSON containers ----
std::string toJsonText(const AvatarDB& db);
std::string toJsonText(const GameTextDB& db);
std::string toJsonText(const MosDescDB& db);
// The cipher over the text; nothing when the cipher fails (or the text is empty).
std::optional<std::string> sealJson(const std::string& text);

}  // namespace contentpack
