// Shipped content containers: source import, the packed-record envelope, word-pack form and JSON containers.
#include "content/ContentPack.h"

#include <utf8proc.h>

#include <limits>

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Log.h"
#include "storage/CustCrypto.h"

namespace contentpack {
namespace {

using recordjson::Json;
using recordjson::OrderedJson;

// Builds the game's databases from their authoring sources, seals them into encrypted containers
// and opens those again. Outward, a database becomes a JSON record that seal wraps with a type and
// version, writes as CBOR and encrypts. Inward, openEnvelope undoes the cipher and checks the
// wrapping, open compares the type, and the database's own reader rebuilds the value. JSON
// containers skip the wrapping and encrypt plain text. Failures come back as an empty optional,
// with a reason in why when the caller passed one. These type names are stored in the containers,
// so renaming one makes existing containers of that kind unreadable.
constexpr const char* kSkinsType = "SkinsDB";
constexpr const char* kLandmarksType = "LandmarksDB";
constexpr const char* kTournamentsType = "Tournaments";
constexpr const char* kWordLibraryType = "WordLibrary";

template <class Importer>
std::optional<Importer> readSource(const std::string& source, std::string* why) {
    return GameModel::Deserialize<Importer>(source, why);
}

// The record is taken by value so that callers can move a large one in without a copy. The result
// is empty only when the cipher returns no bytes.
std::optional<std::string> seal(const char* type, OrderedJson record) {
    OrderedJson doc = OrderedJson::object();
    doc["type"] = type;
    doc["version"] = kPackedVersion;
    doc["record"] = std::move(record);
    const std::vector<uint8_t> cbor = OrderedJson::to_cbor(doc);
    // openEnvelope decrypts with the same GameCore::ek(), so both sides have to change together.
    CustCrypto::Result r = CustCrypto::encrypt(
        GameCore::ek(), std::string_view(reinterpret_cast<const char*>(cbor.data()), cbor.size()));
    if (!r.bytes) return std::nullopt;
    return std::move(*r.bytes);
}

// Runs one read of a container's contents; whatever the reader throws on hostile bytes (the CBOR reader
// throws on sizes it cannot hold even with exceptions off) becomes that read's failure.
template <class F>
auto guarded(std::string* why, F read) -> decltype(read()) {
    // The result type is whatever read returns, and the failure path returns nullopt, so read has
    // to return an optional. That is why the lambdas passed in spell out their return type.
    try {
        return read();
    } catch (const std::exception& e) {
        if (why) *why = std::string("the container is damaged: ") + e.what();
    } catch (...) {
        if (why) *why = "the container is damaged";
    }
    return std::nullopt;
}

// Hands back the whole document rather than the record, so packedType can report the type without
// knowing it beforehand. Callers may rely on type being a string, version matching and record
// being present.
std::optional<Json> openEnvelope(std::string_view bytes, std::string* why) {
    auto fail = [&](const char* reason) -> std::optional<Json> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (bytes.empty()) return fail("no data");
    CustCrypto::Result r = CustCrypto::decrypt(GameCore::ek(), bytes);
    if (!r.bytes) return fail("the container does not decrypt");
    Json doc;
    try {
        // The first flag demands that the CBOR value use up all the bytes, so trailing data is
        // refused. The second turns parse exceptions off, which makes a bad document come back as
        // a discarded value, tested below.
        doc = Json::from_cbor(r.bytes->begin(), r.bytes->end(), true, false);
    } catch (const std::exception&) {
        return fail("the container holds no packed record");
    }
    if (doc.is_discarded() || !doc.is_object()) return fail("the container holds no packed record");
    const auto type = doc.find("type");
    const auto version = doc.find("version");
    // The kinds are checked before any get, which would throw on a mismatch. A version stored as
    // the float 1.0 is refused here, although its value equals 1.
    if (type == doc.end() || !type->is_string() || version == doc.end() || !version->is_number_integer() ||
        !doc.contains("record"))
        return fail("the container holds no packed record");
    if (version->get<int64_t>() != kPackedVersion) return fail("the container is of another version");
    return doc;
}

std::optional<Json> open(std::string_view bytes, const char* type, std::string* why) {
    auto doc = openEnvelope(bytes, why);
    if (!doc) return std::nullopt;
    // A word pack handed to the skins loader stops here with "the container holds a WordLibrary,
    // not a SkinsDB".
    if ((*doc)["type"].get<std::string>() != type) {
        if (why) *why = "the container holds a " + (*doc)["type"].get<std::string>() + ", not a " + type;
        return std::nullopt;
    }
    // The record is moved out because the envelope is discarded on return, which spares a deep
    // copy of a pack with thousands of words.
    return std::move((*doc)["record"]);
}

// ---- word packs: {"words": [[id, word, tier, country, pack, [[cid, clue, cpos, country], ...]], ...]} ----
// Positional lists rather than keyed objects: a pack holds thousands of words, and keys would double
// its size and the time the main thread spends opening it.

std::optional<int32_t> int32At(const Json& list, size_t i) {
    // The index is not checked here: callers must have confirmed the list's length first, since
    // reading past the end of a const JSON array is undefined.
    const Json& v = list[i];
    if (!v.is_number_integer()) return std::nullopt;
    // Unsigned values are compared as unsigned. Read as int64_t, 18446744073709551615 would turn
    // into -1 and pass the range test below; here it is refused, as is 3000000000.
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int32_t>(u);
    }
    const int64_t n = v.get<int64_t>();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(n);
}

// The positions written here are the format: readWord and readClue index them by number, so any
// reordering or added field must be made on both sides together with a new kPackedVersion. The map
// key is not written, because the reader rebuilds it from w.id.
OrderedJson wordsToJson(const WordLibrary& lib) {
    OrderedJson words = OrderedJson::array();
    for (const auto& [id, w] : lib.words) {
        OrderedJson clues = OrderedJson::array();
        for (const Clue& c : w.clues) clues.push_back(OrderedJson::array({c.cid, c.clue, c.cpos, c.country}));
        words.push_back(OrderedJson::array({w.id, w.word, w.tier, w.country, w.pack, std::move(clues)}));
    }
    OrderedJson doc = OrderedJson::object();
    doc["words"] = std::move(words);
    return doc;
}

bool readClue(const Json& e, Clue& c) {
    // The exact length is tested before any element is touched, which keeps the indexes below in
    // range.
    if (!e.is_array() || e.size() != 4 || !e[1].is_string()) return false;
    const auto cid = int32At(e, 0), cpos = int32At(e, 2), country = int32At(e, 3);
    if (!cid || !cpos || !country) return false;
    c.cid = *cid;
    c.clue = e[1].get<std::string>();
    c.cpos = *cpos;
    c.country = *country;
    return true;
}

// On failure w may already be partly filled, for instance when its third clue is damaged, so the
// caller must discard it.
bool readWord(const Json& e, Word& w) {
    if (!e.is_array() || e.size() != 6 || !e[1].is_string() || !e[5].is_array()) return false;
    const auto id = int32At(e, 0), tier = int32At(e, 2), country = int32At(e, 3), pack = int32At(e, 4);
    if (!id || !tier || !country || !pack) return false;
    w.id = *id;
    w.word = e[1].get<std::string>();
    w.tier = *tier;
    w.country = *country;
    w.pack = *pack;
    // Sized from the parsed list itself, so each clue is then read straight into its final place.
    w.clues.resize(e[5].size());
    for (size_t i = 0; i < w.clues.size(); ++i)
        if (!readClue(e[5][i], w.clues[i])) return false;
    return true;
}

// All or nothing: a single damaged or repeated word refuses the whole pack, so a caller never
// receives part of one.
std::optional<WordLibrary> wordsFromJson(const Json& doc, std::string* why) {
    auto fail = [&](std::string reason) -> std::optional<WordLibrary> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    const auto list = doc.is_object() ? doc.find("words") : doc.end();
    if (!doc.is_object() || list == doc.end() || !list->is_array()) return fail("not a word library");
    WordLibrary lib;
    for (size_t i = 0; i < list->size(); ++i) {
        Word w;
        if (!readWord((*list)[i], w)) return fail("word " + std::to_string(i) + " is damaged");
        // Copied before w is moved into the map, because the duplicate message still needs the id
        // afterwards.
        const int32_t id = w.id;
        if (!lib.words.emplace(id, std::move(w)).second)
            return fail("word " + std::to_string(id) + " appears twice");
    }
    return lib;
}

// Decodes one code point at a time and stops at the first letter of any script. "4x" passes, while
// "42!" and the empty text do not.
bool hasLetter(const std::string& text) {
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        // Returns the number of bytes used, or a negative error. Stopping at zero or below also
        // guarantees that the loop moves forward.
        const utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        if (n <= 0) return false;  // not UTF-8: no board can show it
        // Upper, lower, title-case, modifier and other letters count; digits, punctuation and
        // combining marks do not.
        switch (utf8proc_category(cp)) {
            case UTF8PROC_CATEGORY_LU:
            case UTF8PROC_CATEGORY_LL:
            case UTF8PROC_CATEGORY_LT:
            case UTF8PROC_CATEGORY_LM:
            case UTF8PROC_CATEGORY_LO:
                return true;
            default:
                break;
        }
        p += n;
        left -= n;
    }
    return false;
}

}  // namespace

