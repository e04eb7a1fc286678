// The login payload merge: balances, the score acknowledgement check, the cloud player and score
// records, tournament and referral notes, the clue locale, waiting changes and the array growth.
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "storage/Prefs.h"
#include "storage/RecordJson.h"
#include "storage/Scores.h"

namespace {

using Json = nlohmann::json;

// The payload is read defensively: a missing key, a value of another type or a number outside the
// field's range counts as absent.
const Json* member(const Json* obj, const char* key) {
    if (!obj || !obj->is_object()) return nullptr;
    const auto it = obj->find(key);
    return it == obj->end() ? nullptr : &*it;
}

const Json* objectAt(const Json* obj, std::initializer_list<const char*> path) {
    for (const char* key : path) obj = member(obj, key);
    return obj && obj->is_object() ? obj : nullptr;
}

std::optional<int64_t> integerOf(const Json* v) {
    if (!v || !v->is_number_integer()) return std::nullopt;
    if (v->is_number_unsigned()) {
        const uint64_t u = v->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    return v->get<int64_t>();
}

std::optional<int32_t> int32Of(const Json* v) {
    const auto n = integerOf(v);
    if (!n || *n < std::numeric_limits<int32_t>::min() || *n > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*n);
}

const std::string* textOf(const Json* v) {
    return v && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
}

std::string digits(int64_t value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(value));
    return buf;
}

void logEvent(const std::string& name, std::vector<engine::AnalyticsParam> params) {
    if (GameModel::analyticsReady) engine::Services::analytics().logEvent(name, params);
}

std::string ackCondition(char acknowledged, uint32_t lts, uint32_t cts) {
    return std::string(1, acknowledged) + "-" + GameModel::myProfileID + "-" + std::to_string(lts) + "-" +
           std::to_string(cts);
}

// One balance of "currency": null leaves it, a balance that does not read is skipped with a line.
void takeBalance(const Json* currency, const char* code, int32_t& balance) {
    const Json* entry = member(currency, code);
    if (entry && entry->is_null()) return;
    if (const auto b = int32Of(member(entry, "balance"))) {
        balance = *b;
        return;
    }
    engine::Log::error(std::string("Login payload: no readable balance for ") + code + "; kept");
}

// Step 2.1. True when an upload whose reply was lost is now known to have arrived.
bool checkAcknowledgement(const Json& cloudScores, GameScores& s) {
    const uint32_t cts = static_cast<uint32_t>(integerOf(member(&cloudScores, "timestamp")).value_or(0));
    const uint32_t lts = s.cloud.timestamp;
    if (s.cloud.ack) {
        if (cts > lts) {
            engine::Log::info("Out Of Order Cloud Score Update NACK lts=" + std::to_string(lts) +
                              " cts=" + std::to_string(cts) + " - " + GameModel::myProfileID);
            s.resetDiff();
            logEvent("nack_ooo", {{"condition", ackCondition('t', lts, cts)}});
        } else if (static_cast<int64_t>(s.diff.gps) + GameModel::myGold - s.diff.gpc < 0) {
            s.resetDiff();
            logEvent("neg_cur", {{"condition", ackCondition('t', lts, cts)}});
        }
        return false;
    }
    if (cts >= lts) {
        engine::Log::info("Cloud Score Update NACK lts=" + std::to_string(lts) +
                          " cts=" + std::to_string(cts) + " - " + GameModel::myProfileID);
        s.resetDiff();
        return true;
    }
    logEvent("nack_nh", {{"condition", ackCondition('f', lts, cts)}});
    return false;
}

// Adds the record kept at an account attach into the one taken from the cloud.
void addHeldRecord(Prefs& into, const Prefs& held) {
    into.obFlag |= held.obFlag;
    into.gul = into.gul || held.gul;
    const size_t n = held.nItems.size();
    if (into.nItems.size() < n) into.nItems.resize(n, 0);
    if (into.uItems.size() < n) into.uItems.resize(n, 0);
    if (into.cItems.size() < n) into.cItems.resize(n, 0);
    for (size_t i = 0; i < n; ++i) {
        into.nItems[i] = static_cast<int16_t>(into.nItems[i] + held.nItems[i]);
        if (i < held.uItems.size()) into.uItems[i] = addClamped(into.uItems[i], held.uItems[i]);
        if (i < held.cItems.size()) into.cItems[i] = addClamped(into.cItems[i], held.cItems[i]);
    }
}

// Step 2.3's taking of the cloud record. False when it does not read; the device's stays.
bool takeCloudRecord(const Json& cloud) {
    Prefs record;
    std::string why;
    {
        // Read strictly: a record with a damaged field would otherwise replace the device's with defaults.
        recordjson::StrictReads strict;
        if (!recordjson::fromJson(cloud, record, why)) {
            engine::Log::error("Cloud player record unreadable " + why + "; the device's record is kept");
            return false;
        }
    }
    engine::Log::info("Assuming cloud Prefs file");
    record.repairAfterLoad(GameModel::itemInvInit);
    if (GameModel::gamePrefs) {
        // Moves cached while an upload ran are not in any balance the backend knows yet: the cloud
        // copy's own would replay another device's queue, and dropping ours would lose them.
        record.vcC = GameModel::gamePrefs->vcC;
        record.vcS = GameModel::gamePrefs->vcS;
    }
    if (GameModel::mergingAccounts && GameModel::mergePrefs) {
        engine::Log::info("Merging local Prefs file");
        addHeldRecord(record, *GameModel::mergePrefs);
        GameModel::mergePrefs.reset();
    }
    GameModel::gamePrefs = std::make_shared<Prefs>(std::move(record));
    GameModel::corruptPrefs = false;
    // A merged record is new to the backend too; the save at the end of the merge must not clear that.
    GameModel::prefsChanged = GameModel::mergingAccounts;
    if (GameModel::gamePrefs->prV > GameModel::prefsVersion) {
        GameModel::updateURL = GameCore::storePageURL();
        GameModel::updateRequired = true;
    }
    return true;
}

// Step 2.3. True when the live record was replaced.
bool mergeCloudPrefs(const Json& cloud) {
    if (integerOf(member(&cloud, "prV")).value_or(0) > GameModel::prefsVersion) {
        // A record written by a newer app is not read; that app is needed first.
        GameModel::updateURL = GameCore::storePageURL();
        GameModel::updateRequired = true;
        return false;
    }
    if (const Json* gul = member(&cloud, "gul"); gul && gul->is_boolean())
        GameModel::gulCheck = gul->get<bool>();
    const int64_t cloudTime = integerOf(member(&cloud, "timestamp")).value_or(0);
    const Prefs* live = GameModel::gamePrefs.get();
    const int64_t localTime = live ? live->timestamp : 0;
    engine::Log::info("Local timestamp = " + std::to_string(localTime) +
                      " Cloud = " + std::to_string(cloudTime));
    if (!live || localTime < cloudTime || GameModel::newAccount || GameModel::mergingAccounts ||
        GameCore::switchingAccount)
        return takeCloudRecord(cloud);
    engine::Log::info("Local Prefs newer than Cloud Prefs - Not Updating");
    return false;
}

bool hasNote(const Prefs& p, const std::string& note) {
    for (const auto& n : p.gNotes)
        if (n == note) return true;
    return false;
}

// Step 4.2. True when a note was added.
bool appendTournamentNotes(const Json& data, Prefs& p) {
    const Json* list = member(objectAt(&data, {"rewards", "rewardDetails"}), "tournaments");
    if (!list || !list->is_array()) return false;
    bool added = false;
    for (const Json& t : *list) {
        const auto score = int32Of(member(&t, "score"));
        const auto rank = int32Of(member(&t, "tRank"));
        const std::string* board = textOf(member(&t, "leaderboardId"));
        const auto gold = int32Of(member(objectAt(&t, {"rewards", "currency"}), "GP"));
        if (!score || !rank || !board || !gold) {
            engine::Log::error(
                "Login payload: a tournament reward without score, rank, board or gold skipped");
            continue;
        }
        const std::string note = "02" + digits(*score, 8) + digits(*rank, 2) + digits(*gold, 5) + *board;
        // The same reward sent again by a later login is reported once.
        if (hasNote(p, note)) continue;
        p.gNotes.push_back(note);
        added = true;
    }
    return added;
}

// Step 4.4: the clue locale's first guess from the country, then the time zone.
void guessClueLocale(const Json& data, Prefs& p) {
    if (p.cLoc != -1) return;
    if (const std::string* country = textOf(member(&data, "countryCode"))) {
        engine::Log::info("Provided Country String is " + *country);
        static const char* const kCountries[] = {"US", "CA", "GB", "IE", "AU", "NZ"};
        for (int32_t i = 0; i < 6; ++i)
            if (*country == kCountries[i]) p.cLoc = i;
    }
    if (p.cLoc != -1) return;
    if (const Json* zone = member(&data, "timeZoneOffset")) {
        if (zone->is_null()) {
            p.cLoc = 0;
        } else if (zone->is_number()) {
            const float hours = zone->get<float>();
            engine::Log::info("Provided Time Zone is " + zone->dump());
            p.cLoc = hours >= -10 && hours <= -4 ? 0
                     : hours >= -3 && hours <= 3 ? 2
                     : hours >= 4 && hours <= 11 ? 4
                                                 : 5;
        } else {
            engine::Log::error("Login payload: timeZoneOffset is not a number; skipped");
        }
    }
    if (p.cLoc == -1) p.cLoc = 0;
}

}  // namespace

