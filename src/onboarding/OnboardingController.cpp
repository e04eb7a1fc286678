// The tutorial controller: the poll, the dispatch to the step runners, the step start and end, the
// pane and universal-pointer routines, the pane buttons and the tutorial's analytics.
#include "onboarding/OnboardingController.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "content/SkinsDB.h"
#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/InputSystem.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "progression/SceneLookup.h"
#include "puzzle/Playboard.h"
#include "puzzle/PlayboardController.h"
#include "storage/Prefs.h"
#include "ui/UIController.h"
#include "ui/UIGradient.h"

namespace {

// Every pane number of the tutorial; a button id outside it belongs to no script.
constexpr std::array<int32_t, 41> kPanes = {
    401, 402, 403, 404, 411, 412, 413, 414, 421, 422, 423, 424, 425, 426, 427, 428, 431, 441, 451, 461, 471,
    472, 481, 482, 483, 491, 500, 501, 503, 504, 507, 511, 512, 515, 517, 519, 520, 522, 523, 530, 4721};

// 4722 is accepted as a button although it has no entry in kPanes.
bool knownButton(int32_t id) {
    if (id == 4722) return true;
    for (int32_t p : kPanes)
        if (p == id) return true;
    return false;
}

// Where the universal pointer points: the target object, the offset from it and the direction code.
struct PointerTarget {
    // The number passed to showUniversalPointer, in this controller the same as the pane it
    // accompanies. The offsets are in world units.
    int32_t pointer;
    const char* target;
    float dx, dy;
    int32_t dir;
};

// Searched by number, so the order is free. The target of 441 is empty because its name is built
// when the pointer is shown. A target with a slash is a path, one without is a plain object name.
constexpr std::array<PointerTarget, 24> kPointerTargets = {{
    {411, "Item3", 0.3f, -0.3f, 8},
    {412, "Item0", -0.4f, 0.4f, 4},
    {413, "Item2", -0.4f, 0.4f, 4},
    {414, "Item1", -0.4f, 0.4f, 4},
    {422, "GalleryButton", -0.4f, 0.4f, 4},
    {501, "GalleryButton", -0.4f, 0.4f, 4},
    {424, "MosaicSolver/Storage", 0.4f, 0.4f, 6},
    {425, "Item4", -0.4f, 0.4f, 4},
    {426, "PrefsButtonRoot", -0.4f, -0.4f, 2},
    {483, "PrefsButtonRoot", -0.4f, -0.4f, 2},
    {427, "PlayNextLevelButtonRoot", -0.6f, -0.4f, 2},
    {428, "MosaicSolver/Board/BGToggle", -0.6f, -0.4f, 2},
    {431, "RewardWheelButtonRoot", 0.5f, 0.5f, 6},
    {441, "", 0, 0, 6},
    {451, "GPIndicatorRoot", 1.5f, -0.25f, 8},
    {482, "LeaderboardButtonRoot", -0.4f, 0.4f, 4},
    {491, "RewardButtonRoot", 0.4f, -0.4f, 8},
    {504, "Item5", -0.4f, 0.4f, 4},
    {507, "SwapMosaicButton", -0.4f, -0.4f, 2},
    {511, "LMStarInd", -0.4f, -0.8f, 2},
    {515, "LandmarksMainButton", 0.3f, -0.3f, 8},
    {522, "LandmarksMainButton", 0.3f, -0.3f, 8},
    {523, "CollectAllRewards", 0.4f, -0.4f, 8},
    {530, "MosaicPathButton", -0.4f, -0.4f, 2},
}};

// Null means the pointer has no fixed target; showUniversalPointerAfterTime then keeps its default
// place and direction.
const PointerTarget* pointerTarget(int32_t pointer) {
    for (const PointerTarget& t : kPointerTargets)
        if (t.pointer == pointer) return &t;
    return nullptr;
}

// The universal pointer's turn for a direction code: a half turn about y mirrors it left to right.
void setUniversalPointerDirection(engine::GameObject& pointer, int32_t dir) {
    float mirror = 1, z = 0;
    switch (dir) {
        case 2:
            mirror = -1, z = -45;
            break;
        case 3:
            mirror = -1, z = 0;
            break;
        case 4:
            mirror = -1, z = 45;
            break;
        case 6:
            z = 45;
            break;
        case 8:
            z = -45;
            break;
        default:
            // A code without a case leaves the pointer's last turn and scale as they are.
            return;
    }
    engine::Transform& t = pointer.transform();
    // Mirroring after the turn is the same as turning the other way after mirroring.
    t.localScale.x = mirror * std::abs(t.localScale.x);
    // Code 2 gives mirror -1 and z -45, so the turn applied is +45; code 8 is not mirrored and
    // keeps -45. The absolute value in the scale above stops repeated calls from flipping the
    // pointer back.
    t.localRotationZ = mirror < 0 ? -z : z;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the mark itself
    // cannot loop. The mark must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

engine::GameObject* firstChild(engine::GameObject* go) {
    return go && go->childCount() > 0 ? go->child(0) : nullptr;
}

// The first board of a new player, as the script knows it: word, start cell and direction.
struct ScriptWord {
    const char* w;
    int32_t sX, sY, d;
};
// Direction 3 runs along the row and 5 down the column: PLAY fills (1, 2) to (4, 2), CLUE fills
// (2, 1) to (2, 4) and KEY fills (1, 4) to (3, 4). They cross at L on (2, 2) and E on (2, 4). The
// indexes 0, 1 and 2 are what activeWord and advanceFirstGame use.
constexpr std::array<ScriptWord, 3> kFirstBoard = {{{"PLAY", 1, 2, 3}, {"CLUE", 2, 1, 5}, {"KEY", 1, 4, 3}}};

}  // namespace

// ---------------------------------------------------------------- scene and life cycle

bool OnboardingController::readFields(engine::ComponentFields& f) {
    return f.ref("gameController", &gameObject_) && f.ref("uiController", &uiObject_) &&
           f.ref("universalPointer", &universalPointer) && f.ref("bgFadeButton", &bgFadeButton);
}

// Everything derived from the old objects is dropped after the remap: the controllers are looked
// up again on demand, and awake fills the pane map anew.
void OnboardingController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    for (engine::GameObject** r : {&gameObject_, &uiObject_, &universalPointer, &bgFadeButton})
        *r = remap(*r);
    gameController = nullptr;
    uiController = nullptr;
    pbController = nullptr;
    obObjects.clear();
}