// A dropped word counts as one, whatever number of clues goes with it. A word that loses all its
// clues stays in the pack.
int dropUnusable(WordLibrary& lib, const std::string& packName) {
    int dropped = 0;
    for (auto it = lib.words.begin(); it != lib.words.end();) {
        Word& w = it->second;
        if (!hasLetter(w.word)) {
            // Logged before the erase, since w refers to the entry that is about to be destroyed.
            engine::Log::error(packName + ": word " + std::to_string(w.id) +
                               " has no letters and is left out");
            it = lib.words.erase(it);
            ++dropped;
            continue;
        }
        for (auto c = w.clues.begin(); c != w.clues.end();) {
            // A single bit outside the known locales drops the clue, even if its other bits are
            // known. A mask of 0 passes.
            if ((static_cast<uint32_t>(c->country) & ~static_cast<uint32_t>(ALL_CLUE_LOCALES)) != 0) {
                engine::Log::error(packName + ": clue " + std::to_string(c->cid) + " of word " +
                                   std::to_string(w.id) + " names an unknown locale (mask " +
                                   std::to_string(c->country) + ") and is left out");
                // Erasing returns the next clue, so the iterator advances only in the branch that
                // keeps one.
                c = w.clues.erase(c);
                ++dropped;
            } else {
                ++c;
            }
        }
        ++it;
    }
    return dropped;
}

