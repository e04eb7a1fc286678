// The score copies' merge rules, the upload and its reply, the score file and the rating-day seeding.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "storage/RecordJson.h"
#include "support/GameTestFixture.h"
#include "support/LegacyFixture.h"

namespace {

// Tests how scores move between the copies in GameScores: local, cloud, diff, offline and temp.
// For an upload, offline is added into diff and cloud plus diff are sent; a good reply makes the
// sent counters the new cloud, while diff keeps what was played meanwhile and what the reply hands
// back. The tests go from the merge rules on plain objects, through uploads against a backend that
// records its calls, to the score file with its limit of one save a second. The last one covers
// the rating day that LoadScores puts into the player record.
Scores scores(int32_t tgp, int32_t twf = 0, int32_t gps = 0) {
    Scores s;
    s.tgp = tgp;
    s.twf = twf;
    s.gps = gps;
    return s;
}

TEST(ScoresRulesTest, IntegrationAddsCountersOrKeepsMaximaWhenMerging) {
    GameScores g;
    g.offline = scores(3, 30, 10);
    g.diff = scores(2, 20, 5);
    // Without merging, the counters simply add up: 2 + 3 in tgp, 20 + 30 in twf and 5 + 10 in gps.
    g.integrateOfflineIntoDiffs(false);
    EXPECT_EQ(g.diff.tgp, 5);
    EXPECT_EQ(g.diff.twf, 50);
    EXPECT_EQ(g.diff.gps, 15);

    // When merging, tgp decides for twf as well. With 25 against 40 temp keeps both its values,
    // with 60 against 40 diff supplies both, and with 40 against 40 twf stays 400 although diff
    // holds 999.
    struct Case {
        int32_t diffTgp, diffTwf, expectTgp, expectTwf;
    } merges[] = {{25, 250, 40, 400}, {60, 600, 60, 600}, {40, 999, 40, 400}};
    for (const auto& c : merges) {
        GameScores m;
        m.temp = scores(40, 400, 100);
        m.diff = scores(c.diffTgp, c.diffTwf, 7);
        m.diff.tmp = 3;
        m.temp.tmp = 5;
        m.integrateDiffsIntoTemp(true);
        EXPECT_EQ(m.temp.tgp, c.expectTgp) << c.diffTgp;
        EXPECT_EQ(m.temp.twf, c.expectTwf) << c.diffTgp;
        // tmp is compared for itself: temp's 5 beats diff's 3 even in the round where diff wins on
        // tgp with 60.
        EXPECT_EQ(m.temp.tmp, 5);
        EXPECT_EQ(m.temp.gps, 107);  // gold still adds up
    }
}

TEST(ScoresRulesTest, LeaderboardTotalsTakeNewestOrLargestAndIncrementsAdd) {
    // The timestamps decide on the TWF total when not merging: diff's 500 replaces 450 if diff is
    // newer or equally old, and an older diff (9 against 10) leaves 450. When merging, the age
    // does not matter and the larger total, 500, is taken.
    struct Case {
        uint32_t diffTime, tempTime;
        bool merge;
        int32_t twfTotal;
    } cases[] = {{20, 10, false, 500}, {10, 10, false, 500}, {9, 10, false, 450}, {9, 10, true, 500}};
    for (const auto& c : cases) {
        GameScores g;
        g.diff.timestamp = c.diffTime;
        g.temp.timestamp = c.tempTime;
        // MWF is an increment, so 3 + 7 gives 10, and T9001 is carried over although temp has no
        // such entry. X is dropped here, and its text in ldd as well.
        g.diff.ldb = {{"TWF", 500}, {"MWF", 7}, {"X", 1}, {"T9001", 4}};
        g.diff.ldd = {{"MWF", "extra"}, {"X", "skipped"}};
        g.diff.cat = {{"animals", 2}};
        g.temp.ldb = {{"TWF", 450}, {"MWF", 3}};
        g.temp.cat = {{"animals", 1}, {"food", 1}};
        g.integrateDiffsIntoTemp(c.merge);
        EXPECT_EQ(g.temp.ldb,
                  (std::map<std::string, int32_t>{{"TWF", c.twfTotal}, {"MWF", 10}, {"T9001", 4}}))
            << c.diffTime << " " << c.merge;
        EXPECT_EQ(g.temp.ldd, (std::map<std::string, std::string>{{"MWF", "extra"}}));
        EXPECT_EQ(g.temp.cat, (std::map<std::string, int32_t>{{"animals", 3}, {"food", 1}}));
    }
    // A merge keeps the larger total even when it is the destination's.
    GameScores g;
    g.diff.ldb = {{"TWF", 100}};
    g.temp.ldb = {{"TWF", 450}};
    g.integrateDiffsIntoTemp(true);
    EXPECT_EQ(g.temp.ldb.at("TWF"), 450);
}

TEST(ScoresRulesTest, CopiesMoveTheirFieldsOnlyAndChangesIgnoreExtraData) {
    GameScores g;
    g.cloud = scores(100, 900, 50);
    g.cloud.timestamp = 77;
    g.cloud.cat = {{"c", 1}};
    g.cloud.ldb = {{"MWF", 2}};
    // ack is true by default, so it has to be false here for the check on temp to show that
    // copying skips it.
    g.cloud.ack = false;
    g.local.gps = 12;
    g.local.timestamp = 5;
    g.copyCloudToLocal();
    EXPECT_EQ(g.local.tgp, 100);
    EXPECT_EQ(g.local.twf, 900);
    EXPECT_EQ(g.local.cat, g.cloud.cat);
    // copyCloudToLocal leaves gps and timestamp as they were, whereas copyCloudToTemp below takes
    // both from cloud.
    EXPECT_EQ(g.local.gps, 12);
    EXPECT_EQ(g.local.timestamp, 5u);
    g.copyCloudToTemp();
    EXPECT_EQ(g.temp.gps, 50);
    EXPECT_EQ(g.temp.timestamp, 77u);
    EXPECT_TRUE(g.temp.ack);  // never copied

    Scores s;
    s.ldd = {{"TWF", "x"}};
    s.timestamp = 9;
    EXPECT_FALSE(s.hasChanges());
    // An entry counts as a change by being there, even with the value 0, while ldd and timestamp
    // alone do not.
    s.cat = {{"c", 0}};
    EXPECT_TRUE(s.hasChanges());
    EXPECT_TRUE(scores(0, 0, 0).ack);
}

TEST(ScoresRulesTest, CountersSaturateInsteadOfOverflowing) {
    GameScores g;
    // One below the maximum plus 10 would overflow a signed integer, which is undefined behaviour
    // in C++, so the sum has to stop at INT32_MAX.
    g.diff.gps = INT32_MAX - 1;
    g.temp.gps = 10;
    g.integrateDiffsIntoTemp(false);
    EXPECT_EQ(g.temp.gps, INT32_MAX);
}

class ScoresUploadTest : public GameTest {
  protected:
    // Provides what an upload needs: both records, a signed-in player and internetState 1. Cloud
    // updates are noted as code/direction, so that a test can compare them as text.
    void SetUp() override {
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::authenticated = true;
        GameModel::internetState = 1;
        GameModel::GMGotCloudUpdate.subscribe([this](std::string code, int32_t dir) {
            cloudUpdates.push_back(code + "/" + std::to_string(dir));
        });
    }
    GameScores& s() { return *GameModel::gameScores; }
    // The index is checked by at(), so a test that expected one more upload fails with an
    // exception instead of reading past the list.
    nlohmann::json sentScores(size_t call = 0) {
        return nlohmann::json::parse(backend().calls().at(call).body)["scores"];
    }
    // Reads the file without LoadScores, which would replace the very scores in memory that the
    // tests compare it with.
    GameScores storedScores() {
        std::string why;
        auto g = recordjson::fromJsonText<GameScores>(opened(readFile(GameModel::kScoresV2File)), why);
        EXPECT_TRUE(g) << why;
        return g.value_or(GameScores{});
    }
    std::vector<std::string> cloudUpdates;
};

TEST_F(ScoresUploadTest, UploadSendsCloudPlusChangesAndCommitKeepsOnlyTheReturnedRemainder) {
    s().cloud = scores(100);
    s().local = scores(102);
    s().diff = scores(2, 0, 30);
    GameModel::gamePrefs->nickname = "uploader";
    GameModel::updateCloudGameScores(false);

    ASSERT_EQ(backend().calls().size(), 1u);
    EXPECT_EQ(backend().calls()[0].script, "UpdateUser");
    const auto body = nlohmann::json::parse(backend().calls()[0].body);
    EXPECT_EQ(body["prefs"]["nickname"], "uploader");
    EXPECT_EQ(body["scores"]["tgp"], 102);
    EXPECT_EQ(body["scores"]["gps"], 30);
    EXPECT_EQ(body["scores"]["timestamp"], GameModel::timestamp());
    EXPECT_TRUE(GameModel::inCloudUpdate);
    // ack turns false when the upload starts and true again with the commit. The file holds it
    // too, so an upload without an answer can still be recognised there.
    EXPECT_FALSE(s().cloud.ack);
    EXPECT_EQ(s().cloud.timestamp, GameModel::timestamp());
    EXPECT_FALSE(storedScores().cloud.ack);  // the upload's start is on disk

    // The reply arrives within the same second as the upload's own save.
    std::vector<std::string> replies;
    GameCore::GCStoredScoresSucess.subscribe([&](std::string r) { replies.push_back(r); });
    // After the commit, rgps is all the gold left in diff: the 30 that were sent are gone and 5
    // remain. cloud.gps stays 0, as the commit does not keep gold there.
    const std::string reply = R"({"data":{"response":{"rgps":5}}})";
    ASSERT_TRUE(backend().succeed(0, reply));
    EXPECT_EQ(s().cloud.tgp, 102);
    EXPECT_EQ(s().cloud.gps, 0);
    EXPECT_TRUE(s().cloud.ack);
    EXPECT_EQ(s().local.tgp, 102);
    Scores remainder;
    remainder.gps = 5;
    EXPECT_EQ(s().diff, remainder);
    EXPECT_FALSE(GameModel::inCloudUpdate);
    EXPECT_EQ(GameModel::lastAuthenticate, GameModel::timestamp());
    // A committed upload is announced with an empty code and the direction -99.
    EXPECT_EQ(cloudUpdates, std::vector<std::string>{"/-99"});
    EXPECT_EQ(replies, std::vector<std::string>{reply});
    // The commit has to be written in spite of the limit of one save a second. If it were held
    // back, the file would still show ack as false and the old changes in diff.
    EXPECT_EQ(storedScores(), s());
}

TEST_F(ScoresUploadTest, OfflineChangesMoveIntoTheSignedInChangesBeforeUpload) {
    s().cloud = scores(10);
    s().offline = scores(3);
    s().diff = scores(2);
    GameModel::updateCloudGameScores(false);
    // 2 + 3 end up in diff and offline is emptied, so its three games cannot be counted again. The
    // scores sent are cloud plus diff, 10 + 5 = 15; local is still 0 and plays no part.
    EXPECT_EQ(s().diff.tgp, 5);
    EXPECT_EQ(s().offline, Scores{});
    EXPECT_EQ(sentScores()["tgp"], 15);
}

TEST_F(ScoresUploadTest, LevelFinishedDuringTheUploadSurvivesItsCommit) {
    s().cloud = scores(100, 1000);
    s().local = scores(102, 1020);
    s().diff = scores(2, 20);
    s().diff.ldb = {{"TWF", 1020}, {"MWF", 20}};
    GameModel::updateCloudGameScores(false);

    // While the upload is in flight the player finishes a level of 6 words.
    clock().advance(3);
    // A finished level goes into both local and diff. diff thus grows to 3 games and 26 in twf
    // while the upload on its way carries 2 and 20, so the commit may take off only what was sent.
    s().local.tgp += 1;
    s().local.twf += 6;
    s().diff.tgp += 1;
    s().diff.twf += 6;
    s().diff.ldb["TWF"] = 1026;
    s().diff.ldb["MWF"] += 6;
    s().diff.cat["animals"] = 1;
    // Three seconds later than the upload, which makes the TWF total of 1026 newer than the one
    // that was sent.
    s().diff.timestamp = GameModel::timestamp();
    GameModel::updateCloudGameScores(false);  // busy: only saves
    EXPECT_EQ(backend().calls().size(), 1u);

    // The commit leaves 3 - 2 = 1 game and 26 - 20 = 6 in twf. For MWF, 26 - 20 = 6 remain and the
    // returned 4 are added, giving 10. The returned TWF of 900 loses to 1026, since totals are
    // replaced and not added.
    ASSERT_TRUE(backend().succeed(0, R"({"data":{"response":{"fldb":{"MWF":4,"TWF":900}}}})"));
    EXPECT_EQ(s().cloud.tgp, 102);
    EXPECT_EQ(s().local.tgp, 103);
    EXPECT_EQ(s().local.twf, 1026);
    EXPECT_EQ(s().diff.tgp, 1);
    EXPECT_EQ(s().diff.twf, 6);
    EXPECT_EQ(s().diff.cat, (std::map<std::string, int32_t>{{"animals", 1}}));
    // The newer total stays; the returned increment adds to the new one.
    EXPECT_EQ(s().diff.ldb, (std::map<std::string, int32_t>{{"TWF", 1026}, {"MWF", 10}}));

    clock().advance(1);
    GameModel::updateCloudGameScores(false);
    ASSERT_EQ(backend().calls().size(), 2u);
    // cloud's 102 plus the 1 left in diff give 103, and 1020 + 6 give 1026, so over the two
    // uploads nothing is lost or counted twice.
    EXPECT_EQ(sentScores(1)["tgp"], 103);
    EXPECT_EQ(sentScores(1)["twf"], 1026);
    EXPECT_EQ(storedScores().diff.tgp, 1);
}

TEST_F(ScoresUploadTest, RefusedUploadCommitsNothingAndResendsEverything) {
    s().cloud = scores(10);
    s().diff = scores(2);
    s().offline = scores(1);
    GameModel::updateCloudGameScores(false);
    // setf with the value 1 is a refusal. The rest of such a reply is ignored, so the 500 in rgps
    // does not reach diff.
    ASSERT_TRUE(backend().succeed(0, R"({"data":{"response":{"setf":1,"rgps":500}}})"));
    EXPECT_EQ(s().cloud.tgp, 10);
    EXPECT_FALSE(s().cloud.ack);
    // The offline game was moved before the request went out and stays in diff, 2 + 1 = 3. The
    // next upload therefore sends 10 + 3 = 13.
    EXPECT_EQ(s().diff, scores(3));
    EXPECT_FALSE(GameModel::inCloudUpdate);
    EXPECT_EQ(cloudUpdates.size(), 1u);
    GameModel::updateCloudGameScores(false);
    EXPECT_EQ(sentScores(1)["tgp"], 13);
}

TEST_F(ScoresUploadTest, MalformedRepliesStillEndTheUpload) {
    // The first four replies hold no response object, so nothing is committed: cloud stays at 10
    // and diff keeps its 30. The last one has the object, so it commits, 10 + 2 = 12, and only its
    // ill-typed members are skipped: the text "5" returns no gold, and of the two lists just MWF
    // with 3 and DWF with "d" remain.
    struct Case {
        const char* reply;
        bool commits;
        int32_t diffGps;
    } cases[] = {
        {"not json", false, 30},
        {"{}", false, 30},
        {R"({"data":{}})", false, 30},
        {R"({"data":{"response":[1]}})", false, 30},
        {R"({"data":{"response":{"rgps":"5","fldb":{"TWF":"x","MWF":3,"BIG":1e3},"fldd":{"MWF":1,"DWF":"d"}}}})",
         true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        s() = GameScores{};
        s().cloud = scores(10);
        s().diff = scores(2, 0, 30);
        cloudUpdates.clear();
        GameModel::updateCloudGameScores(false);
        // If the upload had not started, finding inCloudUpdate false further down would prove
        // nothing.
        ASSERT_TRUE(GameModel::inCloudUpdate);
        engine::LogCapture log;
        // The reply goes straight to the handler, past the backend, so the handler itself must
        // cope with text that is not JSON and still clear inCloudUpdate; left set, it would block
        // later uploads.
        GameModel::DigestUpdateScoreResponse(c.reply);
        EXPECT_FALSE(GameModel::inCloudUpdate);
        EXPECT_EQ(cloudUpdates.size(), 1u);
        EXPECT_EQ(s().cloud.tgp, c.commits ? 12 : 10);
        EXPECT_EQ(s().diff.gps, c.diffGps);
        if (c.commits) {
            EXPECT_EQ(s().diff.ldb, (std::map<std::string, int32_t>{{"MWF", 3}}));
            EXPECT_EQ(s().diff.ldd, (std::map<std::string, std::string>{{"DWF", "d"}}));
        } else {
            EXPECT_TRUE(log.containsError("nothing committed"));
        }
    }
}

TEST_F(ScoresUploadTest, FailedUploadKeepsChangesAndSignsOutOnExpiredSession) {
    s().diff = scores(2);
    std::vector<std::string> failures;
    GameCore::GCStoredScoresFail.subscribe([&](std::string e) { failures.push_back(e); });
    // The reasons 40303 and 40306 sign the player out; 40302 and 40307 leave the session as it is.
    // The changes stay in diff either way.
    struct Case {
        int reason;
        bool signedOut;
    } cases[] = {{40303, true}, {40306, true}, {40302, false}, {40307, false}};
    for (const auto& c : cases) {
        // An earlier round may have signed the player out, and then no upload would start.
        GameModel::authenticated = true;
        GameModel::updateCloudGameScores(false);
        engine::LogCapture log;
        // Answered calls stay in the list, so the one in flight is the last.
        ASSERT_TRUE(backend().fail(backend().calls().size() - 1, {500, c.reason, "session expired"}));
        EXPECT_FALSE(GameModel::inCloudUpdate);
        EXPECT_EQ(GameModel::authenticated, !c.signedOut) << c.reason;
        EXPECT_TRUE(log.contains("Failed | 500  " + std::to_string(c.reason) + "  session expired"));
        EXPECT_EQ(s().diff.tgp, 2);
        EXPECT_FALSE(s().cloud.ack);
    }
    EXPECT_EQ(failures.size(), 4u);
    // Unlike a refusal, a failed request raises GCStoredScoresFail, once a round here, and no
    // cloud update.
    EXPECT_TRUE(cloudUpdates.empty());
}

TEST_F(ScoresUploadTest, NoUploadWhileBusySignedOutOfflineOrUnchanged) {
    // Being busy, signed out or without internetState 1 stops the upload even when it is forced,
    // but the scores are still saved. With nothing changed, an unforced call neither uploads nor
    // saves, while a forced one does both.
    struct Case {
        bool busy, signedIn;
        int internet;
        bool changes, force;
        bool uploads, saves;
    } cases[] = {
        {true, true, 1, true, true, false, true},     {false, false, 1, true, true, false, true},
        {false, true, 0, true, true, false, true},    {false, true, -1, true, false, false, true},
        {false, true, 1, false, false, false, false}, {false, true, 1, false, true, true, true},
    };
    for (const auto& c : cases) {
        engine::DataFolder::remove(GameModel::kScoresV2File);
        backend().clear();
        // With no file and a save time of 0, the once-a-second limit cannot hide a save, so the
        // file's presence afterwards tells whether this round wrote it.
        GameModel::lastScoresSaveTime = 0;
        GameModel::inCloudUpdate = c.busy;
        GameModel::authenticated = c.signedIn;
        GameModel::internetState = c.internet;
        s() = GameScores{};
        if (c.changes) s().offline.tgp = 1;
        GameModel::updateCloudGameScores(c.force);
        EXPECT_EQ(backend().calls().size(), c.uploads ? 1u : 0u);
        EXPECT_EQ(fileExists(GameModel::kScoresV2File), c.saves);
        // Where no upload starts, the changes must stay in offline and not already be moved into
        // diff.
        if (!c.uploads && c.changes) {
            EXPECT_EQ(s().offline.tgp, 1);
        }
    }
}

class ScoreFileTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // LoadScores also reads the player record and may set its lrr, so that record has to exist
        // before the scores are loaded.
        GameModel::gamePrefs = std::make_shared<Prefs>();
    }
};