// Looks up only what is still null, so it can be called again; placeWordPointer does so when the
// board controller was not found at the start.
void OnboardingController::resolveNeighbours() {
    if (!gameController)
        gameController =
            neighbours::componentOn<GameSetupController>(gameObject_, neighbours::kInterfaceObject);
    if (!uiController)
        uiController = neighbours::componentOn<UIController>(uiObject_, neighbours::kInterfaceObject);
}

void OnboardingController::awake() {
    if (engine::GameObject* go = gameObject()) {
        for (const auto& child : go->children()) {
            const std::string& name = child->name();
            // rfind with position 0 is a prefix test. Direct children named Pane, Pointer or
            // Button are kept under their full name and hidden; other children stay as they are.
            if (name.rfind("Pane", 0) != 0 && name.rfind("Pointer", 0) != 0 && name.rfind("Button", 0) != 0)
                continue;
            obObjects[name] = child.get();
            child->setActive(false);
        }
    }
    if (universalPointer) universalPointer->setActive(false);
    // Counts as a check just made, so the first poll comes kPollSeconds later.
    lastOBC = engine::Time::time();
}

void OnboardingController::onEnable() {
    if (bgFadeButton) bgFadeButton->setActive(false);
}

void OnboardingController::start() {
    resolveNeighbours();
    if (!pbController && gameController) pbController = gameController->crosswordPlayboardController();
}

void OnboardingController::update(float) {
    // checkForOBToRun resets the time, so a check forced from elsewhere also puts off the next
    // poll.
    if (engine::Time::time() - lastOBC > kPollSeconds) forceOBCheck();
}

bool OnboardingController::receiveCall(const std::string& method, const std::string& arg) {
    int32_t id = 0;
    const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), id);
    // The whole argument must be a number: "451" passes, while "451x" and an empty string do not.
    // Without a number the two button calls fall through to the last branch and are reported as
    // not handled. advanceState ignores its argument.
    const bool isNumber = ec == std::errc() && end == arg.data() + arg.size();
    if (method == "obHitButton" && isNumber) {
        obHitButton(id);
    } else if (method == "obExitButton" && isNumber) {
        obExitButton(id);
    } else if (method == "advanceState") {
        advanceState();
    } else {
        return false;
    }
    return true;
}

engine::GameObject* OnboardingController::obObject(const std::string& name) const {
    const auto it = obObjects.find(name);
    // find is used rather than the index operator, so asking for an unknown name does not add an
    // empty entry.
    return it == obObjects.end() ? nullptr : it->second;
}

std::string OnboardingController::pointerTargetName(int32_t pointer) {
    const PointerTarget* t = pointerTarget(pointer);
    return t ? t->target : "";
}

std::string OnboardingController::objectName(const char* kind, int32_t number) {
    char buf[32];
    // Pads to at least three digits and cuts nothing: 401 gives "Pane401" and 4721 gives
    // "Pane4721".
    std::snprintf(buf, sizeof buf, "%s%03d", kind, static_cast<int>(number));
    return buf;
}

std::string OnboardingController::stepName(int32_t step) {
    static constexpr std::array<const char*, 29> kNames = {"OB_FIRST_GAME",
                                                           "OB_BULB_HINT",
                                                           "OB_ZAP_HINT",
                                                           "OB_DAILY_REWARD",
                                                           "OB_PICK_NAME",
                                                           "OB_STORE",
                                                           "OB_WELCOME_GIFT",
                                                           "OB_RATING_REQUEST",
                                                           "OB_LEADERBOARD",
                                                           "OB_GLASS_HINT",
                                                           "OB_SWITCH_CLUE",
                                                           "OB_MOSAIC",
                                                           "OB_GALLERY",
                                                           "OB_LOST_MOSAIC",
                                                           "OB_REWARD_AD",
                                                           "OB_MOSAIC_TOOLS",
                                                           "OB_SIGN_IN",
                                                           "OB_SKILL_SETTING",
                                                           "OB_RE_RATING_REQ",
                                                           "OB_REPLAY_MOSAIC",
                                                           "OB_MOSAIC_SWAP",
                                                           "OB_NAVIGATION",
                                                           "OB_LM_MOSAIC",
                                                           "OB_LM_BUTTON",
                                                           "OB_LM_FIRST_DISC",
                                                           "OB_LM_FIRST_BUILD",
                                                           "OB_LM_COLL_FULL",
                                                           "OB_MOSIAC_PATHS",
                                                           "OB_NIL"};
    // The step value is the index, so the names must keep the order of the step enum. A value
    // outside the table is returned as its number.
    if (step < 0 || static_cast<size_t>(step) >= kNames.size()) return std::to_string(step);
    return kNames[static_cast<size_t>(step)];
}