// Two stages can refuse the source, parsing into the importer and then building from it, and both
// report through the same why.
std::optional<SkinsDB> buildSkinsDB(const std::string& source, std::string* why) {
    const auto importer = readSource<SkinsDBImporter>(source, why);
    return importer ? importer->build(why) : std::nullopt;
}

std::optional<LandmarksDB> buildLandmarksDB(const std::string& source, std::string* why) {
    const auto importer = readSource<LandmarksDBImporter>(source, why);
    return importer ? importer->build(why) : std::nullopt;
}

std::optional<Tournaments> buildTournaments(const std::string& source, std::string* why) {
    Tournaments t;
    if (!t.unBundleTournaments(source, why)) return std::nullopt;
    return t;
}

// Avatars have no importer: the source is read directly in the shape of the database.
std::optional<AvatarDB> buildAvatarDB(const std::string& source, std::string* why) {
    return readSource<AvatarDB>(source, why);
}

std::optional<GameTextDB> buildGameTextDB(const std::string& source, std::string* why) {
    const auto importer = readSource<GameTextDBImporter>(source, why);
    return importer ? importer->build(why) : std::nullopt;
}

std::optional<MosDescDB> buildMosDescDB(const std::string& source, std::string* why) {
    const auto importer = readSource<MosDescDBImporter>(source, why);
    return importer ? importer->build(why) : std::nullopt;
}