TEST_F(ScoreFileTest, SavesAtMostOncePerSecondAndRoundTrips) {
    GameModel::LoadScores();
    EXPECT_FALSE(fileExists(GameModel::kScoresV2File));  // defaults wait for the first save
    GameModel::gameScores->local = scores(5, 50, 7);
    GameModel::gameScores->local.cat = {{"x", 1}};
    GameModel::gameScores->diff.ldd = {{"TWF", "extra"}};
    GameModel::SaveScores();
    const GameScores first = *GameModel::gameScores;
    GameModel::gameScores->local.tgp = 6;
    // This falls in the same second as the save before, so the file keeps 5. The load then puts 5
    // back into memory, which is why 6 is set once more after the clock has moved.
    GameModel::SaveScores();
    GameModel::LoadScores();
    EXPECT_EQ(*GameModel::gameScores, first);
    const auto keys = nlohmann::ordered_json::parse(opened(readFile(GameModel::kScoresV2File)));
    std::vector<std::string> names;
    for (auto it = keys.begin(); it != keys.end(); ++it) names.push_back(it.key());
    // rkind is not a field of the scores themselves; the save adds it behind them to tell the
    // record kinds apart.
    EXPECT_EQ(names, (std::vector<std::string>{"local", "cloud", "diff", "offline", "temp", "lbc", "rkind"}));
    std::vector<std::string> scoreKeys;
    for (auto it = keys["local"].begin(); it != keys["local"].end(); ++it) scoreKeys.push_back(it.key());
    EXPECT_EQ(scoreKeys, (std::vector<std::string>{"timestamp", "tgp", "twf", "tmp", "gps", "gpc", "mts",
                                                   "mtc", "cat", "ldb", "ldd", "ack"}));
    clock().advance(1);
    GameModel::gameScores->local.tgp = 6;
    GameModel::SaveScores();
    GameModel::LoadScores();
    EXPECT_EQ(GameModel::gameScores->local.tgp, 6);
}