// ---------------------------------------------------------------- choosing and starting steps

void OnboardingController::forceOBCheck() {
    // The flags are brought up to date first, because the dispatch below reads the chosen step.
    GameModel::updateOBFlagState();
    checkForOBToRun();
}

void OnboardingController::checkForOBToRun() {
    lastOBC = engine::Time::time();
    switch (GameModel::nextOBState) {
        case GameModel::OB_FIRST_GAME:
            runOBFirstGame();
            break;
        default:
            // A step whose script this controller does not run yet is not held as chosen: the screens
            // that wait while a step is chosen (board input, main buttons) would otherwise wait for ever.
            GameModel::nextOBState = GameModel::OB_NIL;
            break;
    }
}

// The common start of a step. It tests nothing itself, so callers must have made sure that no step
// is running and that this one is still open. Clearing nextOBState keeps the poll from choosing it
// again, and inOBState tells endOnboarding which bit to set.
void OnboardingController::startStep(int32_t step, int32_t tapCode) {
    GameModel::runningOB = true;
    GameModel::nextOBState = GameModel::OB_NIL;
    GameModel::inOBState = static_cast<GameModel::obFlagState>(step);
    lastOBStart = GameModel::timestamp();
    GameModel::demoATT = tapCode;
    engine::Log::info("Onboarding step " + stepName(step));
}

bool OnboardingController::mayStartDirectly(int32_t step, int32_t firstPane) const {
    // A start over a running step would take over its code while its pane stays up: the new step is
    // dropped and, its bit still clear, comes at its next occasion.
    if (GameModel::runningOB || GameModel::obFlagIsSet(step)) return false;
    // A step without its pane would run with nothing on screen to end it, and runningOB would then
    // block the later steps.
    if (!obObject(objectName("Pane", firstPane))) {
        engine::Log::info("Onboarding step " + stepName(step) + " has no pane " + std::to_string(firstPane) +
                          " in the scene; not started");
        return false;
    }
    return true;
}

// The direct starters share one order: test, mark as running, pane after 0.1 seconds, pointer
// after 0.2, then the analytics. This one also takes away the board input and the main buttons, so
// that the store indicator is what remains to be tapped.
void OnboardingController::runOBStore() {
    if (!mayStartDirectly(GameModel::OB_STORE, 451)) return;
    startStep(GameModel::OB_STORE, kTapStore);
    GameModel::pbInputAllowed = false;
    if (uiController) uiController->showMainButtons(false, false, false, false, false, false, false);
    showPane(451, 0.1f);
    showUniversalPointer(451, 0.2f);
    analyticsStartOnboarding("Store");
}

void OnboardingController::runOBRewardAd() {
    if (!mayStartDirectly(GameModel::OB_REWARD_AD, 491)) return;
    // The current tap code is passed back in, so this step leaves it unchanged.
    startStep(GameModel::OB_REWARD_AD, GameModel::demoATT);
    showPane(491, 0.1f);
    showUniversalPointer(491, 0.2f);
    analyticsStartOnboarding("RewardAd");
}

void OnboardingController::runOBMosaicSwap() {
    if (!mayStartDirectly(GameModel::OB_MOSAIC_SWAP, 507)) return;
    // Ends either through advanceState or through button 507; both paths clear the tap code set
    // here.
    startStep(GameModel::OB_MOSAIC_SWAP, kTapMosaicSwap);
    showPane(507, 0.1f);
    showUniversalPointer(507, 0.2f);
    analyticsStartOnboarding("MosaicSwap");
}

bool OnboardingController::fixedFirstBoardInPlay() {
    const Playboard* pb = GameModel::playboard.get();
    // The number of words is compared first, so the loop below can index both lists alike.
    if (!pb || pb->sX != 4 || pb->sY != 4 || pb->playWords.size() != kFirstBoard.size()) return false;
    for (size_t i = 0; i < kFirstBoard.size(); ++i) {
        const PlayWord& w = pb->playWords[i];
        const ScriptWord& s = kFirstBoard[i];
        // The order counts as well: the same three words at other indexes do not match, because
        // the script addresses them by index.
        if (w.w != s.w || w.sX != s.sX || w.sY != s.sY || w.d != s.d) return false;
    }
    return true;
}

void OnboardingController::runOBFirstGame() {
    if (GameModel::runningOB || GameModel::obFlagIsSet(GameModel::OB_FIRST_GAME)) return;
    // The script points at fixed words and cells; on any other board it would point past them.
    if (!fixedFirstBoardInPlay()) return;
    startStep(GameModel::OB_FIRST_GAME, kTapFirstGame);
    showPane(401, 1.0f);
    // Set before the pointer routine starts, since the routine compares it with its own word after
    // the wait and gives up on a difference. Index 2 is KEY, whose first cell (1, 4) becomes the
    // gate below.
    activeWord = 2;
    GameModel::demoABP = {1, 4};
    // The script's cells count from 1, so (0, 0) is no cell: the first pane has one gate, not two.
    GameModel::demoAltABP = {0, 0};
    GameModel::demoAdvT = 1;
    // The pane comes up after 1 second and the hand half a second later.
    crStartFLPointer = startRoutine(startFLWordPointerAfterTime(401, activeWord, 1.5f));
    analyticsStartOnboarding("FirstGame");
}

