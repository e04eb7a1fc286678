// Saving and loading the score record, starting a score upload and settling the backend's reply.
#include <nlohmann/json.hpp>

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "puzzle/Playboard.h"
#include "storage/Prefs.h"
#include "storage/SaveFiles.h"

namespace {

using engine::DataFolder;
using engine::Log;

constexpr const char* kScoresKind = "GameScores";

bool isTotalBoard(const std::string& code) {
    return code.rfind(kTotalBoardPrefix, 0) == 0;
}

// An integer of the reply, or nothing when the key is missing or holds something else.
std::optional<int64_t> replyInt(const nlohmann::json& response, const char* key) {
    auto it = response.find(key);
    if (it == response.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return INT64_MAX;
    return it->get<int64_t>();
}

// Puts a committed upload into the copies, keeping what play added while it was in flight.
void commitUpload(GameScores& s, const nlohmann::json& response) {
    const Scores gained =
        GameModel::uploadedDiff ? GameScores::gainedSince(*GameModel::uploadedDiff, s.diff) : Scores{};

    s.copyTempToCloud();
    s.cloud.gps = s.cloud.gpc = s.cloud.mts = s.cloud.mtc = 0;
    s.cloud.ldb.clear();
    s.cloud.ack = true;
    s.copyCloudToLocal();
    s.local.tgp = addClamped(s.local.tgp, gained.tgp);
    s.local.twf = addClamped(s.local.twf, gained.twf);
    s.local.tmp = addClamped(s.local.tmp, gained.tmp);
    for (const auto& [k, v] : gained.cat) s.local.cat[k] = addClamped(s.local.cat[k], v);
    s.diff = gained;

    // What the backend could not post yet goes out with the next upload.
    if (auto v = replyInt(response, "rgps")) s.diff.gps = addClamped(s.diff.gps, *v);
    if (auto v = replyInt(response, "rgpc")) s.diff.gpc = addClamped(s.diff.gpc, *v);
    if (auto v = replyInt(response, "rmts")) s.diff.mts = addClamped(s.diff.mts, *v);
    if (auto v = replyInt(response, "rmtc")) s.diff.mtc = addClamped(s.diff.mtc, *v);
    if (auto it = response.find("fldb"); it != response.end() && it->is_object()) {
        for (auto e = it->begin(); e != it->end(); ++e) {
            int32_t value = 0;
            std::string why;
            if (!recordjson::fromJson(e.value(), value, why)) {
                Log::error("Score upload reply: leaderboard value " + e.key() + " ignored - " + why);
                continue;
            }
            auto mine = s.diff.ldb.find(e.key());
            // A total posted since the upload is newer than the one the backend hands back.
            if (mine != s.diff.ldb.end() && isTotalBoard(e.key())) continue;
            s.diff.ldb[e.key()] = addClamped(mine == s.diff.ldb.end() ? 0 : mine->second, value);
        }
    }
    if (auto it = response.find("fldd"); it != response.end() && it->is_object()) {
        for (auto e = it->begin(); e != it->end(); ++e) {
            if (!e->is_string()) {
                Log::error("Score upload reply: leaderboard data " + e.key() + " ignored - expected text");
                continue;
            }
            if (gained.ldd.count(e.key())) continue;
            s.diff.ldd[e.key()] = e->get<std::string>();
        }
    }
}

// The object "response" inside "data", or nothing for a reply of another shape.
const nlohmann::json* replyResponse(const nlohmann::json& reply) {
    if (!reply.is_object()) return nullptr;
    auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) return nullptr;
    auto response = data->find("response");
    if (response == data->end() || !response->is_object()) return nullptr;
    return &*response;
}

}  // namespace

