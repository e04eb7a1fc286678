// The report-a-clue dialog: reason boxes, one report per showing, the remembered clue and its event.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Widgets.h"
#include "puzzle/ReportClueController.h"
#include "support/GameTestFixture.h"
#include "ui/UIController.h"

namespace {

// Only records the command names and runs none of them, so a "back" from the dialog can be counted
// without a real screen to close.
class RecordingUI : public UIController {
  public:
    std::vector<std::string> commands;
    void hitButtonForced(const std::string& name) override { commands.push_back(name); }
};

// The dialog as a scene would hold it: four reason boxes and a Submit button under the pane.
class ReportClueTest : public GameTest {
  protected:
    void SetUp() override {
        // The base fixture goes first, so the game state set below is not overwritten by it.
        // analyticsReady is shared by all tests and one of them turns it off, hence it is set
        // again for each.
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::analyticsReady = true;
        for (int i = 0; i < 4; ++i)
            boxes_[i] = pane_.createChild("Check" + std::to_string(i + 1))->addComponent<engine::Image>();
        submit_ = pane_.createChild("Submit")->addComponent<engine::Button>();
        rc_ = pane_.addComponent<ReportClueController>();
        // Submitting and cancelling both send their "back" through this pointer.
        rc_->uiController = &ui_;
        rc_->check1 = boxes_[0];
        rc_->check2 = boxes_[1];
        rc_->check3 = boxes_[2];
        rc_->check4 = boxes_[3];
        rc_->submitButton = submit_;
    }
    std::vector<std::string> sprites() const {
        std::vector<std::string> out;
        for (auto* b : boxes_) out.push_back(b->sprite);
        return out;
    }
    // Opens the dialog afresh for a clue, as the "reportclue" command does.
    void show(int32_t clue) {
        // The clue is set before the dialog is enabled. Calling this twice in one test stands for
        // two showings, since onEnable is what clears the choice and lets a report be sent again.
        rc_->setClueID(clue);
        rc_->onEnable();
    }

    engine::GameObject pane_{"ReportCluePane"};
    engine::Image* boxes_[4] = {};
    engine::Button* submit_ = nullptr;
    ReportClueController* rc_ = nullptr;
    RecordingUI ui_;
};

TEST_F(ReportClueTest, AShowingStartsEmptyAndAReasonTicksOneBoxAndAllowsSubmit) {
    show(7);
    EXPECT_EQ(rc_->rating, 0);
    EXPECT_FALSE(submit_->interactable);
    EXPECT_EQ(sprites(), (std::vector<std::string>(4, "CheckB")));
    rc_->setRating(3);
    // Reasons count from 1 and match the box order, so reason 3 ticks the third box. A new choice
    // moves the tick instead of adding one.
    EXPECT_EQ(sprites(), (std::vector<std::string>{"CheckB", "CheckB", "Check1", "CheckB"}));
    EXPECT_TRUE(submit_->interactable);
    rc_->setRating(1);
    EXPECT_EQ(sprites(), (std::vector<std::string>{"Check1", "CheckB", "CheckB", "CheckB"}));
    // Showing it again forgets the earlier choice.
    show(7);
    EXPECT_EQ(rc_->rating, 0);
    EXPECT_FALSE(submit_->interactable);
    EXPECT_EQ(sprites(), (std::vector<std::string>(4, "CheckB")));
}

// The event text joins the reason, the cLoc value and the clue number: 4, 1 and 7 give "417". The
// second submit in the same showing must add no event, no clue and no second "back".
TEST_F(ReportClueTest, SubmittingTwiceSendsOneReportAndRemembersTheClueOnce) {
    GameModel::gamePrefs->cLoc = 1;
    show(7);
    rc_->setRating(4);
    rc_->submitReport();
    rc_->submitReport();
    const auto events = analytics().eventsNamed("report_clue");
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].params.size(), 1u);
    EXPECT_EQ(events[0].text("cluerep"), "417");
    EXPECT_EQ(GameModel::reportedClues, std::vector<int32_t>{7});
    EXPECT_EQ(ui_.commands, std::vector<std::string>{"back"}) << "the dialog closes once";

    // The same clue reported again in a later showing is remembered once.
    show(7);
    rc_->setRating(2);
    rc_->submitReport();
    EXPECT_EQ(GameModel::reportedClues, std::vector<int32_t>{7});
    // The two lists follow different rules: a new showing sends its own event, so there are two,
    // while the clue is kept once.
    EXPECT_EQ(analytics().eventsNamed("report_clue").size(), 2u);
}

TEST_F(ReportClueTest, TheReportTextKeepsOneDigitPerFieldAndAnalyticsNotReadyDropsTheEvent) {
    EXPECT_EQ(ReportClueController::reportText(4, 1, 7), "417");
    // A negative cLoc would put a minus sign into the text and shift the fields, so -1 is written
    // as 0: 2, 0 and 5021 give "205021".
    EXPECT_EQ(ReportClueController::reportText(2, -1, 5021), "205021") << "the default locale reads as 0";
    GameModel::analyticsReady = false;
    show(9);
    rc_->setRating(1);
    rc_->submitReport();
    EXPECT_TRUE(analytics().events().empty());
    // Remembering the clue does not depend on analytics: the event is dropped, yet the clue is
    // still kept.
    EXPECT_EQ(GameModel::reportedClues, std::vector<int32_t>{9});
}

// Buttons pass a method name and a text argument, so "2" has to arrive as the number 2. Cancelling
// closes the dialog even with a reason chosen and remembers no clue; a name the dialog does not
// know returns false.
TEST_F(ReportClueTest, TheDialogsButtonsReachItByName) {
    show(3);
    EXPECT_TRUE(rc_->receiveCall("setRating", "2"));
    EXPECT_EQ(rc_->rating, 2);
    EXPECT_TRUE(rc_->receiveCall("cancelReport", ""));
    EXPECT_EQ(ui_.commands, std::vector<std::string>{"back"});
    EXPECT_TRUE(GameModel::reportedClues.empty());
    EXPECT_FALSE(rc_->receiveCall("unknown", ""));
}

}  // namespace