// ---------------------------------------------------------------- advancing and ending

void OnboardingController::advanceState() {
    engine::Log::info("Advance OB State from pane " + std::to_string(onPane));
    if (!GameModel::runningOB) return;
    // onPane is set when the show routine begins, not when the pane becomes visible, so a step can
    // be advanced during the delay.
    switch (onPane) {
        case 401:
        case 402:
        case 403:
        case 404:
            // Dismissing a pane leaves onPane as it is, so the pane number alone does not prove
            // that the first game is running; the step is tested too.
            if (GameModel::inOBState == GameModel::OB_FIRST_GAME) advanceFirstGame();
            break;
        case 451:
        case 507:
            // A tap on the real target ends these two steps: pane and pointer go, the tap code is
            // cleared and the step is marked done.
            dismissPane(onPane, 0.1f);
            dismissUniversalPointer(0.1f);
            GameModel::demoATT = 0;
            finishStep();
            break;
        default:
            break;
    }
}

void OnboardingController::startDragPointer(int32_t pointer, int32_t word, int32_t sx, int32_t sy, int32_t ex,
                                            int32_t ey, int32_t dir) {
    // Changing the word first makes a pointer routine still waiting for an earlier word end
    // without showing anything.
    activeWord = word;
    // The two gates are the start and end cell of the drag: for KEY, (1, 4) and (3, 4).
    GameModel::demoABP = {static_cast<float>(sx), static_cast<float>(sy)};
    GameModel::demoAltABP = {static_cast<float>(ex), static_cast<float>(ey)};
    // PLAY is dragged from (3, 2) to (1, 2), but its second gate is the locked Y at (4, 2): touching it
    // selects the word and picks nothing up.
    if (word == 0) GameModel::demoAltABP = {4, 2};
    crStartDragPointer =
        startRoutine(startDragWordPointerAfterTime(pointer, word, sx, sy, ex, ey, dir, 1.5f));
}

// Moves from pane 401 through 402 and 403 to 404, then ends the step. The word shown next depends
// on what has been found: from 402 it is CLUE, but KEY if CLUE is already found. From 403 it is
// PLAY while that is open, otherwise KEY or CLUE by the same test.
void OnboardingController::advanceFirstGame() {
    const Playboard* pb = GameModel::playboard.get();
    // Without a board, or with an index past its words, a word counts as not found.
    const auto found = [pb](size_t w) { return pb && w < pb->playWords.size() && pb->playWords[w].f != 0; };
    // Kept in a local because showPane below changes onPane, while the choice of the next word
    // still needs the pane just left.
    const int32_t pane = onPane;
    if (pane == 401) {
        // Pane 401 has the tapping hand, the later panes the dragging one. The old pointer must be
        // ended before the next starts, because startDragPointer overwrites the handle needed to
        // stop it.
        endFLWordPointer(401);
    } else {
        endDragWordPointer(pane);
    }
    dismissPane(pane, 0.1f);
    if (pane == 404) {
        // (-1, -1) lies off the board, so no gate of the tutorial remains.
        GameModel::demoABP = {-1, -1};
        GameModel::demoAltABP = {-1, -1};
        GameModel::demoATT = 0;
        GameModel::demoAdvT = 0;
        endOnboarding(true);
        analyticsEndOnboarding();
        return;
    }
    const int32_t next = pane + 1;
    // The old pane needs 0.1 seconds of delay and 0.5 of animation, so the next comes up just as
    // it is hidden.
    showPane(next, 0.6f);
    GameModel::demoATT = kTapFirstGame;
    GameModel::demoAdvT = 2;
    // KEY, then CLUE, then PLAY; a word found out of that order hands over to the next one open.
    if (pane == 403 && !found(0))
        startDragPointer(next, 0, 3, 2, 1, 2, 3);
    else if (pane == 401 || found(1))
        startDragPointer(next, 2, 1, 4, 3, 4, 3);
    else
        startDragPointer(next, 1, 2, 1, 2, 3, 5);
}

void OnboardingController::finishStep() {
    // The step is ended and saved before the completion event is raised, so listeners find
    // runningOB already false.
    endOnboarding(true);
    analyticsEndOnboarding();
}

void OnboardingController::obHitButton(int32_t buttonID) {
    playClickSound();
    // The click is heard even when the button has no action; outside a running step, or for an
    // unknown id, nothing else happens.
    if (!GameModel::runningOB || !knownButton(buttonID)) {
        engine::Log::info("Onboarding button " + std::to_string(buttonID) + " has no action");
        return;
    }
    switch (buttonID) {
        case 491:
            dismissPane(491, 0.1f);
            dismissUniversalPointer(0.1f);
            // This button gives the board input back before the step is closed.
            GameModel::pbInputAllowed = true;
            finishStep();
            break;
        case 507:
            dismissPane(507, 0.1f);
            dismissUniversalPointer(0.1f);
            GameModel::demoATT = 0;
            finishStep();
            break;
        default:
            engine::Log::info("Onboarding button " + std::to_string(buttonID) + " has no action");
            break;
    }
}