namespace {

// The frame hook that writes a score save held back within its second once that second is over.
struct HeldSave {
    engine::Engine* engine = nullptr;
    int hook = -1;
};
HeldSave& heldSave() {
    static HeldSave h;
    return h;
}

void dropHeldSaveHook() {
    HeldSave& h = heldSave();
    if (h.engine && h.engine == engine::Engine::current()) h.engine->removeHook(h.hook);
    h = HeldSave{};
}

void holdScoresSave() {
    GameModel::scoresSavePending = true;
    engine::Engine* e = engine::Engine::current();
    HeldSave& h = heldSave();
    if (!e || h.engine == e) return;
    h.engine = e;
    h.hook = e->addLateHook([](float) {
        if (!GameModel::scoresSavePending) return dropHeldSaveHook();
        if (GameModel::timestamp() == GameModel::lastScoresSaveTime) return;
        dropHeldSaveHook();
        GameModel::SaveScores();
    });
}

// A finish saves the score record first and the player record after it. When only the first landed,
// the stored board it counted is still open in the player record: it is taken as finished here, with
// the player record's side of the finish, so it is neither played nor counted again.
void settleCountedBoard() {
    if (!GameModel::gamePrefs || !GameModel::gameScores || GameModel::gameScores->lbc.empty()) return;
    Prefs& p = *GameModel::gamePrefs;
    const std::string& counted = GameModel::gameScores->lbc;
    const bool level = !p.pDone && PlayboardBundle::keyOf(p.pbrd) == counted;
    const bool daily =
        !level && p.dpFlg != 3 && !p.dpBrd.empty() && PlayboardBundle::keyOf(p.dpBrd) == counted;
    if (!level && !daily) return;
    const auto board = PlayboardBundle::read(level ? p.pbrd : p.dpBrd);
    const auto n = static_cast<int32_t>(board->playWords.size());
    if (level) {
        p.pDone = true;
    } else {
        p.dpFlg = 3;
        p.dpSlv += 1;
    }
    p.dW += n;
    p.dL += 1;
    p.wcr = n;
    p.wcrMd = level ? 0 : 1;
    Log::info(std::string("The ") + (level ? "level" : "daily") +
              " board counted before the last stop is taken as finished");
    GameModel::SavePrefs(false, true);
}

}  // namespace

void GameModel::SaveScores() {
    const uint32_t t = timestamp();
    // At most one write a second; a save asked for within the second is written when it ends, so
    // what it carries is never lost to a kill in between.
    if (t == lastScoresSaveTime) return holdScoresSave();
    lastScoresSaveTime = t;
    scoresSavePending = false;
    SaveScoresV2();
}

void GameModel::SaveScoresNow() {
    lastScoresSaveTime = timestamp();
    scoresSavePending = false;
    SaveScoresV2();
}

void GameModel::SaveScoresV2() {
    if (!gameScores) {
        Log::error("SaveScores - Issue saving - no score record is loaded");
        return;
    }
    std::string json;
    try {
        json = savefiles::textWithKind(*gameScores, kScoresKind);
    } catch (const std::exception& e) {
        const std::string message = savefiles::failureMessage(e.what());
        Log::error("SaveScores - Issue serializing - " + message);
        reportFailureIfReady("fail_ssserial", message);
        return;
    }
    const int written = savefiles::writeSaveFile(kScoresV2File, json);
    if (written > 0) return;
    if (written < 0) {
        const std::string description = "IOException: Cannot replace " + DataFolder::pathOf(kScoresV2File);
        Log::error("SaveScores - Issue saving - " + description);
        reportFailureIfReady("fail_sswrite", description);
        return;
    }
    if (DataFolder::exists(kScoresFile)) DataFolder::remove(kScoresFile);
}

namespace {

GameModel::FileLoad loadScoresForm(const std::string& name) {
    GameModel::gameScores = std::make_shared<GameScores>();
    savefiles::ReadOutcome file = savefiles::readSaveFile(name, false);
    if (!file.exists) return GameModel::FileLoad::NoFile;
    if (file.code == 0) {
        std::string why;
        recordjson::ReadReport report;
        std::optional<GameScores> record;
        if (savefiles::ofKind<GameScores>(file.text, kScoresKind, why))
            record = recordjson::fromJsonText<GameScores>(file.text, why, &report);
        if (record) {
            for (const auto& line : report.rejected)
                Log::info("Scores value ignored, default kept - " + line);
            GameModel::gameScores = std::make_shared<GameScores>(std::move(*record));
            return GameModel::FileLoad::Loaded;
        }
        file.code = 4;
        file.message = savefiles::failureMessage(why);
    }
    switch (file.code) {
        case 2:
            Log::info("Problem Loading Scores... No data in Scores File.");
            break;
        case 3:
            Log::info("Problem Decrypting Scores - " + file.message);
            break;
        default:
            Log::info("Problem Deserializing Scores File - " + file.message);
            break;
    }
    GameModel::reportFailure("corrupt_scores", std::to_string(file.code) + " - " + file.message);
    return GameModel::FileLoad::Failed;
}

}  // namespace

GameModel::FileLoad GameModel::LoadScoresV2() {
    return loadScoresForm(kScoresV2File);
}

