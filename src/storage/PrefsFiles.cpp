// Saving and loading the player record, the word-use file and the other files of the data folder.
#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "content/WordLibrary.h"
#include "model/GameModel.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "storage/SaveFiles.h"

namespace {

using engine::DataFolder;
using engine::Log;

constexpr const char* kPrefsKind = "Prefs";

GameModel::FileLoad loadPrefsForm(const std::string& name, bool legacy) {
    GameModel::determineDeviceType();
    GameModel::gamePrefs = std::make_shared<Prefs>();
    savefiles::ReadOutcome file = savefiles::readSaveFile(name, legacy);
    if (!file.exists) return GameModel::FileLoad::NoFile;
    if (file.code == 0) {
        std::string why;
        recordjson::ReadReport report;
        std::optional<Prefs> record;
        if (savefiles::ofKind<Prefs>(file.text, kPrefsKind, why))
            record = recordjson::fromJsonText<Prefs>(file.text, why, &report);
        if (record) {
            for (const auto& line : report.rejected) Log::info("Prefs value ignored, default kept - " + line);
            GameModel::gamePrefs = std::make_shared<Prefs>(std::move(*record));
            return GameModel::FileLoad::Loaded;
        }
        file.code = 4;
        file.message = savefiles::failureMessage(why);
    }
    switch (file.code) {
        case 2:
            Log::info("Problem Loading Prefs... No data in Prefs File.");
            break;
        case 3:
            Log::info("Problem Decrypting Prefs - " + file.message);
            break;
        default:
            Log::info("Problem Deserializing Prefs File - " + file.message);
            break;
    }
    GameModel::reportFailure("corrupt_prefs", std::to_string(file.code) + " - " + file.message);
    return GameModel::FileLoad::Failed;
}

// Counts for ids that name no word of the library can never be used, and a damaged or hostile file
// could hold millions of them; the file stays no larger than the library. Without a library there is
// nothing to compare with and every count is kept.
void dropWordsOutsideLibrary(gamemodel::CountsByText& counts) {
    const auto& library = GameModel::theWordLibrary;
    if (!library || library->words.empty()) return;
    size_t dropped = 0;
    for (auto it = counts.begin(); it != counts.end();) {
        int32_t id = 0;
        const std::string& key = it->first;
        const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
        if (ec == std::errc() && end == key.data() + key.size() && library->words.count(id)) {
            ++it;
            continue;
        }
        it = counts.erase(it);
        ++dropped;
    }
    if (dropped > 0)
        Log::info("Word use: " + std::to_string(dropped) + " entries for no library word dropped");
}

std::string rawFileOrZero(const char* current, const char* legacy) {
    for (const char* name : {current, legacy}) {
        if (!DataFolder::exists(name)) continue;
        if (auto bytes = DataFolder::read(name)) return *bytes;
        break;
    }
    return std::string(1, '\0');
}

}  // namespace

void GameModel::SavePrefs(bool updateTS, bool forceSave) {
    if (!gamePrefs) {
        // Writing a record that was never loaded would replace the player's file with defaults.
        Log::error("SavePrefs - Issue saving - no player record is loaded");
        return;
    }
    if (updateTS) {
        const uint32_t t = timestamp();
        if (!forceSave && !(t != lastPrefsSaveTime && prefsChanged)) return;
        gamePrefs->timestamp = t;
        lastPrefsSaveTime = t;
    }
    SavePrefsV2(updateTS, forceSave);
}

void GameModel::SavePrefsV2(bool, bool) {
    if (!gamePrefs) return;
    gamePrefs->prV = prefsVersion;
    std::string json;
    try {
        json = savefiles::textWithKind(*gamePrefs, kPrefsKind);
    } catch (const std::exception& e) {
        const std::string message = savefiles::failureMessage(e.what());
        Log::error("SavePrefs - Issue serializing - " + message);
        reportFailureIfReady("fail_psserial", message);
        return;
    }
    const int written = savefiles::writeSaveFile(kPrefsV2File, json);
    if (written > 0) return;
    if (written < 0) {
        const std::string description = "IOException: Cannot replace " + DataFolder::pathOf(kPrefsV2File);
        Log::error("SavePrefs - Issue saving - " + description);
        reportFailureIfReady("fail_pswrite", description);
        return;
    }
    prefsChanged = false;
    if (DataFolder::exists(kPrefsFile)) DataFolder::remove(kPrefsFile);
}

GameModel::FileLoad GameModel::LoadPrefsV2() {
    return loadPrefsForm(kPrefsV2File, false);
}
GameModel::FileLoad GameModel::LoadPrefsV1() {
    return loadPrefsForm(kPrefsFile, true);
}