// Leaving a step early marks it complete as well, so it is not offered again. Unlike finishStep,
// the event is raised before endOnboarding, so listeners still see the step running.
void OnboardingController::obExitButton(int32_t buttonID) {
    if (!GameModel::runningOB || !knownButton(buttonID)) {
        // No pane of the tutorial carries this id: the running step goes on.
        engine::Log::info("Onboarding exit button " + std::to_string(buttonID) + " has no action");
        playClickSound();
        return;
    }
    switch (buttonID) {
        case 441:
            dismissPane(441, 0.1f);
            dismissUniversalPointer(0.1f);
            // The leaderboard is handed back its scrolling, since pane 441 points at a row inside
            // that list.
            if (uiController) uiController->leaderboardScrolling(true);
            analyticsExitOnboarding(441);
            endOnboarding(true);
            break;
        case 471:
        case 472:
        case 500:
            dismissPane(buttonID, 0.1f);
            analyticsExitOnboarding(buttonID);
            endOnboarding(true);
            // Comes after the step has ended, so the buttons return when runningOB is already
            // false.
            restoreMainButtons();
            break;
        default:
            analyticsExitOnboarding(buttonID);
            endOnboarding(true);
            break;
    }
    playClickSound();
}

void OnboardingController::endOnboarding(bool markComplete) {
    // The bit must be set before inOBState is reset below; afterwards the step would no longer be
    // known.
    if (markComplete) markOBFlagComplete(GameModel::inOBState);
    GameModel::runningOB = false;
    GameModel::inOBState = GameModel::OB_NIL;
    // Saved at once, so a step that has ended stays ended after a restart.
    GameModel::SavePrefs(true, true);
}

void OnboardingController::markOBFlagComplete(int32_t flag) {
    // Only steps have bits; "no step" marks nothing.
    if (!GameModel::gamePrefs || flag < 0 || flag >= GameModel::OB_NIL) return;
    // One bit per step: flag 5 sets the value 32. The remainder keeps the shift within the 32 bits
    // for which it is defined.
    GameModel::gamePrefs->obFlag |= static_cast<int32_t>(1u << (static_cast<uint32_t>(flag) % 32u));
}

void OnboardingController::playClickSound() {
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p || p->sfxOn != 1) return;
    engine::Engine* eng = engine::Engine::current();
    engine::GameObject* sfx = eng ? eng->findGlobal("ButtonSFX") : nullptr;
    if (auto* src = sfx ? sfx->getComponent<engine::AudioSource>() : nullptr) src->play();
}

void OnboardingController::restoreMainButtons() {
    if (uiController) uiController->showMainButtons(true, true, true, true, true, true, true);
}

// ---------------------------------------------------------------- analytics

void OnboardingController::analyticsStartOnboarding(const std::string& name) {
    // Kept even when analytics is not ready, so that an end or exit reported later still has its
    // name.
    tutName = name;
    if (!GameModel::analyticsReady) return;
    engine::Services::analytics().logEvent("tutorial_begin", {{"tutorial", name}});
}

void OnboardingController::analyticsEndOnboarding() {
    // Raised before the analytics test, so listeners hear of the end whether or not anything is
    // logged.
    OBOnboardingComplete.raise();
    if (!GameModel::analyticsReady) return;
    engine::Services::analytics().logEvent("tutorial_complete", {{"tutorial", tutName}});
}

void OnboardingController::analyticsExitOnboarding(int32_t pane) {
    OBOnboardingComplete.raise();
    if (!GameModel::analyticsReady) return;
    engine::Services::analytics().logEvent(
        "tutorial_exit", {{"tutorial", tutName}, {"exit_pane", static_cast<long long>(pane)}});
}

// ---------------------------------------------------------------- panes

void OnboardingController::showPane(int32_t pane, float delay, const std::string& valueStr) {
    // Counted at the call and not when the pane comes up, so a dismissal already under way notices
    // the new show during its wait.
    ++showCount_[pane];
    // The handle lets dismissPane cancel the show for as long as its delay runs.
    pendingShows_[pane] = startRoutine(showPaneAfterTime(pane, delay, valueStr));
}

void OnboardingController::dismissPane(int32_t pane, float delay) {
    // A pane dismissed before it came up never comes up: its pending show is dropped.
    const auto it = pendingShows_.find(pane);
    if (it != pendingShows_.end()) {
        // Without this, a show with a longer delay than the dismissal would bring the pane up
        // after it was meant to be gone.
        stopRoutine(it->second);
        pendingShows_.erase(it);
    }
    startRoutine(dismissPaneAfterTime(pane, delay));
}