// The pack number serves only to name the pack in log lines, such as "Words13". Unusable entries
// do not fail the build, so the library can come back smaller than its source, even empty.
std::optional<WordLibrary> buildWordPack(const std::string& source, int32_t pack, std::string* why) {
    const auto importer = WordLibraryImporter::fromJson(source, why);
    if (!importer) return std::nullopt;
    WordLibrary lib = importer->buildLibrary();
    dropUnusable(lib, "Words" + std::to_string(pack));
    return lib;
}

std::optional<std::string> pack(const SkinsDB& db) {
    return seal(kSkinsType, db.toPacked());
}
std::optional<std::string> pack(const LandmarksDB& db) {
    return seal(kLandmarksType, db.toPacked());
}
std::optional<std::string> pack(const Tournaments& db) {
    OrderedJson record;
    recordjson::writeRecord(db, record);
    return seal(kTournamentsType, std::move(record));
}
std::optional<std::string> pack(const WordLibrary& db) {
    return seal(kWordLibraryType, wordsToJson(db));
}

// Decrypting, parsing and rebuilding all run inside guarded, so a standard exception from any of
// these steps ends as an empty result with a reason.
std::optional<SkinsDB> unpackSkinsDB(std::string_view bytes, std::string* why) {
    return guarded(why, [&]() -> std::optional<SkinsDB> {
        const auto record = open(bytes, kSkinsType, why);
        return record ? SkinsDB::fromPacked(*record, why) : std::nullopt;
    });
}

std::optional<LandmarksDB> unpackLandmarksDB(std::string_view bytes, std::string* why) {
    return guarded(why, [&]() -> std::optional<LandmarksDB> {
        const auto record = open(bytes, kLandmarksType, why);
        return record ? LandmarksDB::fromPacked(*record, why) : std::nullopt;
    });
}

std::optional<Tournaments> unpackTournaments(std::string_view bytes, std::string* why) {
    return guarded(why, [&]() -> std::optional<Tournaments> {
        const auto record = open(bytes, kTournamentsType, why);
        if (!record) return std::nullopt;
        Tournaments t;
        // The reader needs a string to write to, while why may be null, so the reason is collected
        // here and passed on only if wanted.
        std::string reason;
        // Nothing refers to this object again; it takes effect through its lifetime, so it must be
        // declared before the read and outlive it.
        recordjson::StrictReads strict;
        if (!recordjson::fromJson(*record, t, reason)) {
            if (why) *why = reason;
            return std::nullopt;
        }
        return t;
    });
}

// Checks structure only. Letters and locale masks are left to dropUnusable, which mergeWordPack
// runs on the result before merging.
std::optional<WordLibrary> unpackWordLibrary(std::string_view bytes, std::string* why) {
    return guarded(why, [&]() -> std::optional<WordLibrary> {
        const auto record = open(bytes, kWordLibraryType, why);
        return record ? wordsFromJson(*record, why) : std::nullopt;
    });
}

// Reports the stored name as it is, without comparing it with the known types.
std::optional<std::string> packedType(std::string_view bytes) {
    return guarded(nullptr, [&]() -> std::optional<std::string> {
        const auto doc = openEnvelope(bytes, nullptr);
        if (!doc) return std::nullopt;
        return (*doc)["type"].get<std::string>();
    });
}

std::string toJsonText(const AvatarDB& db) {
    return recordjson::toJsonText(db);
}
std::string toJsonText(const GameTextDB& db) {
    return recordjson::toJsonText(db);
}
std::string toJsonText(const MosDescDB& db) {
    return recordjson::toJsonText(db);
}

std::optional<std::string> sealJson(const std::string& text) {
    // Empty text is what encodeJsonContainer treats as a failed serialization, so it is never
    // sealed as if it were content.
    if (text.empty()) return std::nullopt;
    auto [code, bytes] = GameModel::EncryptDataV2(text);
    if (code != 0) return std::nullopt;
    // A structured binding is not moved from implicitly on return, so without std::move the sealed
    // bytes would be copied.
    return std::move(bytes);
}

}  // namespace contentpack