GameModel::FileLoad GameModel::LoadScoresV1() {
    gameScores = std::make_shared<GameScores>();
    std::optional<std::string> bytes = DataFolder::read(kScoresFile);
    if (!bytes || bytes->empty()) return FileLoad::NoFile;
    std::string message;
    auto [code, text] = DecryptData(*bytes);
    if (code != 0) {
        message = text.value_or("");
    } else if (!text) {
        message = "the file holds no record";
    } else {
        std::string why;
        recordjson::ReadReport report;
        std::optional<GameScores> record;
        if (savefiles::ofKind<GameScores>(*text, kScoresKind, why))
            record = recordjson::fromJsonText<GameScores>(*text, why, &report);
        if (record) {
            gameScores = std::make_shared<GameScores>(std::move(*record));
            return FileLoad::Loaded;
        }
        message = savefiles::failureMessage(why);
    }
    Log::info("Problem loading scores " + message);
    reportFailureIfReady("corrupt_scores", message);
    return FileLoad::Failed;
}

void GameModel::LoadScores() {
    const std::string previous = savefiles::previousOf(kScoresV2File);
    for (const std::string& name : {std::string(kScoresV2File), previous, std::string(kScoresFile)})
        savefiles::clearObstacle(name);
    FileLoad result = FileLoad::NoFile;
    if (DataFolder::exists(kScoresV2File) || DataFolder::exists(previous) ||
        !DataFolder::exists(kScoresFile)) {
        result = LoadScoresV2();
        // Kept aside like the player record, so the defaults saved later cannot replace it; the
        // previous generation, then the legacy file, is the next best record.
        if (result == FileLoad::Failed) savefiles::keepAside(kScoresV2File);
        if (result != FileLoad::Loaded && DataFolder::exists(previous)) {
            result = loadScoresForm(previous);
            if (result == FileLoad::Loaded) Log::info("Scores loaded from the previous save");
            if (result == FileLoad::Failed) savefiles::keepAside(previous);
        }
        if (result != FileLoad::Loaded && DataFolder::exists(kScoresFile)) result = LoadScoresV1();
    } else {
        result = LoadScoresV1();
    }
    if (result == FileLoad::Failed && DataFolder::exists(kScoresFile)) savefiles::keepAside(kScoresFile);
    settleCountedBoard();

    // A player who saw the rating request before its day was recorded counts as asked one day
    // per 50 games ago, at most about 90 days.
    if (gamePrefs && gamePrefs->lrr == 0 && obFlagIsSet(OB_RATING_REQUEST)) {
        const int32_t games = gameScores->local.tgp;
        int32_t a = games >= 4550 ? 90 : games / 50;
        if (a >= 88) a -= rnd.range(0, 4);
        gamePrefs->lrr = gamePrefs->utcDay - a;
        prefsChanged = true;
    }
}

std::string GameModel::getScoresFile() {
    for (const char* name : {kScoresV2File, kScoresFile}) {
        if (!DataFolder::exists(name)) continue;
        if (auto bytes = DataFolder::read(name)) return *bytes;
        break;
    }
    return std::string(1, '\0');
}

void GameModel::updateCloudGameScores(bool forceUpdate) {
    if (!gameScores) return;
    if (inCloudUpdate || !authenticated || !hasNetworkConnection()) {
        SaveScores();
        return;
    }
    GameScores& s = *gameScores;
    if (!forceUpdate && !s.diffsHasChanges() && !s.offlineHasChanges()) return;
    inCloudUpdate = true;
    s.copyCloudToTemp();
    s.integrateOfflineIntoDiffs(mergingAccounts);
    s.resetOffline();
    s.integrateDiffsIntoTemp(mergingAccounts);
    const uint32_t t = timestamp();
    s.temp.timestamp = t;
    s.cloud.ack = false;
    mergingAccounts = false;
    s.cloud.timestamp = t;
    SaveScores();
    uploadedDiff = s.diff;
    GameCore::saveCloudGameScoresToBackend(s.temp);
}

void GameModel::DigestUpdateScoreResponse(const std::string& response) {
    const nlohmann::json reply = nlohmann::json::parse(response, nullptr, false);
    const nlohmann::json* r = reply.is_discarded() ? nullptr : replyResponse(reply);
    if (!r) {
        // Without the backend's word that it applied the upload nothing is committed; the
        // changes stay pending and go out again.
        Log::error("Score upload reply has no data.response; nothing committed");
    } else if (!r->contains("setf") && gameScores) {
        commitUpload(*gameScores, *r);
        // Written even when the upload's own save was this same second.
        SaveScoresNow();
    }
    inCloudUpdate = false;
    uploadedDiff.reset();
    GMGotCloudUpdate.raise("", -99);
}