// The text is taken by value because the routine outlives the caller's string.
engine::Routine OnboardingController::showPaneAfterTime(int32_t pane, float delay, std::string valueStr) {
    engine::Log::info("Show onboarding pane " + std::to_string(pane));
    if (uiController) uiController->changeFrameInterval(1);
    // Set before the wait, so advanceState already works on the new pane while it is still hidden.
    onPane = pane;
    co_await engine::wait(delay);
    // The show can no longer be cancelled from here. Erased before the pane is looked up, so the
    // entry goes even when the pane is absent.
    pendingShows_.erase(pane);
    engine::GameObject* go = obObject(objectName("Pane", pane));
    if (!go) {
        engine::Log::error("Onboarding pane " + std::to_string(pane) + " is not in the scene");
        co_return;
    }
    go->setActive(true);
    if (engine::GameObject* copy = go->findQuiet("Copy")) {
        if (auto* label = copy->getComponent<engine::Text>()) {
            std::string text = label->text;
            const Prefs* p = GameModel::gamePrefs.get();
            replaceAll(text, "-NAME-", p ? p->nickname : std::string());
            replaceAll(text, "-VALUE-", valueStr);
            // activeWord is read when the pane comes up, not when it was asked for.
            // advanceFirstGame relies on this: it calls showPane first and sets the new word right
            // after, within the delay. An index without a word gives an empty text.
            if (text.find("-WORD-") != std::string::npos) {
                const Playboard* pb = GameModel::playboard.get();
                const bool valid =
                    pb && activeWord >= 0 && static_cast<size_t>(activeWord) < pb->playWords.size();
                replaceAll(text, "-WORD-",
                           valid ? pb->playWords[static_cast<size_t>(activeWord)].w : std::string());
            }
            label->text = text;
        }
    }
    if (engine::GameObject* input = go->findQuiet("TextInput"))
        if (auto* field = input->getComponent<engine::TextInput>()) field->activate();
    if (auto* gradient = go->getComponent<UIGradient>()) {
        // The colours are taken at each show, so a pane follows a change of skin.
        if (const SkinsDB* skins = GameModel::theSkinsDB.get()) {
            gradient->m_color1 = skins->elementColor(GameModel::lastSkin, "obbg", 1);
            gradient->m_color2 = skins->elementColor(GameModel::lastSkin, "obbg", 2);
        }
    }
    if (auto* anim = go->getComponent<engine::Animation>()) anim->play("OBPaneInAnimation");
    if (pane == 412 || pane == 413 || pane == 414) {
        engine::Log::info("Show Pane " + std::to_string(pane) + " Suspend Playboard Input");
        GameModel::pbInputAllowed = false;
        // Input goes off first and the tile in hand is dropped after it, so none stays held while
        // the board takes no input.
        if (gameController) gameController->dropCrosswordCurrentTile();
    }
}

engine::Routine OnboardingController::dismissPaneAfterTime(int32_t pane, float delay) {
    // Remembers which show is being dismissed. If the count is 1 here and a new show raises it to
    // 2 during the waits, the comparison at the end fails and the pane stays up.
    const uint32_t shownAs = showCount_[pane];
    co_await engine::wait(delay);
    if (uiController) uiController->changeFrameInterval(1);
    engine::GameObject* go = obObject(objectName("Pane", pane));
    if (!go) co_return;
    if (auto* anim = go->getComponent<engine::Animation>()) anim->play("OBPaneOutAnimation");
    // Leaves the out animation time to play before the object is switched off.
    co_await engine::wait(0.5);
    // A new show of the same pane started meanwhile keeps it up.
    if (showCount_[pane] == shownAs) go->setActive(false);
}

// ---------------------------------------------------------------- universal pointer

void OnboardingController::showUniversalPointer(int32_t pointer, float delay) {
    startRoutine(showUniversalPointerAfterTime(pointer, delay));
}

void OnboardingController::dismissUniversalPointer(float delay) {
    startRoutine(dismissUniversalPointerAfterTime(delay));
}

engine::Routine OnboardingController::showUniversalPointerAfterTime(int32_t pointer, float delay) {
    co_await engine::wait(delay);
    if (!universalPointer) co_return;
    // A number without an entry in the table is shown at the world origin with direction 3.
    engine::Vec2 at{0, 0};
    int32_t dir = 3;
    if (const PointerTarget* t = pointerTarget(pointer)) {
        engine::Engine* eng = engine::Engine::current();
        std::string name = t->target;
        // The leaderboard row is named after the player's id, so its path can be put together only
        // now.
        if (pointer == 441)
            name = "Canvas/LeaderboardPane/Scroll View/Viewport/LBScoreList/" +
                   std::to_string(GameModel::leaderboardMyID);
        engine::GameObject* target = nullptr;
        // A path goes to findQuiet and a plain name to findGlobal.
        if (eng) target = name.find('/') != std::string::npos ? eng->findQuiet(name) : eng->findGlobal(name);
        if (!target) {
            engine::Log::error("Pointer " + std::to_string(pointer) + " target not found: " + name);
            // Without its target the pointer is not moved or shown, rather than pointing at a
            // wrong place.
            co_return;
        }
        // Interface objects are read where they show on screen, in world units.
        engine::Vec3 world = target->worldPosition();
        // An object without a screen point, or a scene without a main camera, keeps the plain
        // world position read above.
        engine::Camera* cam = engine::Camera::main();
        if (const auto screen = engine::InputSystem::screenPointOf(*target); screen && cam)
            world = cam->screenToWorld({screen->x, screen->y, 0});
        // With the store indicator at (-2, 4), the offsets 1.5 and -0.25 put the pointer at (-0.5,
        // 3.75). For the leaderboard row x is fixed at 0, whatever the row's own x.
        at = {pointer == 441 ? 0 : world.x + t->dx, world.y + t->dy};
        dir = t->dir;
    }
    // Turn and place are set before the object is switched on, so it does not appear for a moment
    // at its last target.
    setUniversalPointerDirection(*universalPointer, dir);
    universalPointer->setWorldPosition({at.x, at.y, 0});
    universalPointer->setActive(true);
    // The animation sits on the first child, so it does not disturb the position and mirroring set
    // on the root.
    auto* anim = firstChild(universalPointer)
                     ? firstChild(universalPointer)->getComponent<engine::Animation>()
                     : nullptr;
    if (anim) anim->play("OBPointerInAnimation");
    co_await engine::wait(0.33);
    // The pointer may have been dismissed during the wait; the idle animation starts only if it is
    // still switched on.
    if (anim && universalPointer->activeSelf()) anim->play("OBPointerAnimation");
}

