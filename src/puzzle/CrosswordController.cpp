// The crossword play screen: references, board load and save, clues, frame pacing and the state step.
#include "puzzle/CrosswordController.h"

#include <algorithm>

#include "content/Tournaments.h"
#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "onboarding/OnboardingController.h"
#include "platform/Animation.h"
#include "platform/Camera.h"
#include "platform/Colliders.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "puzzle/ItemController.h"
#include "puzzle/PlayboardController.h"
#include "storage/Prefs.h"
#include "storage/Scores.h"
#include "ui/UIController.h"

namespace {

// The three boards that teach the game: the first levels are always these, whatever was built ahead.
const char* const kFixedBoards[3] = {
    R"({"sX":4,"sY":4,"playWords":[)"
    R"({"w":"PLAY","id":74849,"sX":1,"sY":2,"d":3,"f":0,"c":0,"wp":1},)"
    R"({"w":"CLUE","id":18368,"sX":2,"sY":1,"d":5,"f":0,"c":0,"wp":1},)"
    R"({"w":"KEY","id":54171,"sX":1,"sY":4,"d":3,"f":0,"c":0,"wp":1}],)"
    R"("charArr":" U  ALPY C  YEK ","conArr":" 0  0X0I 0  0X0 ","tWords":3,"bFit":4.0,"extraC":0})",
    R"({"sX":4,"sY":4,"playWords":[)"
    R"({"w":"EARN","id":30829,"sX":1,"sY":3,"d":3,"f":0,"c":0,"wp":1},)"
    R"({"w":"STAR","id":94970,"sX":2,"sY":1,"d":5,"f":0,"c":0,"wp":1},)"
    R"({"w":"WIN","id":111310,"sX":4,"sY":1,"d":5,"f":0,"c":0,"wp":1}],)"
    R"("charArr":" R I S WRAEN T  ","conArr":" 0 0 0 00X0X 0  ","tWords":3,"bFit":4.0,"extraC":0})",
    R"({"sX":5,"sY":5,"playWords":[)"
    R"({"w":"JEWEL","id":53387,"sX":1,"sY":5,"d":3,"f":0,"c":0,"wp":1},)"
    R"({"w":"PRIZE","id":77844,"sX":2,"sY":1,"d":5,"f":0,"c":0,"wp":1},)"
    R"({"w":"GOAL","id":42064,"sX":5,"sY":2,"d":5,"f":0,"c":0,"wp":1},)"
    R"({"w":"TRY","id":104243,"sX":1,"sY":2,"d":3,"f":0,"c":0,"wp":1}],)"
    R"("charArr":" Z   YRT A I  G P  OEEJWL","conArr":" 0   0X0 0 0  0 0  00X00X",)"
    R"("tWords":4,"bFit":4.0,"extraC":0})",
};

// Takes (time, value) pairs in seconds; the other two fields of each key stay 0.
engine::AnimationCurve flatCurve(std::initializer_list<std::pair<float, float>> keys) {
    std::vector<engine::Keyframe> frames;
    for (const auto& [t, v] : keys) frames.push_back({t, v, 0, 0});
    return engine::AnimationCurve(std::move(frames));
}

std::shared_ptr<engine::AnimationClip> makeClip(
    const char* name, std::initializer_list<std::pair<const char*, engine::AnimationCurve>> curves) {
    auto clip = std::make_shared<engine::AnimationClip>(name);
    for (const auto& [property, curve] : curves) clip->setCurve("", property, curve);
    return clip;
}

// Null until the score record exists, so callers must check.
Scores* localScores() {
    return GameModel::gameScores ? &GameModel::gameScores->local : nullptr;
}

// Missing scores read as 0 games, the same as a new player, which leads loadBoard to the first
// fixed board.
int32_t gamesPlayed() {
    const Scores* s = localScores();
    return s ? s->tgp : 0;
}

}  // namespace

// Returns an empty string outside 0 to 2, which also keeps the index inside the three-entry table.
std::string CrosswordController::fixedBoardText(int32_t gamesPlayed) {
    if (gamesPlayed < 0 || gamesPlayed > 2) return {};
    return kFixedBoards[gamesPlayed];
}

