// The play bot's visit of the leaderboard pane.
#include "bot/LeaderboardTour.h"

#include <cstdio>

#include "bot/PlayBot.h"
#include "model/GameModel.h"
#include "online/Leaderboard.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/MeshEffect.h"
#include "platform/UiLayout.h"
#include "storage/Prefs.h"
#include "ui/UIController.h"
#include "ui/UIGradient.h"

namespace {

// Frames the visit waits for a screen or a page before it gives up (30 s at 60 frames a second).
constexpr int32_t kPatience = 1800;
const char* const kPane = "Canvas/LeaderboardPane";

engine::GameObject* find(const std::string& path) {
    engine::Engine* eng = engine::Engine::current();
    return eng ? eng->findQuiet(path) : nullptr;
}

}  // namespace

// Clearing the count gives the new stage its full patience, so a change of stage that should wait
// afresh must go through here.
void LeaderboardTour::next(Stage s) {
    stage_ = s;
    tries_ = 0;
}

// Counts calls within one stage and gives up on the 1800th. Setting failure_ together with Done
// makes the visit finished and failed at once, so the bot doesn't hang on it.
bool LeaderboardTour::waitedTooLong(PlayBot& bot) {
    if (++tries_ < kPatience) return false;
    failure_ = "the leaderboard visit found no way on from " + UIController::stateName(GameModel::theUIState);
    bot.say("Play bot: " + failure_);
    stage_ = Stage::Done;
    return true;
}

// True once the page's data has arrived, its tab is selected and the rows exist. Success also logs
// the page, so callers should move on after it or the line repeats on every step.
bool LeaderboardTour::drawn(PlayBot& bot, const char* id) {
    const auto page = GameModel::leaderboards.find(id);
    const Prefs* p = GameModel::gamePrefs.get();
    if (page == GameModel::leaderboards.end() || !GameModel::leaderboardUp || !p) return false;
    // These numbers must match the tab numbers in step(): "TWF" is 1, "MWF" is 2 and any other id
    // is 3.
    const int32_t wanted = std::string(id) == "TWF" ? 1 : std::string(id) == "MWF" ? 2 : 3;
    if (p->selLB != wanted) return false;
    engine::GameObject* first = find(std::string(kPane) + "/Scroll View/Viewport/LBScoreList/0");
    // Rows are named by index from 0, so the first one stands for the list being built. An empty
    // page has no row to wait for and passes.
    if (!page->second.entries.empty() && (!first || !first->activeSelf())) return false;
    std::string mine = "no own row";
    for (const auto& [rank, e] : page->second.entries)
        if (e.playerID == GameModel::myProfileID) mine = "own row at rank " + std::to_string(rank);
    // Where the own row shows, in pixels from the top-left corner as a screenshot counts them.
    if (engine::GameObject* own = GameModel::leaderboardMyID < 0
                                      ? nullptr
                                      : find(std::string(kPane) + "/Scroll View/Viewport/LBScoreList/" +
                                             std::to_string(GameModel::leaderboardMyID)))
        if (const auto r = engine::UiLayout::screenRect(*own)) {
            char at[96];
            // The rect's y counts from the bottom, so it is flipped: on a screen 1000 high, a row
            // at y 200 and 50 high is printed with its top at 750.
            std::snprintf(at, sizeof at, " @%.0f,%.0f,%.0f,%.0f", r->x,
                          engine::Screen::height() - r->y - r->height, r->width, r->height);
            mine += at;
            // The highlight's two colours as given, for a screenshot to be read against.
            const engine::GameObject* bg = own->findQuiet("LBBG");
            if (const auto* g = bg && bg->activeSelf() ? bg->getComponent<UIGradient>() : nullptr) {
                auto hex = [](const engine::Color& c) {
                    const engine::Color32 b = engine::toColor32(c);
                    // Room for "#", six hex digits and the terminator. Alpha is left out.
                    char h[8];
                    std::snprintf(h, sizeof h, "#%02X%02X%02X", b.r, b.g, b.b);
                    return std::string(h);
                };
                mine += " highlight " + hex(g->m_color1) + " " + hex(g->m_color2);
            }
        }
    bot.say("Leaderboard " + std::string(id) + ": " + std::to_string(page->second.entries.size()) +
            " rows, " + mine);
    return true;
}

void LeaderboardTour::step(PlayBot& bot) {
    UIController* ui = bot.interface();
    if (!ui || stage_ == Stage::Done) return;
    const int32_t s = GameModel::theUIState;
    using UI = UIController;
    // False during a screen change or when the button can't be tapped; the stages then simply try
    // again on a later step.
    const auto tap = [&](engine::GameObject* button) {
        if (GameModel::inUIStateChange || !bot.tapIfShown(button)) return false;
        bot.queueWait(20);
        return true;
    };
    const auto tab = [&](int n) { return find(std::string(kPane) + "/LBTab" + std::to_string(n)); };
    switch (stage_) {
        case Stage::Open:
            // Checked before any tap, so a pane that is already open is accepted. tapped_ then
            // stays false, as the main screen's button wasn't used.
            if (s == UI::UI_IN_LEADERBOARDS) {
                next(Stage::Tab1);
                return;
            }
            if (s == UI::UI_IN_MAIN && tap(find("Canvas/LeaderboardButton"))) tapped_ = true;
            waitedTooLong(bot);
            return;
        case Stage::Tab1:
        case Stage::Tab2:
        case Stage::Tab3: {
            // The three tab stages share this code. Stage Tab2, for example, gives n 2 and id
            // "MWF", and moves on to Tab3 once that page is drawn.
            const int n = stage_ == Stage::Tab1 ? 1 : stage_ == Stage::Tab2 ? 2 : 3;
            const char* id = n == 1 ? "TWF" : n == 2 ? "MWF" : "DWF";
            if (drawn(bot, id)) {
                // After the third tab the visit ends on the pane if asked to stay, and otherwise
                // goes for the own row.
                next(n == 1 ? Stage::Tab2 : n == 2 ? Stage::Tab3 : stay_ ? Stage::Done : Stage::OwnRow);
                return;
            }
            const Prefs* p = GameModel::gamePrefs.get();
            // Tapped while another tab is selected. Once the selection matches, the steps just
            // wait for the page, so a slow answer doesn't cause repeated taps.
            if (s == UI::UI_IN_LEADERBOARDS && p && p->selLB != n) tap(tab(n));
            waitedTooLong(bot);
            return;
        }
        case Stage::OwnRow: {
            engine::GameObject* row = GameModel::leaderboardMyID >= 0
                                          ? find(std::string(kPane) + "/Scroll View/Viewport/LBScoreList/" +
                                                 std::to_string(GameModel::leaderboardMyID) + "/LBNameButton")
                                          : nullptr;
            // There is no waiting here: the last page was already drawn, so a missing or hidden
            // row fails the visit at once.
            if (!row || !row->activeInHierarchy()) {
                failure_ = "the leaderboard shows no row of this player";
                bot.say("Play bot: " + failure_);
                stage_ = Stage::Done;
                return;
            }
            // next() has cleared the count by the time waitedTooLong runs, so after a tap this
            // step already counts towards Profile.
            if (tap(row)) next(Stage::Profile);
            waitedTooLong(bot);
            return;
        }
        case Stage::Profile:
            // Success leaves failure_ empty, which is what tells it apart from giving up, since
            // both end in Done.
            if (s == UI::UI_IN_AVATAR) {
                bot.say("Leaderboard visit: the own row opened the profile pane");
                stage_ = Stage::Done;
                return;
            }
            waitedTooLong(bot);
            return;
        case Stage::Done:
            return;
    }
}
