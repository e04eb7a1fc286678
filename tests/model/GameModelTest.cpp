// The game model's defaults, game clock, day numbers and shared queries.
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/SystemInfo.h"
#include "support/GameTestFixture.h"

namespace {

constexpr double kEpoch = 1609459200.0;  // 2021-01-01 00:00:00 UTC

class GameModelTest : public GameTest {};

// The clock is the time since kEpoch cut to whole seconds and held in an unsigned 32-bit value, so
// one second too early gives 2^32 - 1 = 4294967295. kNow lies 126230400 / 86400 = 1461 days after
// kEpoch, which is 2025-01-01 00:00 UTC.
TEST_F(GameModelTest, GameClockCountsSecondsSince2021AndWrapsForEarlierClocks) {
    struct Case {
        double utc;
        uint32_t expected;
    } cases[] = {
        {kEpoch, 0},
        {kEpoch + 0.9, 0},
        {kEpoch + 1.0, 1},
        {kEpoch - 0.5, 0},  // truncated toward zero
        {kEpoch - 1.0, 4294967295u},
        {kNow, 126230400u},
        // A device clock left in mid-2020 reads as a second near 2^32.
        {kEpoch - 18662400.0, 4294967296ull - 18662400u},
    };
    for (const auto& c : cases) {
        clock().set(c.utc);
        EXPECT_EQ(GameModel::timestamp(), c.expected) << "at " << c.utc;
    }
}

// The offset is added before local days are counted, while the UTC day ignores it. At kEpoch + 30
// hours with offset -18000 the local count stands at 90000 seconds, day 1, and the UTC day has
// just become 1. UTC day 0 thus runs for 30 hours from kEpoch, instead of the count starting at
// -1.
TEST_F(GameModelTest, LocalDaysRollAtLocalMidnightAndUtcDaysAt0600Utc) {
    struct Case {
        double utc;
        int64_t offset;
        int32_t localDay, utcDay;
    } cases[] = {
        {kEpoch, 0, 0, 0},
        {kEpoch + 86400 - 1, 0, 0, 0},
        {kEpoch + 86400, 0, 1, 0},
        {kEpoch + 86400 + 6 * 3600 - 1, 0, 1, 0},
        {kEpoch + 86400 + 6 * 3600, 0, 1, 1},
        // Two hours east of UTC: the local day turns at 22:00 UTC.
        {kEpoch + 22 * 3600 - 1, 7200, 0, 0},
        {kEpoch + 22 * 3600, 7200, 1, 0},
        // Five hours west: at 05:00 UTC on Jan 2 the local day turns, an hour before the UTC day.
        {kEpoch + 86400 + 5 * 3600 - 1, -18000, 0, 0},
        {kEpoch + 86400 + 5 * 3600, -18000, 1, 0},
        {kEpoch + 86400 + 6 * 3600, -18000, 1, 1},
        {kEpoch + 100 * 86400.0 + 12 * 3600, 3600, 100, 100},
    };
    for (const auto& c : cases) {
        clock().set(c.utc);
        clock().setOffset(c.offset);
        EXPECT_EQ(GameModel::localDayNumber(), c.localDay) << "at " << c.utc << " offset " << c.offset;
        EXPECT_EQ(GameModel::utcDayNumber(), c.utcDay) << "at " << c.utc << " offset " << c.offset;
    }
    // The game clock itself does not move with the time zone.
    clock().set(kEpoch + 10);
    // Ten hours west it is still the day before kEpoch. If the offset leaked into the clock, 10 -
    // 36000 would wrap to a value near 2^32.
    clock().setOffset(-36000);
    EXPECT_EQ(GameModel::timestamp(), 10u);
}

TEST_F(GameModelTest, CurrentSkinPrefersExceptionThenTryOutThenChosenSkin) {
    GameModel::gamePrefs = std::make_shared<Prefs>();
    GameModel::gamePrefs->cSkin = 5;
    EXPECT_EQ(GameModel::currentSkin(), 5);
    // The weaker settings are left in place at each step, so the results show one overriding the
    // other: under the exception the skin is 0 although 5 and 17 are still set.
    GameModel::trySkin = 17;
    EXPECT_EQ(GameModel::currentSkin(), 17);
    GameModel::skinException = true;
    EXPECT_EQ(GameModel::currentSkin(), 0);
}

TEST_F(GameModelTest, DayWithoutAdsLastsThroughItsFinalSecondThenSavesItsEnd) {
    GameModel::gamePrefs = std::make_shared<Prefs>();
    GameModel::gamePrefs->gul = true;
    // The end is set to the current second and still counts as unlocked, so the comparison
    // includes gke itself.
    GameModel::gamePrefs->gke = GameModel::timestamp();
    EXPECT_EQ(GameModel::gameUnlockLevel(), 2);
    EXPECT_FALSE(fileExists(GameModel::kPrefsV2File));

    // One second later the query does more than answer: it zeroes gke and saves the record.
    // Without the save, the next load would bring the old end back. With gul still set the level
    // falls to 1 and not to 0.
    clock().advance(1);
    EXPECT_EQ(GameModel::gameUnlockLevel(), 1);
    EXPECT_EQ(GameModel::gamePrefs->gke, 0u);
    ASSERT_TRUE(fileExists(GameModel::kPrefsV2File));
    EXPECT_NE(opened(readFile(GameModel::kPrefsV2File)).find("\"gke\":0"), std::string::npos);

    GameModel::gamePrefs->gul = false;
    EXPECT_EQ(GameModel::gameUnlockLevel(), 0);
}

TEST_F(GameModelTest, DeviceClassComesFromModelNameAndScreenShape) {
    // The shape is the long side over the short one, whichever way the screen is turned: 2340 by
    // 1080 gives 2.17 and type 0, 1080 by 1920 gives 1.78 and type 1. The model name picks ids 0,
    // 1 and 2; the other models get 3 with type 0 and 4 with type 1. A 0 by 0 screen has no ratio
    // and ends as type 1.
    struct Case {
        const char* model;
        int w, h;
        int type, id;
    } cases[] = {
        {"iPhone14,2", 1170, 2532, 0, 0}, {"iPad8,1", 1668, 2388, 1, 1},      {"Pixel 7", 1080, 1920, 1, 4},
        {"Pixel 7", 2340, 1080, 0, 3},    {"MacBookPro18", 3024, 1964, 1, 2}, {"Mac Phone", 2400, 1000, 0, 2},
        {"unknown", 0, 0, 1, 4},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        GameModel::determineDeviceType(c.model, c.w, c.h);
        EXPECT_EQ(GameModel::deviceType, c.type) << c.model << " " << c.w << "x" << c.h;
        EXPECT_EQ(GameModel::deviceID, c.id) << c.model << " " << c.w << "x" << c.h;
        EXPECT_TRUE(
            log.contains("DeviceType = " + std::to_string(c.type) + " DeviceID = " + std::to_string(c.id)));
    }
}

// The game asks with no arguments, when it loads the player record: the platform supplies the model
// name and the screen (the window's size in pixels, or the headless screen's).
TEST_F(GameModelTest, LoadingThePlayerRecordTakesTheDeviceClassFromThePlatformsScreen) {
    struct Case {
        const char* model;
        int w, h;
        int type, id;
    } cases[] = {
        {"Linux", 415, 900, 0, 3},     // the phone window
        {"Linux", 750, 1000, 1, 4},    // the --tablet window
        {"", 1080, 1920, 1, 4},        // the headless screen
        {"Mac OS X", 415, 900, 0, 2},  // the phone window on a Mac
    };
    for (const auto& c : cases) {
        engine::SystemInfo::setDeviceModel(c.model);
        engine::Screen::set(c.w, c.h, 96);
        // -1 is none of the expected types, so a load that skipped the device check could not pass
        // on the value left by the case before.
        GameModel::deviceType = -1;
        engine::LogCapture log;
        GameModel::LoadPrefs();
        EXPECT_EQ(GameModel::deviceType, c.type) << c.model << " " << c.w << "x" << c.h;
        EXPECT_EQ(GameModel::deviceID, c.id) << c.model << " " << c.w << "x" << c.h;
        EXPECT_TRUE(log.contains("DeviceType = " + std::to_string(c.type)));
    }
    engine::SystemInfo::setDeviceModel("");
    engine::Screen::reset();
}

TEST_F(GameModelTest, GraphicsClassFromWhatThePlatformReports) {
    // A value of -1 means not known, while shader level 0 is a known, low one and gives 2. Level
    // 50 is still low and 51 is not; 512 MB is little and 1024 MB is not.
    struct Case {
        int memoryMB, shaderLevel, poorGPU;
    };
    // Little memory gives 1, a low shader level 2 (and wins); what is not known does not count.
    for (const Case c : {Case{4096, 60, 0}, Case{512, 60, 1}, Case{4096, 50, 2}, Case{512, 45, 2},
                         Case{-1, -1, 0}, Case{-1, 0, 2}, Case{1024, 51, 0}}) {
        GameModel::poorGPU = 0;
        engine::SystemInfo::setGraphics(c.memoryMB, c.shaderLevel);
        GameModel::determineGraphicsClass();
        EXPECT_EQ(GameModel::poorGPU, c.poorGPU) << c.memoryMB << " MB, level " << c.shaderLevel;
    }
    engine::SystemInfo::reset();
}

TEST_F(GameModelTest, TutorialStepFlagsReadBitStepModulo32) {
    EXPECT_FALSE(GameModel::obFlagIsSet(GameModel::OB_RATING_REQUEST));  // no record yet
    GameModel::gamePrefs = std::make_shared<Prefs>();
    // OB_RATING_REQUEST is 7, and step 39 reads the same bit because 39 - 32 = 7. Bit 31 is the
    // sign bit of an int, so the check for it must not depend on the masked value being positive.
    GameModel::gamePrefs->obFlag = (1 << GameModel::OB_RATING_REQUEST) | (1 << 31);
    EXPECT_TRUE(GameModel::obFlagIsSet(7));
    EXPECT_TRUE(GameModel::obFlagIsSet(39));
    EXPECT_TRUE(GameModel::obFlagIsSet(31));
    EXPECT_FALSE(GameModel::obFlagIsSet(6));
    EXPECT_FALSE(GameModel::obFlagIsSet(GameModel::OB_NIL));
}

TEST_F(GameModelTest, ResetForTestsRestoresEveryDefaultAndDropsSubscribers) {
    GameModel::myGold = 500;
    GameModel::itemInvInit[0] = 9;
    GameModel::nextOBState = GameModel::OB_STORE;
    GameModel::analyticsCache.emplace_back("corrupt_prefs", "3 - x");
    GameModel::analyticsReady = true;
    GameModel::gamePrefs = std::make_shared<Prefs>();
    int calls = 0;
    // The handler holds a reference to the local calls, so a subscription that survived this test
    // would write to a variable that is gone.
    GameModel::GMGotCloudUpdate.subscribe([&](std::string, int32_t) { ++calls; });

    GameModel::ResetForTests();
    EXPECT_EQ(GameModel::myGold, 0);
    EXPECT_EQ(GameModel::itemInvInit, (gamemodel::ItemStock{1, 1, 1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(GameModel::nextOBState, GameModel::OB_NIL);
    EXPECT_EQ(GameModel::internetState, -1);
    EXPECT_EQ(GameModel::leaderboardMyID, -1);
    EXPECT_EQ(GameModel::prefsVersion, 3);
    EXPECT_EQ(GameModel::wordPacks[13], 39);
    EXPECT_EQ(GameModel::mpShortName[14], "Asia");
    EXPECT_TRUE(GameModel::canShowAds);
    EXPECT_TRUE(GameModel::analyticsCache.empty());
    EXPECT_FALSE(GameModel::analyticsReady);
    EXPECT_EQ(GameModel::gamePrefs, nullptr);
    EXPECT_FALSE(GameModel::requiredWordPacks.has_value());
    EXPECT_EQ(GameModel::prefsV2FilePath, (dir_ / "prefsV2.dat").string());
    GameModel::GMGotCloudUpdate.raise("", -99);
    EXPECT_EQ(calls, 0);
}

}  // namespace