// Makes a replacement for the current mode, tested in the same order as the slot choice in
// loadBoard: tournament, daily, level. A tournament first tries the board text stored for its
// current index, and a new board is built if that is missing or unreadable.
std::string CrosswordController::newBoardOfKind() {
    // Parses into a scratch board, so testing a candidate leaves the board in play untouched.
    const auto readsWithWords = [](const std::string& text) {
        Playboard b;
        return b.unBundlePlayboard(text) && !b.playWords.empty();
    };
    const int32_t tgp = gamesPlayed();
    const Prefs* p = GameModel::gamePrefs.get();
    std::string text;
    if (GameModel::inTournament) {
        const auto* all = GameModel::theTournaments.get();
        const int32_t idx = all ? all->curTournamentIdx() : -1;
        const int32_t board = p ? p->tBIdx : 0;
        // The index and the board number come from separate records, so both are checked against
        // the lists before use.
        if (idx >= 0 && static_cast<size_t>(idx) < all->tourns.size()) {
            const Tournament& t = all->tourns[static_cast<size_t>(idx)];
            if (board >= 0 && static_cast<size_t>(board) < t.pbrds.size() &&
                readsWithWords(t.pbrds[static_cast<size_t>(board)]))
                return t.pbrds[static_cast<size_t>(board)];
        }
        // The tournament's sizes by board number: two boards each of 6 to 9, then 10.
        text = GameModel::buildBoardNow(false, std::min(10, 6 + std::max(0, board) / 2), 1,
                                        GameModel::maxSkillTier());
    } else if (GameModel::playingDaily) {
        // One size above the level board, held between 7 and 11: a level size of 5 gives 7, and 8
        // gives 9.
        const int32_t size = std::min(std::max(GameModel::hwBoardSize(tgp) + 1, 7), 11);
        text = GameModel::buildBoardNow(true, size, 1, GameModel::maxSkillTier());
    } else {
        text = GameModel::buildBoardNow(false, GameModel::hwBoardSize(tgp),
                                        GameSetupController::batchDifficulty(tgp, false),
                                        GameModel::maxSkillTier());
    }
    // Without a library that gives any board, the first fixed board is still a board to play.
    return text.empty() ? fixedBoardText(0) : text;
}

// ---------------------------------------------------------------- references and life cycle

bool CrosswordController::readFields(engine::ComponentFields& f) {
    // The chain stops at the first reference that fails, leaving the later ones unset. The clue
    // object is not among them; resolveSceneReferences finds it by name.
    return f.ref("playboardController", &playboardObject_) && f.ref("playboardSprite", &playboardSprite) &&
           f.ref("hintsRoot", &hintsRoot) && f.ref("reportClueButton", &reportButtonObject_) &&
           f.ref("goldIndicator", &goldIndicator) && f.ref("pickTileDialog", &pickTileDialog) &&
           f.ref("lightningController", &lightningController) &&
           f.ref("celeController", &celebrationsObject_);
}

// Moves the object references of a copied pane over to the copy's own objects. A new object
// reference into the pane has to join this list, or the copy would go on using the source's
// object.
void CrosswordController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    for (engine::GameObject** r :
         {&playboardObject_, &playboardSprite, &hintsRoot, &reportButtonObject_, &goldIndicator,
          &pickTileDialog, &lightningController, &celebrationsObject_, &clueObject_})
        *r = remap(*r);
    // Component pointers into the source tree are found again from the copy's objects.
    playboardController = nullptr;
    // Cleared pointers make resolveSceneReferences look again, since it fills in just the empty
    // ones. Left as they were, the copy would animate and label the source pane.
    reportClueButton = nullptr;
    wordRemainText = nullptr;
    burstClueAnimation = nullptr;
    wordsRemainAnimation = nullptr;
}

