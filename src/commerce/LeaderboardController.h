// The leaderboard pane: the three standing boards behind tabs or the running tournament's board, drawn
// from a pool of rows, with the player's own row, rank badges, ordinal ranks and the reset countdown.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class UIController;

class LeaderboardController : public engine::Behaviour<LeaderboardController>, public engine::CallReceiver {
  public:
    const char* typeName() const override { return "LeaderboardController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    void onEnable() override;
    void onDisable() override;
    // Scene bindings: "showLB" with 1, 2 or 3.
    bool receiveCall(const std::string& method, const std::string& arg) override;

    // A tab: selects board 1 "TWF", 2 "MWF" or 3 "DWF"; ignored while a tutorial step runs.
    void showLB(int32_t lb);
    // The selected board (or the tournament's), from the cache when it is fresh, else fetched.
    void loadLeaderboard();
    void getLeaderboard(const std::string& id);
    // Draws the cached page `id`.
    void redrawLeaderboard(const std::string& id);
    // The player's row shows the current nickname and avatar.
    virtual void updateLeaderboardNameAvatar();
    void setSubLeaderboardIndex(int32_t idx);
    // The boards have no sub-tabs: these two are kept for the pane's bindings and change nothing.
    void leaderboardSetVisibleSubtabs() {}
    void setLeaderboardSubTabIndicators() {}

    // ---- the texts, public for the tests ----

    // "1st", "12th", "1.23k", "99.9k", "1.00m".
    static std::string numberToString(int32_t n);
    // Grouped thousands without decimals ("12,345").
    static std::string formatN0(int64_t n);
    // A tournament value: the name with " (C)" or the boards left, and the moves.
    static std::pair<std::string, std::string> tournamentNameAndScore(const std::string& name, int32_t score);
    // The badge gold of a rank on the tournament board or on "DWF"; 0 for none.
    static int32_t badgeGold(bool tournament, int32_t rank);
    // The countdown of a standing board from now to a reset moment (file time); "" for "TWF".
    static std::string countdownText(int32_t selLB, int64_t resetFileTime, double utcNow);
    // One countdown step: the label's text now.
    void updateCountdown();

    // ---- fields ----

    engine::GameObject* leaderboardScoreList = nullptr;
    engine::GameObject* leaderboardScoreTemplate0 = nullptr;
    engine::GameObject* leaderboardScoreTemplate1 = nullptr;
    engine::Text* tTimeRemain = nullptr;
    engine::GameObject* tournamentLabel = nullptr;
    engine::GameObject* lbBut1 = nullptr;
    engine::GameObject* lbBut2 = nullptr;
    engine::GameObject* lbBut3 = nullptr;
    UIController* uiController = nullptr;
    engine::GameObject* myLBEntry = nullptr;
    std::vector<engine::GameObject*> pooledEntries;
    float dxAvatar = -999;
    float dxName = -999;
    int32_t curTIdx = -1;
    engine::Wait waitForHalfSecond{0.5};
    engine::Wait waitForOneSecond{1.0};
    // The list offset the last draw asked for, in canvas units (before the scroll view clamps it).
    float requestedScrollOffset = 0;

  private:
    UIController* ui();
    void bindSceneObjects();
    engine::GameObject* rowForSlot(size_t slot);
    engine::GameObject* newRow();
    engine::Routine scrollLeaderboardToPosition(int32_t pos);
    engine::Routine updateTournamentTimeRemaining();
    float cellHeight() const;

    engine::GameObject* uiObject_ = nullptr;
    engine::GameObject* timeRemainObject_ = nullptr;
    engine::RoutineHandle countdown_;
    engine::RoutineHandle scroll_;
};