void GameModel::LoadPrefs() {
    const std::string previous = savefiles::previousOf(kPrefsV2File);
    for (const std::string& name : {std::string(kPrefsV2File), previous, std::string(kPrefsFile)})
        savefiles::clearObstacle(name);
    FileLoad result = LoadPrefsV2();
    // An unreadable file is kept aside, so that saving the defaults cannot destroy the progress
    // it may still hold; the previous generation, then the legacy file, is the next best record.
    if (result == FileLoad::Failed) savefiles::keepAside(kPrefsV2File);
    if (result != FileLoad::Loaded && DataFolder::exists(previous)) {
        result = loadPrefsForm(previous, false);
        if (result == FileLoad::Loaded) Log::info("Prefs loaded from the previous save");
        if (result == FileLoad::Failed) savefiles::keepAside(previous);
    }
    if (result != FileLoad::Loaded && DataFolder::exists(kPrefsFile)) {
        result = LoadPrefsV1();
        if (result == FileLoad::Failed) savefiles::keepAside(kPrefsFile);
    }
    const bool isNew = result != FileLoad::Loaded && !DataFolder::exists(kPrefsV2File) &&
                       !DataFolder::exists(previous) && !DataFolder::exists(kPrefsFile);
    if (gamePrefs->repairAfterLoad(itemInvInit)) prefsChanged = true;
    if (isNew) SavePrefs(false, true);
}

std::string GameModel::getPrefsFile() {
    return rawFileOrZero(kPrefsV2File, kPrefsFile);
}

void GameModel::DeleteLocalFiles() {
    // The previous generations and the damaged copies kept aside go too: nothing of the deleted
    // account may come back at the next start.
    std::vector<std::string> names;
    for (const char* name : {kPrefsFile, kPrefsV2File, kScoresFile, kScoresV2File, kWordFreqFile}) {
        names.push_back(name);
        names.push_back(savefiles::previousOf(name));
    }
    const std::vector<std::string> inFolder = DataFolder::list();
    for (const std::string& name : names) {
        if (DataFolder::exists(name)) DataFolder::remove(name);
        const std::string base = name.substr(1) + ".damaged";
        for (const std::string& entry : inFolder)
            if (entry.rfind(base, 0) == 0) DataFolder::removeAll(entry);
    }
    nextPlayboard.clear();
}

void GameModel::loadWordFreq() {
    wordFreqFilePath = dataPath(kWordFreqFile);
    gamemodel::CountsByText counts;
    if (DataFolder::exists(kWordFreqFile)) {
        std::optional<std::string> text = DataFolder::read(kWordFreqFile);
        if (!text) {
            Log::error("Problem Loading WordFreq - IOException: Cannot read " + *wordFreqFilePath);
        } else {
            std::string why;
            const auto parsed = nlohmann::json::parse(*text, nullptr, false);
            bool ok = !parsed.is_discarded() && parsed.is_object();
            why = ok ? "" : "JsonError: the word-use file is not a JSON object";
            for (auto it = parsed.begin(); ok && it != parsed.end(); ++it) {
                int32_t count = 0;
                if (!recordjson::fromJson(it.value(), count, why)) {
                    ok = false;
                    why = "JsonError: count of \"" + it.key() + "\": " + why;
                    break;
                }
                counts.emplace(it.key(), count);
            }
            if (!ok) {
                Log::error("Problem Deserializing WordFreq - " + why);
                counts.clear();
            }
        }
    }
    dropWordsOutsideLibrary(counts);
    int32_t low = 999999, high = 0;
    for (const auto& [id, c] : counts) {
        low = std::min(low, c);
        high = std::max(high, c);
    }
    if (low <= 0 || low == 999999) low = 1;
    if (high <= 0) high = 1;
    wfLow = low;
    wfHigh = high;
    Log::info("Word Frequency Range = " + std::to_string(low) + "-" + std::to_string(high));
    // Rarely used words are lifted close to the top so new words do not crowd out old ones.
    if (static_cast<int64_t>(high) - low >= 2)
        for (auto& [id, c] : counts) c = std::max(c, high - 1);
    wordFreq = std::move(counts);
}

void GameModel::saveWordFreq() {
    if (!wordFreqFilePath) {
        // Before the file was read, writing would replace every count the player has.
        Log::error("Problem Saving WordFreq - the word-use file was not loaded yet");
        return;
    }
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [id, c] : wordFreq) object[id] = c;
    std::string text;
    try {
        text = object.dump();
    } catch (const std::exception& e) {
        Log::error(std::string("Problem Saving WordFreq - ") + e.what());
        return;
    }
    if (!DataFolder::write(kWordFreqFile, text))
        Log::error("Problem Saving WordFreq - Cannot replace " + *wordFreqFilePath);
}

bool GameModel::saveTextFile(const std::string& theText, const std::string& theFilePath) {
    // Paths are names inside the data folder; a full path into it works the same.
    std::string name = theFilePath;
    const std::string& root = DataFolder::root();
    if (name.rfind(root, 0) == 0) name.erase(0, root.size());
    if (DataFolder::write(name, theText)) return true;
    Log::error("Problem saving " + theFilePath);
    return false;
}