// Must run before resolveSceneReferences, which hands three of these clips to the label
// animations.
void CrosswordController::buildClips() {
    // Brightens the clue to six times its colour at 0.15 s and back by 0.3 s. showClueAfterBurst
    // waits the same 0.15 s, so the text changes at the peak; change the two together.
    burstClue_ = makeClip("BurstClue", {{"faceColor.r", flatCurve({{0, 1}, {0.15f, 6}, {0.3f, 1}})},
                                        {"faceColor.g", flatCurve({{0, 1}, {0.15f, 6}, {0.3f, 1}})},
                                        {"faceColor.b", flatCurve({{0, 1}, {0.15f, 6}, {0.3f, 1}})}});
    // The alpha reaches 0 at 0.15 s, the moment showClueAfterBurst swaps the text, so the old clue
    // fades out and the new one fades in.
    burstClueL_ = makeClip("BurstClueL", {{"faceColor.a", flatCurve({{0, 1}, {0.15f, 0}, {0.3f, 1}})}});
    burstWR_ = makeClip("BurstWR", {{"outlineColor.r", flatCurve({{0, 1}, {0.3f, 8}, {0.6f, 1}})},
                                    {"outlineColor.g", flatCurve({{0, 1}, {0.3f, 8}, {0.6f, 1}})},
                                    {"outlineColor.b", flatCurve({{0, 1}, {0.3f, 8}, {0.6f, 1}})}});
    // The letter holds its colour until 1.65 s, when the face glow is back at 1, and then fades to
    // 0 by 1.95 s.
    const auto bulbText = flatCurve({{0.15f, 1}, {1.65f, 1}, {1.95f, 0}});
    lightBulbAnimationClip =
        makeClip("BulbTile", {{"faceColor.r", flatCurve({{0.15f, 3}, {0.6f, 7}, {0.65f, 10}, {1.65f, 1}})},
                              {"faceColor.g", flatCurve({{0.15f, 1}, {0.6f, 7}, {0.65f, 10}, {1.65f, 1}})},
                              {"faceColor.b", flatCurve({{0.15f, 1}, {0.6f, 1}, {0.65f, 10}, {1.65f, 1}})},
                              {"color.r", bulbText},
                              {"color.g", bulbText},
                              {"color.b", bulbText}});
    // The outline outlasts the letter: face and text reach 0 at 0.45 s, while the outline is still
    // at 96 and takes until 0.75 s to go out.
    const auto outline = flatCurve({{0.15f, 1}, {0.25f, 96}, {0.45f, 96}, {0.75f, 0}});
    const auto face = flatCurve({{0.15f, 1}, {0.25f, 16}, {0.4f, 16}, {0.45f, 0}});
    const auto text = flatCurve({{0.15f, 1}, {0.25f, 1}, {0.4f, 1}, {0.45f, 0}});
    lightningAnimationClip = makeClip(
        "LightningBlast", {{"outlineColor.r", outline},
                           {"outlineColor.g", outline},
                           {"outlineColor.b", outline},
                           {"outlineColor.a", flatCurve({{0.15f, 1}, {0.25f, 1}, {0.45f, 1}, {0.75f, 0}})},
                           {"faceColor.r", face},
                           {"faceColor.g", face},
                           {"faceColor.b", face},
                           {"color.r", text},
                           {"color.g", text},
                           {"color.b", text}});
}

void CrosswordController::awake() {
    buildClips();
    resolveSceneReferences();
}

// Can run repeatedly, and does so from awake and onEnable: a lookup happens when its pointer is
// still empty, so references wired beforehand win and clips are added once per found animation.
void CrosswordController::resolveSceneReferences() {
    engine::GameObject* pane = gameObject();
    if (!pane) return;
    if (!playboardController && playboardObject_)
        playboardController = playboardObject_->getComponent<PlayboardController>();
    if (!playboardController) playboardController = pane->getComponentInChildren<PlayboardController>(true);
    // Links the board controller back to this screen, unless it already reports to a solve
    // controller.
    if (playboardController && !playboardController->solveController)
        playboardController->solveController = this;
    if (!reportClueButton && reportButtonObject_)
        reportClueButton = reportButtonObject_->getComponent<engine::CircleCollider2D>();
    if (!clueObject_) clueObject_ = pane->findQuiet("Clue");
    if (!burstClueAnimation && clueObject_) {
        burstClueAnimation = clueObject_->getComponent<engine::Animation>();
        if (!burstClueAnimation) burstClueAnimation = clueObject_->addComponent<engine::Animation>();
        // The burst must wait for playClueBurst instead of starting with the pane.
        burstClueAnimation->playAutomatically = false;
        burstClueAnimation->addClip(burstClue_, "BurstClue");
        burstClueAnimation->addClip(burstClueL_, "BurstClueL");
    }
    if (engine::GameObject* remain = pane->findQuiet("WordsRemain")) {
        if (!wordRemainText) wordRemainText = remain->getComponent<engine::Text>();
        if (!wordsRemainAnimation) {
            wordsRemainAnimation = remain->getComponent<engine::Animation>();
            if (!wordsRemainAnimation) wordsRemainAnimation = remain->addComponent<engine::Animation>();
            wordsRemainAnimation->playAutomatically = false;
            wordsRemainAnimation->addClip(burstWR_, "BurstWR");
        }
    }

    // The game flow wires the pane it makes; a pane woken some other way finds its neighbours itself.
    engine::Engine* eng = engine::Engine::current();
    auto global = [eng](const char* name) { return eng ? eng->findGlobal(name) : nullptr; };
    // Comes before the lookups below, because the UI, onboarding, gold and lightning references
    // are taken from the game controller when they are not set.
    if (!gameController)
        if (engine::GameObject* setup = global("GameSetup"))
            gameController = setup->getComponent<GameSetupController>();
    if (!uiController && gameController) uiController = gameController->theUIController;
    if (!onboardingController && gameController) onboardingController = gameController->onboardingController;
    if (!goldIndicator && gameController) goldIndicator = gameController->goldIndicator;
    if (!lightningController && gameController) lightningController = gameController->lightningController;
    if (!pickTileDialog) pickTileDialog = global("PickTileDialog");
    if (!celebrationsObject_) celebrationsObject_ = global("Celebrations");
}