TEST_F(ScoreFileTest, LegacyScoreFileIsReadAndDeletedByTheNextSave) {
    GameScores old;
    old.local = scores(42);
    writeFile(GameModel::kScoresFile, sealed(legacyfixture::container(recordjson::toJsonText(old))));
    GameModel::LoadScores();
    EXPECT_EQ(GameModel::gameScores->local.tgp, 42);
    EXPECT_TRUE(fileExists(GameModel::kScoresFile));
    // Loading the legacy file wrote nothing, so this is the first save of the second and is not
    // held back.
    GameModel::SaveScores();
    EXPECT_FALSE(fileExists(GameModel::kScoresFile));
    GameModel::LoadScores();
    EXPECT_EQ(GameModel::gameScores->local.tgp, 42);
}

TEST_F(ScoreFileTest, DamagedScoreFilesAreKeptAsideAndReported) {
    writeFile(GameModel::kScoresV2File, sealed("{\"local\": oops"));
    GameModel::LoadScores();
    EXPECT_EQ(*GameModel::gameScores, GameScores{});
    ASSERT_EQ(GameModel::analyticsCache.size(), 1u);
    EXPECT_EQ(GameModel::analyticsCache[0].first, "corrupt_scores");
    EXPECT_EQ(GameModel::analyticsCache[0].second.rfind("4 - ", 0), 0u);
    EXPECT_TRUE(fileExists(std::string(GameModel::kScoresV2File) + ".damaged"));
    // A new current file is written, but the damaged copy beside it must survive the save.
    GameModel::SaveScores();
    EXPECT_TRUE(fileExists(std::string(GameModel::kScoresV2File) + ".damaged"));

    // A damaged legacy file: reported only to a ready service, and without a code.
    std::filesystem::remove_all(dir_);
    GameModel::analyticsCache.clear();
    // Decrypts, but is not in the legacy container form, so it fails one step later than a wrongly
    // sealed file.
    writeFile(GameModel::kScoresFile, sealed("not a container"));
    engine::LogCapture log;
    GameModel::LoadScores();
    EXPECT_TRUE(log.contains("Problem loading scores "));
    EXPECT_TRUE(GameModel::analyticsCache.empty());
    EXPECT_TRUE(fileExists(std::string(GameModel::kScoresFile) + ".damaged"));
    GameModel::analyticsReady = true;
    writeFile(GameModel::kScoresFile, "");
    GameModel::LoadScores();  // an empty legacy file holds nothing to report
    EXPECT_TRUE(analytics().events().empty());
    // Sixteen bytes that were never sealed. Unlike the empty file this counts as damage, and with
    // analytics ready the event is sent.
    writeFile(GameModel::kScoresFile, "0123456789abcdef");
    GameModel::LoadScores();
    ASSERT_EQ(analytics().eventsNamed("corrupt_scores").size(), 1u);
    // Conditions for the current file begin with a code such as "4 - "; finding no separator shows
    // that the legacy one has none.
    EXPECT_EQ(analytics().eventsNamed("corrupt_scores")[0].text("condition").find(" - "), std::string::npos);
}