void GameCore::DigestAuthData(const std::string& response) {
    const Json reply = Json::parse(response, nullptr, false);
    const Json* data = objectAt(&reply, {"data"});
    if (!data) {
        engine::Log::error("Login reply has no data; nothing merged");
        resizeArrayPrefs();
        return;
    }
    // 1. Balances.
    if (const Json* currency = objectAt(data, {"currency"})) {
        takeBalance(currency, "GP", GameModel::myGold);
        takeBalance(currency, "MT", GameModel::myMTokens);
    } else {
        engine::Log::error("Login payload without currency; balances kept");
    }
    GameScores* scores = GameModel::gameScores.get();
    const Json* cloudScores = objectAt(data, {"scores"});
    if (member(data, "scores") && !cloudScores)
        engine::Log::error("Login payload: scores is not an object; skipped");
    bool lostReplyHandled = false;
    bool savePrefs = false;
    // 2. What the backend holds against what the device holds.
    if (!attachingAccount) {
        if (cloudScores && scores) {
            lostReplyHandled = checkAcknowledgement(*cloudScores, *scores);
        } else if (const std::string* fresh = textOf(member(data, "newUser"));
                   !cloudScores && fresh && *fresh == "false" && scores && scores->local.tgp != 0 &&
                   GameModel::myGold != 0) {
            logEvent("auth_noscore",
                     {{"condition", GameModel::myProfileID + "-" + std::to_string(GameModel::timestamp())}});
        }
        if (const Json* cloudPrefs = objectAt(data, {"prefs"})) savePrefs = mergeCloudPrefs(*cloudPrefs);
    }
    // 3. Nothing more of a payload is used while the app must be updated.
    if (GameModel::updateRequired) {
        engine::Log::info("DigestAuth - Update Required - No Changes Applied");
    } else if (Prefs* p = GameModel::gamePrefs.get()) {
        // 4.1 The cloud score record.
        if (cloudScores && scores) {
            Scores cloud;
            std::string why;
            recordjson::StrictReads strict;
            if (recordjson::fromJson(*cloudScores, cloud, why)) {
                scores->cloud = cloud;
                scores->copyCloudToLocal();
                scores->local.gps = GameModel::myGold;
                scores->local.mts = GameModel::myMTokens;
                scores->local.ldb.clear();
                GameModel::corruptScores = false;
            } else {
                engine::Log::error("Cloud score record unreadable " + why + "; the device's copy is kept");
            }
        }
        // 4.2 - 4.5 Notes, clue locale, purchase history.
        savePrefs |= appendTournamentNotes(*data, *p);
        if (const Json* mess = member(data, "mess")) {
            const size_t before = p->gNotes.size();
            digestMessageList(*mess);
            savePrefs |= p->gNotes.size() != before;
        }
        guessClueLocale(*data, *p);
        p->phst.clear();
        // 4.6 The balances with the changes still waiting to go up.
        if (scores) {
            GameModel::myGold = addClamped(
                addClamped(addClamped(addClamped(scores->diff.gps, GameModel::myGold), scores->offline.gps),
                           -static_cast<int64_t>(scores->diff.gpc)),
                -static_cast<int64_t>(scores->offline.gpc));
            scores->local.gps = GameModel::myGold;
            GameModel::myMTokens = addClamped(
                addClamped(
                    addClamped(addClamped(scores->diff.mts, GameModel::myMTokens), scores->offline.mts),
                    -static_cast<int64_t>(scores->diff.mtc)),
                -static_cast<int64_t>(scores->offline.mtc));
            scores->local.mts = GameModel::myMTokens;
            // 4.7 Upload what waits, or show what came.
            if (scores->diffsHasChanges() || scores->offlineHasChanges()) {
                engine::Log::info("DigestAuth - Uploading Changes");
                GameModel::updateCloudGameScores(false);
            } else {
                engine::Log::info("DigestAuth - No Changes Found");
                GameModel::SaveScores();
                GCGotCloudUpdate.raise("", -99);
            }
        }
        // 4.8
        if (switchingAccount) {
            GCSignedInWithAccount.raise();
            switchingAccount = false;
        }
    }
    // One write of the player record for the whole merge, however many notes it added.
    if (savePrefs) {
        const bool stillToUpload = GameModel::prefsChanged;
        GameModel::SavePrefs(true, true);
        GameModel::prefsChanged |= stillToUpload;
    }
    // 5. - 6.
    resizeArrayPrefs();
    if (Prefs* p = GameModel::gamePrefs.get();
        p && p->nItems.size() >= 8 && p->uItems.size() >= 8 && p->nItems[7] == 0 && p->uItems[7] == 0) {
        p->nItems[7] = 1;
        GameModel::prefsChanged = true;
    }
    // 7.
    if (lostReplyHandled) logEvent("nack_handled", {});
    // The attach's own login is merged: later logins check acknowledgements again, so changes whose
    // upload reply was lost are not counted twice.
    attachingAccount = false;
}