// Puts the screen back to its start each time it is enabled. The board itself is not loaded here:
// update spends its first call on moving to kStateLoad and loads on the next.
void CrosswordController::onEnable() {
    resolveSceneReferences();
    rnd.seed(GameModel::timeSeed());
    state = kStateEnabled;
    curClueID = 0;
    showReportClueButton();
    setLabel("Clue", "");
    setLabel("LevelInfo", "");
    setLabel("WordsInfo", "");
    setLabel("WordsRemain", "0");
    if (playboardController) playboardController->initPlayboardControllerVars();
    GameModel::pbInputAllowed = false;
    // Outside GS_IN_GAME, wordFound and checkBoardComplete return at once, so nothing scores until
    // loadBoard has a board in place.
    GameModel::gameState = GameModel::GS_START_GAME;
    GameModel::suppressOB = true;
    resetBoardState(false);
}

// Takes at most one state step per call. Waiting and handed-over states fall to the default branch
// and stay put until a routine or the player moves them on.
void CrosswordController::update(float dt) {
    if (reportButtonTouched()) reportClue();
    switch (state) {
        case kStateEnabled:
            state = kStateLoad;
            break;
        case kStateLoad:
            loadBoard();
            state = kStatePlaying;
            break;
        case kStatePlaying:
            itemBumpCheck();
            break;
        // Reached when a board finishes without the pause after completion. Input and the clue
        // report are shut off here, one update before the hand-over timer starts.
        case kStateComplete:
            if (playboardController) playboardController->stopCurrentInput();
            curClueID = 0;
            GameModel::pbInputAllowed = false;
            showReportClueButton();
            state = kStateHandOver;
            break;
        case kStateHandOver: {
            const bool celebrations = GameModel::gamePrefs && GameModel::gamePrefs->celebOn;
            // Celebrations get 3.25 s on screen before completeGame, otherwise the finished board
            // stays for 1 s.
            completeCR_ = startRoutine(completeAfterDelay(celebrations ? 3.25f : 1.0f));
            // Leaving kStateHandOver at once keeps the next update from starting a second timer.
            // The pause after completion uses the same waiting state, but there continueAfterPAC
            // ends it.
            state = kStateWaiting;
            break;
        }
        default:
            break;
    }
    timeSinceLastBumpCheck += dt;
}

// ---------------------------------------------------------------- board load and save

