// The play bot's gallery visit without a window: the gallery opens by its button and scrolls, and the
// path chosen in the paths pane is in the saved record when the pane is left, so the next launch
// finds it, also when nothing else in the record changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sdl/ProgramRun.h"
#include "storage/Prefs.h"
#include "storage/Scores.h"
#include "support/GameTestFixture.h"

namespace {

using testing_support::ProgramRun;
using testing_support::run;

class GalleryVisitTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        data_ = dir_ / "data";
        std::filesystem::create_directories(data_);
    }
    void put(const char* name, const std::string& plain) {
        std::ofstream(data_.string() + name, std::ios::binary) << sealed(plain);
    }
    Prefs saved() { return prefsIn(data_); }
    ProgramRun visit() {
        return run("'" + std::string(VANTORIL_BINARY) + "' --headless --visit gallery --data '" +
                   data_.string() + "'");
    }
    std::filesystem::path data_;
};

// A player past the first game's tutorial with `finished` main pictures done.
Prefs playerWith(int32_t finished) {
    Prefs p;
    p.pbrd.clear();
    p.pDone = true;
    for (int32_t step : {GameModel::OB_FIRST_GAME, GameModel::OB_BULB_HINT, GameModel::OB_ZAP_HINT,
                         GameModel::OB_GLASS_HINT, GameModel::OB_SWITCH_CLUE})
        p.obFlag |= 1 << step;
    p.mImg = p.mMax = finished + 1;
    return p;
}

TEST_F(GalleryVisitTest, ThePathChoiceAloneIsSavedWhenThePaneIsLeft) {
    Prefs p = playerWith(7);
    // The side is at its top already: the bot changes nothing but the path.
    p.mpSze = 9;
    GameScores s;
    s.local.tgp = 6;
    put(GameModel::kPrefsV2File, recordjson::toJsonText(p));
    put(GameModel::kScoresV2File, recordjson::toJsonText(s));
    const ProgramRun first = visit();
    ASSERT_EQ(first.code, 0) << first.output;
    EXPECT_NE(first.output.find("Gallery open"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("Gallery zoomed on 0001"), std::string::npos) << first.output;
    EXPECT_EQ(first.output.find("with the replay item"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("Mosaic path 2 chosen, side 9"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("Gallery visit done"), std::string::npos) << first.output;
    EXPECT_EQ(saved().nMP, 2);
    // The returning player's pane shows the path chosen.
    const ProgramRun second = visit();
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_NE(second.output.find("Mosaic path 2 chosen, side 9"), std::string::npos) << second.output;
    EXPECT_EQ(saved().nMP, 2);
}

TEST_F(GalleryVisitTest, WithTheReplayOnShowTheGalleryOpensOnTheReplayPicture) {
    Prefs p = playerWith(11);
    p.rpImg = 7;
    p.rpSze = 6;
    p.rpBrd = std::string(72, '0');
    p.rpPce = GameModel::jigsawCutPuzzle(6);
    p.rpLck = std::string(36, '0');
    p.mShow = 1;
    p.nItems[5] = 1;
    GameScores s;
    s.local.tgp = 40;
    put(GameModel::kPrefsV2File, recordjson::toJsonText(p));
    put(GameModel::kScoresV2File, recordjson::toJsonText(s));
    const ProgramRun r = visit();
    ASSERT_EQ(r.code, 0) << r.output;
    // The replay picture is zoomed before the bot touches anything.
    EXPECT_NE(r.output.find("Gallery opened zoomed on 0007"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Gallery zoomed on 0007 with the replay item"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Replace dialog answered yes"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Replay bought: picture 7 at 4 x 4, on show"), std::string::npos) << r.output;
    const Prefs after = saved();
    EXPECT_EQ(after.rpImg, 7);
    EXPECT_EQ(after.rpSze, 4);
    EXPECT_EQ(after.rpBrd, std::string(32, '0'));
    EXPECT_EQ(after.nItems[5], 0);
}

}  // namespace