void GameCore::digestMessageList(const nlohmann::json& messages) {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p || !messages.is_array()) {
        if (p) engine::Log::error("Login payload: mess is not a list; skipped");
        return;
    }
    for (const Json& m : messages) {
        const std::string* text = textOf(member(objectAt(&m, {"message", "content"}), "text"));
        const std::string* id = textOf(member(&m, "msgId"));
        const std::string* from = textOf(member(objectAt(&m, {"message", "from"}), "id"));
        if (!text || !id || !from) {
            engine::Log::error("Login payload: a message without id, text or sender skipped");
            continue;
        }
        if (*text != "RACK") continue;
        bool credited = false;
        for (const auto& sender : p->rCred) credited |= sender == *from;
        if (credited) {
            // Already paid for: only the mailbox still holds it.
            deleteMessageID(*id);
            continue;
        }
        const std::string note = "01" + *from + "^" + *id;
        if (!hasNote(*p, note)) p->gNotes.push_back(note);
    }
}

void GameCore::resizeArrayPrefs() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    const auto& init = GameModel::itemInvInit;
    if (p->nItems.size() < init.size()) {
        const size_t from = p->nItems.size();
        p->nItems.resize(init.size());
        for (size_t i = from; i < init.size(); ++i) p->nItems[i] = init[i];
        GameModel::prefsChanged = true;
    }
    // Every index of nItems must be an index of the use and cost counters too.
    if (p->uItems.size() < p->nItems.size()) {
        p->uItems.resize(p->nItems.size(), 0);
        GameModel::prefsChanged = true;
    }
    if (p->cItems.size() < p->nItems.size()) {
        p->cItems.resize(p->nItems.size(), 0);
        GameModel::prefsChanged = true;
    }
    if (p->mpIdx.size() < GameModel::mpMax.size()) {
        p->mpIdx.resize(GameModel::mpMax.size(), 0);
        GameModel::prefsChanged = true;
    }
}