void CrosswordController::loadBoard() {
    if (!GameModel::gamePrefs) return;
    Prefs& p = *GameModel::gamePrefs;
    const int32_t tgp = gamesPlayed();
    // Overwrites the level slot on each load while 0, 1 or 2 games are played, so these levels
    // start afresh from the fixed text.
    if (tgp >= 0 && tgp <= 2) p.pbrd = fixedBoardText(tgp);

    // A reference into the player record, so assigning to it below replaces the stored board as
    // well. The order of the mode tests must match saveBoardState, or a board would be saved into
    // another mode's slot.
    std::string& text = GameModel::inTournament ? p.tcBrd : GameModel::playingDaily ? p.dpBrd : p.pbrd;
    if (!GameModel::playboard) GameModel::playboard = std::make_shared<Playboard>();
    Playboard& board = *GameModel::playboard;
    if (!board.unBundlePlayboard(text) || board.playWords.empty()) {
        // A board that cannot be played could never be finished either: a new one of its kind takes
        // its place (and its slot), and the board that happened to be in memory is never played on.
        engine::Log::error(std::string("Stored ") +
                           (GameModel::inTournament   ? "tournament"
                            : GameModel::playingDaily ? "daily"
                                                      : "level") +
                           " board could not be read; playing a new one");
        text = newBoardOfKind();
        // Starts from an empty board, so nothing from the failed read remains. If the new text
        // fails too, the board stays empty, and checkBoardComplete refuses to score a board
        // without words.
        board = Playboard();
        if (board.unBundlePlayboard(text)) {
            // Word use is counted for the replacement here, after it has proved readable.
            GameModel::updateWordUse(text);
            GameModel::SavePrefs(false, true);
        } else {
            board = Playboard();
        }
    }
    // Runs before the draw routine and the remaining-words label, so both work from the repaired
    // board.
    board.repairPlayboard();

    startRoutine(drawAfterLoad());

    if (GameModel::inTournament)
        setLabel("LevelInfo", "Tour " + std::to_string(p.tBIdx + 1));
    else if (GameModel::playingDaily)
        setLabel("LevelInfo", "Daily " + std::to_string(p.dpSlv + 1));
    else
        setLabel("LevelInfo", "Level " + std::to_string(tgp + 1));
    if (GameModel::inTournament)
        updateNumMoves();
    else
        setLabel("WordsInfo", std::to_string(board.tWords) + " Words");

    // From here on found words score. It is set once the board is read and repaired, since
    // wordFound acts on whatever board is in memory.
    GameModel::gameState = GameModel::GS_IN_GAME;
    GameModel::suppressOB = false;
    if (playboardController) playboardController->initPlayboardControllerVars();
    setLabel("WordsRemain", std::to_string(board.wordsRemaining()));
    lastItemBumpTime = static_cast<float>(engine::Time::time());
    timeToNextItemBump = 45;
    // The mosaic button appears from the third level on (two games finished) and in tournaments at
    // any count, but not on a daily board.
    if (uiController && ((tgp >= 2 && !GameModel::playingDaily) || GameModel::inTournament))
        uiController->externalShowMosaicButton(true);
    if (onboardingController) onboardingController->forceOBCheck();
    startRoutine(checkCompleteAfterLoad());
}

// Hint buttons are enabled after the first finished game, so the very first level shows none from
// here.
engine::Routine CrosswordController::drawAfterLoad() {
    co_await waitForTenthSecond;
    if (gameController) gameController->externalForceOBCheck();
    if (playboardController) playboardController->drawPlayboard();
    if (gamesPlayed() > 0) startEnablingItems();
}

// Waits for the draw routine to go first. For an unfinished board checkBoardComplete just saves,
// which also writes a repaired board back to its slot.
engine::Routine CrosswordController::checkCompleteAfterLoad() {
    co_await engine::wait(0.4);
    // A stored board whose words were all found completes as soon as it is on screen.
    if (state == kStatePlaying) checkBoardComplete();
}

// Writes the board in memory to the slot of the current mode, chosen as in loadBoard. Does nothing
// until both the player record and a board exist.
void CrosswordController::saveBoardState() {
    if (!GameModel::gamePrefs || !GameModel::playboard) return;
    Prefs& p = *GameModel::gamePrefs;
    std::string& slot = GameModel::inTournament ? p.tcBrd : GameModel::playingDaily ? p.dpBrd : p.pbrd;
    slot = GameModel::playboard->bundlePlayboard();
    GameModel::SavePrefs(true, true);
}

// ---------------------------------------------------------------- labels, clue and buttons

engine::Text* CrosswordController::label(const char* child) const {
    engine::GameObject* pane = gameObject();
    engine::GameObject* o = pane ? pane->findQuiet(child) : nullptr;
    return o ? o->getComponent<engine::Text>() : nullptr;
}

void CrosswordController::setLabel(const char* child, const std::string& text) {
    if (engine::Text* t = label(child)) t->text = text;
}

// Buttons are found by number, 3 giving "Item3". In this code 2 is the glass, 3 the clue button
// and 10 the definition button.
ItemController* CrosswordController::itemButton(int32_t itemNum) const {
    engine::GameObject* pane = gameObject();
    engine::GameObject* o = pane ? pane->findQuiet("Item" + std::to_string(itemNum)) : nullptr;
    return o ? o->getComponent<ItemController>() : nullptr;
}

void CrosswordController::setItemState(int32_t itemNum, int32_t itemState) {
    if (ItemController* item = itemButton(itemNum)) item->state = itemState;
}

