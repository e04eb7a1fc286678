// Saving and loading the player record: first run, legacy migration, damaged files, throttling and failures.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "storage/RecordJson.h"
#include "support/GameTestFixture.h"
#include "support/LegacyFixture.h"

namespace {

// Drives the saving and loading of the player record against real files, with GameModel's static
// state (gamePrefs, prefsChanged, analyticsCache, analyticsReady) shared by the steps of a test. A
// typical test plants bytes under a file name, calls LoadPrefs or SavePrefs, then checks memory,
// the folder, the log and the analytics events. The stored() helper decrypts and parses the file
// itself, so a mistake in the loader cannot hide one in the saver. Time moves through
// clock().advance, which matters because stamped, unforced saves are limited to one a second. The
// last two tests cover the word use counts.
class PrefsFilesTest : public GameTest {
  protected:
    // The player record stored in the current file, read back independently of the loader.
    Prefs stored() {
        std::string why;
        // A parse failure is recorded with its reason, and a default record is returned so that
        // the caller's comparison still runs.
        auto p = recordjson::fromJsonText<Prefs>(opened(readFile(GameModel::kPrefsV2File)), why);
        EXPECT_TRUE(p) << why;
        return p.value_or(Prefs{});
    }
    // A save stamps prV, so an expected record must carry the version too, or it would not equal a
    // saved one.
    static Prefs named(const std::string& nickname) {
        Prefs p;
        p.nickname = nickname;
        p.prV = 3;
        return p;
    }
};

TEST_F(PrefsFilesTest, FirstRunSavesTheDefaultRecordAtOnceWithStampZero) {
    GameModel::LoadPrefs();
    ASSERT_TRUE(fileExists(GameModel::kPrefsV2File));
    EXPECT_EQ(stored(), named(""));
    EXPECT_EQ(stored().timestamp, 0u);
    EXPECT_EQ(*GameModel::gamePrefs, named(""));
    // Having no file is the normal first start, not damage, so no corrupt_prefs event is queued.
    EXPECT_TRUE(GameModel::analyticsCache.empty());
}

TEST_F(PrefsFilesTest, RecordRoundTripsThroughTheFile) {
    GameModel::LoadPrefs();
    Prefs& p = *GameModel::gamePrefs;
    p.nickname = "Ünïcode ✓";
    p.pbrd = std::string(3000, 'B');
    p.gNotes = {"0112345^m1", "03"};
    p.lmAC = std::vector<int32_t>(15, 77);
    p.lbResetDate = -5;
    // Copied before the save, which works because an unstamped save (first argument false) leaves
    // timestamp alone. A stamped one would put the current time into the record.
    const Prefs expected = p;
    GameModel::SavePrefs(false, true);
    // Dropping the record in memory makes the comparison depend on the file alone.
    GameModel::gamePrefs.reset();
    GameModel::LoadPrefs();
    EXPECT_EQ(*GameModel::gamePrefs, expected);
}

TEST_F(PrefsFilesTest, LegacyFileIsReadAndDeletedByTheNextSuccessfulSaveOnly) {
    Prefs old;
    old.nickname = "from the old file";
    // Seven entries, one fewer than the current record has; the load appends the eighth with a
    // count of 1.
    old.nItems = {0, 2, 0, 1, 0, 0, 0};
    writeFile(GameModel::kPrefsFile, sealed(legacyfixture::container(recordjson::toJsonText(old))));

    GameModel::LoadPrefs();
    EXPECT_EQ(GameModel::gamePrefs->nickname, "from the old file");
    EXPECT_EQ(GameModel::gamePrefs->nItems, (std::vector<int16_t>{0, 2, 0, 1, 0, 0, 0, 1}));
    // The load only marks the record as changed. It writes nothing, so the legacy file stays the
    // sole copy until a save succeeds.
    EXPECT_TRUE(GameModel::prefsChanged);
    EXPECT_TRUE(fileExists(GameModel::kPrefsFile));
    EXPECT_FALSE(fileExists(GameModel::kPrefsV2File));

    // A save that dies before its rename leaves the legacy file as the only record.
    engine::DataFolder::setBeforeRenameHook([](const std::string&) { return false; });
    GameModel::SavePrefs(true, true);
    EXPECT_TRUE(fileExists(GameModel::kPrefsFile));
    EXPECT_FALSE(fileExists(GameModel::kPrefsV2File));
    engine::DataFolder::setBeforeRenameHook(nullptr);

    // The next save is neither forced nor preceded by a fresh change. It goes through because the
    // failed one left prefsChanged set, and the new second keeps the once-a-second limit out of
    // the way.
    clock().advance(1);
    GameModel::SavePrefs(true, false);
    EXPECT_FALSE(fileExists(GameModel::kPrefsFile));
    EXPECT_EQ(stored().nickname, "from the old file");
    GameModel::LoadPrefs();
    EXPECT_EQ(GameModel::gamePrefs->nickname, "from the old file");
}

TEST_F(PrefsFilesTest, CurrentFileWinsOverLegacyOneUntilTheNextSaveDeletesIt) {
    writeFile(GameModel::kPrefsFile,
              sealed(legacyfixture::container(recordjson::toJsonText(named("legacy")))));
    writeFile(GameModel::kPrefsV2File, sealed(recordjson::toJsonText(named("current"))));
    GameModel::LoadPrefs();
    EXPECT_EQ(GameModel::gamePrefs->nickname, "current");
    // Loading alone deletes nothing; the removal is tied to a save that has written the current
    // file.
    EXPECT_TRUE(fileExists(GameModel::kPrefsFile));
    GameModel::SavePrefs(false, false);
    EXPECT_FALSE(fileExists(GameModel::kPrefsFile));
}

TEST_F(PrefsFilesTest, DamagedFileIsKeptAsideReportedAndReplacedByDefaults) {
    const std::string good = sealed(recordjson::toJsonText(named("lost?")));
    // The first four cases fail in decryption (code 3); the last three decrypt but hold no JSON
    // object (code 4). Dropping 8 bytes leaves a broken block, while dropping 16 leaves whole
    // blocks, so a check on the length alone would not notice the second.
    struct Case {
        const char* what;
        std::string bytes;
        const char* condition;
        const char* logLine;
    } cases[] = {
        {"another key", *CustCrypto::encrypt("0123456789abcdef", recordjson::toJsonText(named("x"))).bytes,
         "3 - ", "Problem Decrypting Prefs - "},
        {"truncated", good.substr(0, good.size() - 8), "3 - ", "Problem Decrypting Prefs - "},
        {"cut at a block", good.substr(0, good.size() - 16), "3 - ", "Problem Decrypting Prefs - "},
        {"empty", "", "3 - ", "Problem Decrypting Prefs - "},
        {"not JSON", sealed("nickname=lost"), "4 - ", "Problem Deserializing Prefs File - "},
        {"JSON null", sealed("null"), "4 - ", "Problem Deserializing Prefs File - "},
        {"JSON list", sealed("[1,2]"), "4 - ", "Problem Deserializing Prefs File - "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the static state and the folder are cleared. Otherwise the copy kept aside by one
        // case would push the next to the name ending in -2, and the cache would hold more than
        // one event.
        GameModel::ResetForTests();
        std::filesystem::remove_all(dir_);
        writeFile(GameModel::kPrefsV2File, c.bytes);
        engine::LogCapture log;

        GameModel::LoadPrefs();
        EXPECT_EQ(*GameModel::gamePrefs, named(""));
        EXPECT_TRUE(log.contains(c.logLine));
        ASSERT_EQ(GameModel::analyticsCache.size(), 1u);
        EXPECT_EQ(GameModel::analyticsCache[0].first, "corrupt_prefs");
        // With position 0, rfind can match only at the start, so this is a prefix test: the code
        // is fixed and the detail after it is free.
        EXPECT_EQ(GameModel::analyticsCache[0].second.rfind(c.condition, 0), 0u)
            << GameModel::analyticsCache[0].second;
        // Nothing of the damaged file is lost: it is kept whole beside the new defaults.
        EXPECT_EQ(readFile(std::string(GameModel::kPrefsV2File) + ".damaged"), c.bytes);
        EXPECT_EQ(stored(), named(""));
    }
    // A second damaged file does not replace the first one kept aside.
    writeFile(GameModel::kPrefsV2File, "garbage!");
    GameModel::LoadPrefs();
    // The loop ended with case 6, the JSON list, so its bytes are the ones still kept under the
    // first name.
    EXPECT_EQ(readFile(std::string(GameModel::kPrefsV2File) + ".damaged"), cases[6].bytes);
    EXPECT_EQ(readFile(std::string(GameModel::kPrefsV2File) + ".damaged-2"), "garbage!");
}

TEST_F(PrefsFilesTest, DamagedCurrentFileFallsBackToTheLegacyRecord) {
    writeFile(GameModel::kPrefsFile,
              sealed(legacyfixture::container(recordjson::toJsonText(named("older")))));
    // This decrypts but does not parse, so the load reports code 4, moves the file aside and goes
    // on to the legacy one.
    writeFile(GameModel::kPrefsV2File, sealed("{broken"));
    // With analytics ready the event is sent at once with the player id, instead of waiting in
    // analyticsCache as in the test above.
    GameModel::analyticsReady = true;
    GameModel::myProfileID = "P42";
    GameModel::LoadPrefs();
    EXPECT_EQ(GameModel::gamePrefs->nickname, "older");
    EXPECT_TRUE(fileExists(std::string(GameModel::kPrefsV2File) + ".damaged"));
    const auto events = analytics().eventsNamed("corrupt_prefs");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text("player_id"), "P42");
    EXPECT_EQ(events[0].text("condition").rfind("4 - ", 0), 0u);
    EXPECT_TRUE(GameModel::analyticsCache.empty());
}

TEST_F(PrefsFilesTest, StampedUnforcedSaveWritesAtMostOncePerSecondAndOnlyWhenChanged) {
    GameModel::LoadPrefs();
    const uint32_t t = GameModel::timestamp();
    GameModel::SavePrefs(true, false);
    EXPECT_EQ(stored().timestamp, 0u);  // nothing changed

    GameModel::gamePrefs->nickname = "first";
    // Writing to gamePrefs directly does not set this flag, and an unforced stamped save without
    // it writes nothing.
    GameModel::prefsChanged = true;
    // This is still the second in which LoadPrefs saved the defaults, yet the record is written:
    // that unstamped save did not use up the second.
    GameModel::SavePrefs(true, false);
    EXPECT_EQ(stored().nickname, "first");
    EXPECT_EQ(stored().timestamp, t);
    EXPECT_FALSE(GameModel::prefsChanged);

    GameModel::gamePrefs->nickname = "second";
    GameModel::prefsChanged = true;
    GameModel::SavePrefs(true, false);
    EXPECT_EQ(stored().nickname, "first");  // dropped within the same second

    GameModel::SavePrefs(false, false);  // an unstamped save always writes
    EXPECT_EQ(stored().nickname, "second");
    EXPECT_EQ(stored().timestamp, t);

    GameModel::gamePrefs->nickname = "third";
    GameModel::SavePrefs(true, true);  // forced, same second
    EXPECT_EQ(stored().nickname, "third");

    clock().advance(1);
    GameModel::gamePrefs->nickname = "fourth";
    GameModel::prefsChanged = true;
    GameModel::SavePrefs(true, false);
    EXPECT_EQ(stored().nickname, "fourth");
    EXPECT_EQ(stored().timestamp, t + 1);
}

TEST_F(PrefsFilesTest, FailedSaveKeepsThePreviousFileWholeAndStaysPending) {
    GameModel::LoadPrefs();
    GameModel::gamePrefs->nickname = "saved";
    GameModel::SavePrefs(true, true);
    const std::string before = readFile(GameModel::kPrefsV2File);

    // Returning false stops a save just before its rename, so the target file must stay byte for
    // byte what it was.
    engine::DataFolder::setBeforeRenameHook([](const std::string&) { return false; });
    engine::LogCapture log;
    GameModel::gamePrefs->nickname = "never written";
    GameModel::prefsChanged = true;
    // The forced save above was stamped in this second. Without the step the unforced one would be
    // dropped before it reached the hook, and no failure would be seen.
    clock().advance(1);
    GameModel::SavePrefs(true, false);
    EXPECT_EQ(readFile(GameModel::kPrefsV2File), before);
    EXPECT_TRUE(GameModel::prefsChanged);
    EXPECT_TRUE(log.containsError("SavePrefs - Issue saving - "));
    // Not ready: the write failure is neither sent nor queued.
    EXPECT_TRUE(analytics().events().empty());
    EXPECT_TRUE(GameModel::analyticsCache.empty());

    GameModel::analyticsReady = true;
    // Forced to get past the limit, and failing again; now that analytics is ready, one
    // fail_pswrite event is sent.
    GameModel::SavePrefs(true, true);
    EXPECT_EQ(analytics().eventsNamed("fail_pswrite").size(), 1u);

    engine::DataFolder::setBeforeRenameHook(nullptr);
    clock().advance(1);
    GameModel::SavePrefs(true, false);  // the pending change goes out with the next save
    EXPECT_EQ(stored().nickname, "never written");
}

TEST_F(PrefsFilesTest, RecordThatCannotBeWrittenAsJsonLeavesTheFile) {
    GameModel::LoadPrefs();
    const std::string before = readFile(GameModel::kPrefsV2File);
    GameModel::analyticsReady = true;
    // The byte 0xFF is not valid UTF-8, which the JSON library refuses to write. The file is
    // untouched because serializing comes first. The space after the escape is needed: a letter b
    // directly behind it would be read as another hex digit.
    GameModel::gamePrefs->nickname = "bad \xFF byte";
    engine::LogCapture log;
    GameModel::SavePrefs(true, true);
    EXPECT_EQ(readFile(GameModel::kPrefsV2File), before);
    EXPECT_TRUE(log.containsError("SavePrefs - Issue serializing - "));
    EXPECT_EQ(analytics().eventsNamed("fail_psserial").size(), 1u);
}

TEST_F(PrefsFilesTest, RawFilesForSupportMailAndDeletionOfAllLocalFiles) {
    // A missing file is reported as one zero byte, not as an empty string. The expected value is
    // built by count because a "\0" literal would convert to an empty string.
    EXPECT_EQ(GameModel::getPrefsFile(), std::string(1, '\0'));
    EXPECT_EQ(GameModel::getScoresFile(), std::string(1, '\0'));
    writeFile(GameModel::kPrefsFile, "legacy bytes");
    EXPECT_EQ(GameModel::getPrefsFile(), "legacy bytes");
    writeFile(GameModel::kPrefsV2File, "current bytes");
    // The current file takes precedence over the legacy one, and both come back as raw bytes
    // without decryption.
    EXPECT_EQ(GameModel::getPrefsFile(), "current bytes");

    // With the two record files written above, all five names now exist, so the checks after the
    // deletion cannot pass by mere absence.
    for (const char* name : {GameModel::kScoresFile, GameModel::kScoresV2File, GameModel::kWordFreqFile})
        writeFile(name, "x");
    GameModel::nextPlayboard = "{}";
    GameModel::DeleteLocalFiles();
    for (const char* name : {GameModel::kPrefsFile, GameModel::kPrefsV2File, GameModel::kScoresFile,
                             GameModel::kScoresV2File, GameModel::kWordFreqFile})
        EXPECT_FALSE(fileExists(name)) << name;
    EXPECT_EQ(GameModel::nextPlayboard, "");
}

TEST_F(PrefsFilesTest, WordUseFileSetsTheRangeAndLiftsRareWords) {
    // The range comes from the positive counts before rare words are lifted. With 1 and 5 it is
    // 1-5, and the rarest count 1 becomes 4, one below the top; with 3 and 4 the rarest is already
    // there and stays. Zero and negative counts leave the range at 1-1 and are not lifted. One bad
    // value discards the whole file, so "12" is not kept beside "five".
    struct Case {
        const char* file;  // nullptr: no file
        int32_t low, high;
        std::vector<std::pair<std::string, int32_t>> counts;
        bool error;
    } cases[] = {
        {R"({"12": 1, "40": 5})", 1, 5, {{"12", 4}, {"40", 5}}, false},
        {R"({"12": 3, "40": 4})", 3, 4, {{"12", 3}, {"40", 4}}, false},
        {R"({"7": 0, "8": -3})", 1, 1, {{"7", 0}, {"8", -3}}, false},
        {R"({})", 1, 1, {}, false},
        {nullptr, 1, 1, {}, false},
        {R"({"12": 1, "40": "five"})", 1, 1, {}, true},
        {"not json", 1, 1, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        engine::DataFolder::remove(GameModel::kWordFreqFile);
        if (c.file) writeFile(GameModel::kWordFreqFile, c.file);
        engine::LogCapture log;
        GameModel::loadWordFreq();
        EXPECT_EQ(GameModel::wfLow, c.low);
        EXPECT_EQ(GameModel::wfHigh, c.high);
        EXPECT_EQ(GameModel::wordFreq.size(), c.counts.size());
        for (const auto& [id, n] : c.counts) EXPECT_EQ(GameModel::wordFreq[id], n) << id;
        EXPECT_EQ(log.containsError("Problem Deserializing WordFreq - "), c.error);
        EXPECT_TRUE(
            log.contains("Word Frequency Range = " + std::to_string(c.low) + "-" + std::to_string(c.high)));
    }
    // The loads above count as having read the file, even the last one, which failed to parse, so
    // this save is allowed. On reading back, the range is 2-11 and the rarest count 2 rises to 10.
    GameModel::wordFreq = {{"5", 2}, {"900", 11}};
    GameModel::saveWordFreq();
    GameModel::wordFreq.clear();
    GameModel::loadWordFreq();
    EXPECT_EQ(GameModel::wordFreq, (gamemodel::CountsByText{{"5", 10}, {"900", 11}}));
}

TEST_F(PrefsFilesTest, WordUseCountsAreNotWrittenBeforeTheFileWasRead) {
    writeFile(GameModel::kWordFreqFile, R"({"1": 9})");
    GameModel::wordFreq = {{"2", 1}};
    engine::LogCapture log;
    // Counts gathered before the file was read are partial. Writing them would wipe out the stored
    // 9 for word 1, so the save is refused and logged as an error.
    GameModel::saveWordFreq();
    EXPECT_EQ(readFile(GameModel::kWordFreqFile), R"({"1": 9})");
    EXPECT_TRUE(log.containsError("WordFreq"));
}

}  // namespace