engine::Routine OnboardingController::dismissUniversalPointerAfterTime(float delay) {
    co_await engine::wait(delay);
    if (!universalPointer) co_return;
    auto* anim = firstChild(universalPointer)
                     ? firstChild(universalPointer)->getComponent<engine::Animation>()
                     : nullptr;
    if (anim) anim->play("OBPointerOutAnimation");
    // The object is switched off once the out animation has had its time.
    co_await engine::wait(0.33);
    universalPointer->setActive(false);
}

// ---------------------------------------------------------------- word pointers of the first game

namespace {

using Keys = std::vector<std::pair<float, float>>;

// Keys at the same times for every value.
Keys at(const std::vector<float>& times, const std::vector<float>& values) {
    Keys k;
    // The shorter list sets the number of keys, so times and values should be of equal length.
    for (size_t i = 0; i < times.size() && i < values.size(); ++i) k.emplace_back(times[i], values[i]);
    return k;
}

// Clip "Point" on the hand: its local position and its image's alpha, with flat keys.
std::shared_ptr<engine::AnimationClip> pointClip(const Keys& x, const Keys& y, const Keys& z,
                                                 const Keys& alpha) {
    auto clip = std::make_shared<engine::AnimationClip>("Point");
    const auto curve = [](const Keys& keys) {
        std::vector<engine::Keyframe> frames;
        // Both slopes are zero, so the hand eases in and out of each key and rests wherever two
        // neighbouring keys have the same value.
        for (const auto& [t, v] : keys) frames.push_back({t, v, 0, 0});
        return engine::AnimationCurve(std::move(frames));
    };
    clip->setCurve("", "localPosition.x", curve(x));
    clip->setCurve("", "localPosition.y", curve(y));
    clip->setCurve("", "localPosition.z", curve(z));
    clip->setCurve("", "m_Color.a", curve(alpha));
    return clip;
}

}  // namespace

engine::Animation* OnboardingController::placeWordPointer(int32_t pointer, float angle) {
    // The board controller can still be absent when start runs, so it is looked up again here.
    if (!pbController) {
        resolveNeighbours();
        if (gameController) pbController = gameController->crosswordPlayboardController();
    }
    engine::GameObject* go = obObject(objectName("Pointer", pointer));
    engine::GameObject* hand = firstChild(go);
    if (!pbController || !hand) {
        engine::Log::error("Word pointer " + std::to_string(pointer) + " cannot be shown");
        return nullptr;
    }
    // The board's lower-left corner in the world, and its cell size in board units; the pointer's own
    // frame is in board units, so the clip's offsets keep their size on every board and screen.
    const float zoom = GameModel::hwsZoom;
    // The lower-left corner and the cell size are members the callers read right after this call,
    // so their clip positions must be worked out after it, not before.
    pbsX = pbController->playboardLL.x * zoom;
    pbsY = pbController->playboardLL.y * zoom;
    cellSize = pbController->cellSize;
    // With 80 board units to a cell, a world cell size of 0.5 and a zoom of 1.2, one unit is
    // 0.0075 world units and a cell 0.6. A cell size of zero gives a scale of zero instead of a
    // division by it.
    const float unit = cellSize > 0 ? pbController->getWorldCellSize() * zoom / cellSize : 0;
    go->setWorldPosition({pbsX, pbsY, 100});
    go->transform().localScale = {unit, unit, 1};
    go->setActive(true);
    // Only the hand is turned; its parent keeps the board's axes, so the clip's x and y still run
    // along rows and columns.
    hand->transform().localRotationZ = angle;
    return hand->getComponent<engine::Animation>();
}

// Has no end of its own: it runs until an end method stops it. The tap clip lasts 2.2 seconds and
// the drag clip 1.5, so the hand rests for the remainder of each 4 seconds.
engine::Routine OnboardingController::iteratePointer(engine::Animation* anim) {
    while (true) {
        if (anim) anim->play("Point");
        co_await engine::wait(4.0);
    }
}