void CrosswordController::resetBoardState(bool leavingBoard) {
    // Stopped before the buttons are hidden; a routine still running could bring them back
    // afterwards.
    if (enableItemsCR) stopRoutine(enableItemsCR);
    enableItemsCR.clear();
    const int32_t s = leavingBoard ? ItemController::kHidden : ItemController::kHiddenNow;
    for (int32_t item : {0, 1, 2, 3, 10}) setItemState(item, s);
}

// Shown for a clue that has an id and is not yet reported, once a game has been finished. Call it
// after changing curClueID, because the button does not follow the id by itself.
void CrosswordController::showReportClueButton() {
    if (!reportButtonObject_) return;
    const auto& reported = GameModel::reportedClues;
    const bool show = curClueID != 0 && gamesPlayed() != 0 &&
                      std::find(reported.begin(), reported.end(), curClueID) == reported.end();
    if (auto* animator = reportButtonObject_->getComponent<engine::Animator>())
        animator->setBool(GameModel::deviceType != 0 ? "Show4" : "Show5", show);
}

bool CrosswordController::reportButtonTouched() const {
    if (!reportClueButton || !reportClueButton->isActiveAndEnabled()) return false;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return false;
    auto inside = [&](engine::Vec2 screen) {
        // The collider is tested in world space, so the screen position is converted first.
        const engine::Vec3 w = camera->screenToWorld({screen.x, screen.y, 0});
        return reportClueButton->overlapPoint({w.x, w.y});
    };
    // A press counts once, when it starts: holding a finger on the button is not a stream of reports.
    if (engine::Input::touchCount() > 0) {
        // While a tile is held, a touch on the button does not count, so dragging across it
        // reports nothing.
        if (GameModel::haveTile) return false;
        for (const engine::Touch& t : engine::Input::touches())
            if (t.phase == engine::TouchPhase::Began && inside(t.position)) return true;
        // With a finger down the mouse is not consulted, so one press cannot be read through both
        // paths.
        return false;
    }
    return engine::Input::getMouseButtonDown(0) && inside(engine::Input::mousePosition());
}

void CrosswordController::reportClue() {
    if (uiController) uiController->hitButtonForced("reportclue");
}

void CrosswordController::playClueBurst() {
    if (!burstClueAnimation) return;
    engine::Text* clue = label("Clue");
    // Dark skins dip the alpha instead of brightening a light text.
    const bool light = clue && clue->color.r > 0.5f;
    burstClueAnimation->play(light ? "BurstClue" : "BurstClueL");
}

// Takes the clue by value: the routine resumes after its caller has returned, when a reference to
// the caller's text would dangle.
engine::Routine CrosswordController::showClueAfterBurst(std::string clue) {
    co_await engine::wait(0.15);
    setLabel("Clue", clue);
    showReportClueButton();
}

// Shows the touched word's clue and sets buttons 3 and 10 to match. A word missing from the
// library clears the clue and hides both; a hidden clue on an unsolved word offers button 3 free;
// otherwise the clue is shown and the buttons follow the word's state.
void CrosswordController::wordTouched(int32_t wordIdx) {
    if (!GameModel::playboard || !GameModel::gamePrefs) return;
    Playboard& board = *GameModel::playboard;
    if (wordIdx < 0 || wordIdx >= static_cast<int32_t>(board.playWords.size())) return;
    PlayWord& word = board.playWords[wordIdx];
    const Prefs& p = *GameModel::gamePrefs;
    const WordLibrary* lib = GameModel::theWordLibrary.get();
    // Without a library the iterator is a placeholder; the test below checks the library first, so
    // it is not compared.
    auto it = lib ? lib->words.find(word.id) : decltype(lib->words.end()){};
    if (!lib || it == lib->words.end()) {
        curClueID = 0;
        showReportClueButton();
        setLabel("Clue", "");
        setItemState(3, ItemController::kHidden);
        setItemState(10, ItemController::kHidden);
        return;
    }
    const Word& libWord = it->second;
    if ((word.c & CLUE_HIDDEN) && word.f != 1) {
        curClueID = 0;
        showReportClueButton();
        setLabel("Clue", "");
        setItemState(3, ItemController::kOfferedFree);
        setItemState(10, ItemController::kHidden);
        return;
    }
    const auto [clueId, clueText] = libWord.getLocalizedClue(p.cLoc, (word.c & CLUE_SECOND_SHOWING) ? 2 : 1);
    engine::Text* shown = label("Clue");
    // Touching a word whose clue is already on screen starts no new burst, but the buttons below
    // are still brought up to date.
    if (!shown || shown->text != clueText) {
        playClueBurst();
        curClueID = clueId;
        // A burst still waiting for another word would otherwise put its older clue over this one.
        if (clueCR_) stopRoutine(clueCR_);
        clueCR_ = startRoutine(showClueAfterBurst(clueText));
    }
    // During the first game the clue text works, but the item buttons are left alone.
    if (gamesPlayed() < 1) return;
    if (word.f == 1) {
        setItemState(3, ItemController::kHidden);
        showDefButtonIfAble(wordIdx);
        return;
    }
    setItemState(10, ItemController::kHidden);
    int32_t clueButton = ItemController::kHidden;
    // A second clue already bought is offered free, one not yet bought at kOffered; a word without
    // one keeps the button hidden.
    if (libWord.hasSecondClue(p.cLoc))
        clueButton = (word.c & CLUE_SECOND_BOUGHT) ? ItemController::kOfferedFree : ItemController::kOffered;
    setItemState(3, clueButton);
}