TEST_F(ScoreFileTest, RatingRequestDaySeededFromGamesPlayed) {
    // The expected days fit one day back from 1500 for each 50 games: 120 games give 2 days and
    // 1498, 4300 give 86 and 1414. At 4400 it is 88 days, and the result may lie up to 3 days
    // later, 1412 to 1415. The distance stops at 90, so 9000 games give 1410 to 1413. Without bit
    // 7 in obFlag, or with a day already set, lrr is left alone.
    struct Case {
        int32_t tgp;
        int32_t lrr, obFlag;
        int32_t lowest, highest;
    } cases[] = {
        {120, 0, 1 << 7, 1498, 1498},
        {4400, 0, 1 << 7, 1412, 1415},
        {9000, 0, 1 << 7, 1410, 1413},
        {4300, 0, 1 << 7, 1414, 1414},
        {120, 0, 0, 0, 0},
        {120, 77, 1 << 7, 77, 77},
    };
    for (const auto& c : cases) {
        GameScores g;
        g.local.tgp = c.tgp;
        writeFile(GameModel::kScoresV2File, sealed(recordjson::toJsonText(g)));
        GameModel::gamePrefs->lrr = c.lrr;
        GameModel::gamePrefs->obFlag = c.obFlag;
        GameModel::gamePrefs->utcDay = 1500;
        GameModel::prefsChanged = false;
        for (int draw = 0; draw < 20; ++draw) {
            // Put back before each draw, because a day already set is kept and later draws would
            // test nothing. Twenty draws give a result that varies the chance to leave its range.
            GameModel::gamePrefs->lrr = c.lrr;
            GameModel::LoadScores();
            EXPECT_GE(GameModel::gamePrefs->lrr, c.lowest) << c.tgp;
            EXPECT_LE(GameModel::gamePrefs->lrr, c.highest) << c.tgp;
        }
        // Seeding must mark the player record as changed, or an unforced stamped save would not
        // write the new day; rounds that leave lrr alone must not mark it.
        EXPECT_EQ(GameModel::prefsChanged, c.lrr == 0 && c.obFlag != 0) << c.tgp;
    }
}

}  // namespace