engine::Routine OnboardingController::startFLWordPointerAfterTime(int32_t pointer, int32_t word,
                                                                  float delay) {
    // An empty handle means that the hand is still waiting to appear. endFLWordPointer uses this
    // to tell a pending start from a running loop.
    activeFLLoop = {};
    co_await engine::wait(delay);
    // The player may have moved on during the wait; the hand for a word that is no longer active
    // is not shown.
    if (activeWord != word) co_return;
    const Playboard* pb = GameModel::playboard.get();
    if (!pb || word < 0 || static_cast<size_t>(word) >= pb->playWords.size()) co_return;
    const PlayWord& w = pb->playWords[static_cast<size_t>(word)];
    const int32_t c = w.sX, r = w.sY;
    float dx = 0, dy = 0, angle = 0;
    // Directions 5 to 8 fold onto 1 to 4, so 5 acts as 1 and 8 as 4. The offset is where the hand
    // starts its tap. For KEY, direction 3 in row 4, it comes from 20 units above and is turned by
    // 90 degrees; in rows 1 to 3 it comes from below.
    switch (w.d % 4 == 0 ? 4 : w.d % 4) {
        case 1:
            dx = 20;
            break;
        case 2:
            dx = 14, dy = -14, angle = -45;
            break;
        case 3:
            dy = r < 4 ? -20 : 20;
            angle = r < 4 ? -90 : 90;
            break;
        case 4:
            dx = 14, dy = 14, angle = 45;
            break;
        default:
            break;
    }
    // The remainder would let a value such as 9 pass as 1, so anything outside 1 to 8 gets no
    // offset and no turn.
    if (w.d < 1 || w.d > 8) dx = dy = angle = 0;
    engine::Animation* anim = placeWordPointer(pointer, angle);
    if (!anim) co_return;
    const float x0 = cellSize * static_cast<float>(c) + 20;
    // Rows count down from the top while y grows upward. With cells of 80 on a board 4 high, row 4
    // gives 320 - 240 + 20 = 100 and row 1 gives 340.
    const float y0 = cellSize * static_cast<float>(pb->sY) - cellSize * static_cast<float>(r - 1) + 20;
    // The hand fades in until 0.2, touches the cell at 0.5, is back at 0.8 and has faded out by
    // 1.0. The flat z curve up to 2.2 only lengthens the clip.
    const std::vector<float> tap = {0, 0.2f, 0.5f, 0.8f, 1.0f};
    anim->addClip(pointClip(at(tap, {x0 + dx, x0 + dx, x0, x0 + dx, x0 + dx}),
                            at(tap, {y0 + dy, y0 + dy, y0, y0 + dy, y0 + dy}), {{0, 0}, {2.2f, 0}},
                            at({0, 0.2f, 0.8f, 1.0f}, {0, 1, 1, 0})),
                  "Point");
    currentFLPointerAnimation = anim;
    activeFLLoop = startRoutine(iteratePointer(anim));
}

engine::Routine OnboardingController::startDragWordPointerAfterTime(int32_t pointer, int32_t word, int32_t sx,
                                                                    int32_t sy, int32_t ex, int32_t ey,
                                                                    int32_t dir, float delay) {
    // Cleared for the same reason as in the tap routine: endDragWordPointer must know whether the
    // loop has begun.
    activeDragLoop = {};
    co_await engine::wait(delay);
    // Ends a start that was overtaken: advancing to the next word changes activeWord while this
    // one still waits.
    if (activeWord != word) co_return;
    const Playboard* pb = GameModel::playboard.get();
    if (!pb) co_return;
    float angle = 0;
    // Folded in the same way: CLUE with direction 5 acts as 1 and is not turned. KEY, direction 3
    // from row 4, gets 90 degrees, and PLAY from row 2 gets -90.
    switch (dir % 4 == 0 ? 4 : dir % 4) {
        case 2:
            angle = -45;
            break;
        case 3:
            angle = sy > 3 ? 90 : -90;
            break;
        case 4:
            angle = 45;
            break;
        default:
            break;
    }
    if (dir < 1 || dir > 8) angle = 0;
    engine::Animation* anim = placeWordPointer(pointer, angle);
    if (!anim) co_return;
    const float top = cellSize * static_cast<float>(pb->sY);
    // With cells of 80 on the 4 by 4 board, KEY from (1, 4) to (3, 4) moves x from 100 to 260 at y
    // 100. CLUE from (2, 1) to (2, 3) keeps x at 180 and goes from y 340 down to 180.
    const float xs = cellSize * static_cast<float>(sx) + 20, xe = cellSize * static_cast<float>(ex) + 20;
    const float ys = top - cellSize * static_cast<float>(sy - 1) + 20;
    const float ye = top - cellSize * static_cast<float>(ey - 1) + 20;
    // The hand appears at the start cell by 0.2, travels until 1.3 and fades out at the end cell
    // by 1.5.
    const std::vector<float> drag = {0, 0.2f, 1.3f, 1.5f};
    anim->addClip(pointClip(at(drag, {xs, xs, xe, xe}), at(drag, {ys, ys, ye, ye}), at(drag, {0, 0, 0, 0}),
                            at(drag, {0, 1, 1, 0})),
                  "Point");
    currentDWPointerAnimation = anim;
    activeDragLoop = startRoutine(iteratePointer(anim));
}

engine::Routine OnboardingController::inactivatePointerAfter(int32_t pointer, float delay) {
    co_await engine::wait(delay);
    // Looked up after the delay by name; each pane of the first game has its own pointer object,
    // so hiding the old one does not touch the next.
    if (engine::GameObject* go = obObject(objectName("Pointer", pointer))) go->setActive(false);
}

void OnboardingController::endFLWordPointer(int32_t pointer) {
    // stopRoutine tells whether the loop was running. If so, the hand is on show and is hidden
    // after 2.5 seconds, long enough for the current 2.2 second clip to finish. If not, the start
    // is still pending and is cancelled, with nothing to hide.
    if (stopRoutine(activeFLLoop))
        startRoutine(inactivatePointerAfter(pointer, 2.5f));
    else
        stopRoutine(crStartFLPointer);
}

void OnboardingController::endDragWordPointer(int32_t pointer) {
    // The same choice for the dragging hand: a running loop is stopped and its hand hidden later,
    // a start still waiting is cancelled.
    if (stopRoutine(activeDragLoop))
        startRoutine(inactivatePointerAfter(pointer, 2.5f));
    else
        stopRoutine(crStartDragPointer);
}