// Starts from hidden and sets button 10 in all cases, so a failed check also removes a button left
// by the previous word. It needs a network connection, a valid word index and the word in the
// library.
void CrosswordController::showDefButtonIfAble(int32_t wID) {
    int32_t s = ItemController::kHidden;
    const Playboard* board = GameModel::playboard.get();
    const WordLibrary* lib = GameModel::theWordLibrary.get();
    if (GameModel::hasNetworkConnection() && board && lib && GameModel::gamePrefs && wID >= 0 &&
        wID < static_cast<int32_t>(board->playWords.size())) {
        auto it = lib->words.find(board->playWords[wID].id);
        if (it != lib->words.end()) {
            const std::string clue = it->second.getLocalizedClue(GameModel::gamePrefs->cLoc, 1).second;
            // A clue that points at the second meaning ("... (2)") would give the definition away.
            const bool marked = clue.size() >= 4 && clue.compare(clue.size() - 3, 3, "(2)") == 0;
            // "Flying mammal (2)" ends in the mark and keeps the button hidden. The length test
            // means a clue consisting of "(2)" alone does not count as marked.
            if (!marked) s = ItemController::kOfferedFree;
        }
    }
    setItemState(10, s);
}

void CrosswordController::revealTileTouched(Coord cell) {
    // The glass pick: the armed button pays and applies itself at the picked cell.
    if (GameModel::pbInputType != 1) return;
    if (ItemController* glass = itemButton(2)) {
        // The cell is set before the state, so the button has its target when it executes.
        glass->boardTouch = cell;
        glass->state = ItemController::kExecuteNow;
    }
}

void CrosswordController::updateNumMoves() {
    const int32_t moves = GameModel::gamePrefs ? GameModel::gamePrefs->tMvs : 0;
    setLabel("WordsInfo", std::to_string(moves) + " Moves");
}

void CrosswordController::dropCurrentTile() {
    if (playboardController) playboardController->stopCurrentInput();
}

void CrosswordController::externalAdvanceOnboarding() {
    if (onboardingController) onboardingController->advanceState();
}

// ---------------------------------------------------------------- frame pacing

void CrosswordController::changeFrameInterval(int32_t interval) {
    // Cancels a pending slowdown, which would otherwise overwrite the interval set here when its
    // delay ran out.
    if (fastAnimationCR) stopRoutine(fastAnimationCR);
    fastAnimationCR.clear();
    if (uiController) uiController->changeFrameInterval(interval);
}

void CrosswordController::fastAnimationDoneExternal(float delay) {
    // While a slowdown is pending, further requests are dropped and the first delay stands.
    if (fastAnimationCR && fastAnimationCR.running()) return;
    fastAnimationCR = startRoutine(slowDownAfterDelay(delay));
}

engine::Routine CrosswordController::slowDownAfterDelay(float delay) {
    co_await engine::wait(delay);
    // Forgets its own handle first, so a later changeFrameInterval has no ended routine to stop.
    fastAnimationCR.clear();
    // Goes to interval 3 during load or play and outside onboarding. Once the board is complete
    // the current interval stays, which leaves the celebration at the interval of 1 it asked for.
    if (state <= kStatePlaying && !GameModel::runningOB && uiController) uiController->changeFrameInterval(3);
}
