// The play screen's hint items: when the buttons come up, what each item does to the board, the clue
// switch, the definition lookup and the idle reminder.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/GameModel.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "puzzle/CrosswordController.h"
#include "puzzle/DefinitionLookup.h"
#include "puzzle/ItemController.h"
#include "puzzle/PlayboardController.h"
#include "storage/Prefs.h"
#include "ui/UIController.h"

namespace {

constexpr int32_t kKindBulb = 0;
// The spend type reported to analytics is this base plus the item number, so a zap (1) is sent as
// 202 and a definition lookup (10) as 211.
constexpr int32_t kKindGlass = 1;
constexpr int32_t kZapReveals = 3;
constexpr int32_t kSpendTypeBase = 201;

// Events raised before analytics is ready are dropped, not queued.
void logEvent(const std::string& name, std::vector<engine::AnalyticsParam> params = {}) {
    if (!GameModel::analyticsReady) return;
    engine::Services::analytics().logEvent(name, params);
}

engine::GameObject* globalObject(const char* name) {
    engine::Engine* eng = engine::Engine::current();
    return eng ? eng->findGlobal(name) : nullptr;
}

// With no preferences loaded the sound counts as off, so callers need no null check of their own.
bool sfxOn() {
    return GameModel::gamePrefs && GameModel::gamePrefs->sfxOn == 1;
}

// The item code here tests this before it saves: a reveal can finish the board, and a finished
// board must not be stored again as one still in play.
bool gameEnded() {
    return GameModel::gameState == GameModel::GS_GAME_ENDED;
}

}  // namespace

// ---------------------------------------------------------------- dispatch

void CrosswordController::executeItem(int32_t itemNum, Coord touchPt, bool trackUse, bool accountedFor) {
    switch (itemNum) {
        case ItemController::kBulb: {
            // giveHint returns -1 when no letter could be placed. The bulb then plays nothing,
            // counts no tournament move and saves nothing.
            const int32_t idx = giveHint(true);
            if (idx >= 0 && GameModel::playboard) {
                const Coord c = GameModel::playboard->xyFromBoardIndex(idx);
                playOnLetter(c.x, c.y, lightBulbAnimationClip);
                playSound("BulbSFX");
                countTournamentMove();
                if (!gameEnded()) saveBoardState();
            }
            break;
        }
        case ItemController::kZap:
            changeFrameInterval(1);
            // zapChain counts its reveals in this member, so it must be back at 0 before the
            // routine starts. Left at 3 by an earlier zap, the new chain would end without a
            // reveal.
            lHintsGiven = 0;
            startRoutine(zapChain());
            // The whole chain costs one move, counted as it starts, however many letters it goes
            // on to reveal.
            countTournamentMove();
            break;
        case ItemController::kGlass:
            glassReveal(touchPt);
            countTournamentMove();
            break;
        case ItemController::kSwap:
            swapClues();
            break;
        case ItemController::kDefinition:
            startDefinitionLookup();
            break;
        default:
            break;
    }
    // Using an item shows the player knows the buttons, so the idle reminder starts over with its
    // long 45 second spell.
    lastItemBumpTime = static_cast<float>(engine::Time::time());
    timeToNextItemBump = 45;
    if (trackUse && !accountedFor) GameModel::analyticsConsumeVC(0, itemNum + kSpendTypeBase, 1);
}

void CrosswordController::showOutOfGoldDialog() {
    if (uiController) uiController->showOutOfGoldDialog();
}

void CrosswordController::countTournamentMove() {
    if (!GameModel::inTournament || !GameModel::gamePrefs) return;
    GameModel::gamePrefs->tMvs += 1;
    updateNumMoves();
}

// ---------------------------------------------------------------- the shared reveal

int32_t CrosswordController::giveHint(bool updateClue) {
    Playboard* pb = GameModel::playboard.get();
    if (!pb) return -1;
    const std::vector<Coord> cells = pb->getHintableTiles(GameModel::gameState == GameModel::GS_IN_GAME);
    // An empty list must stop here, because the draw below needs at least one cell to index. The
    // draw also relies on range leaving out its upper end.
    if (cells.empty()) return -1;
    const Coord c = cells[static_cast<size_t>(rnd.range(0, static_cast<int>(cells.size())))];
    return revealTileAtXY(kKindBulb, c.x, c.y, updateClue);
}

int32_t CrosswordController::revealTileAtXY(int32_t kind, int32_t x, int32_t y, bool updateClue) {
    Playboard* pb = GameModel::playboard.get();
    if (!pb) return -1;
    // Only a movable tile can be revealed: a locked or crossing letter already stands where it belongs.
    if (pb->controlCharAtXY(x, y) != '0') return -1;
    // The first word through the cell that can supply the needed letter decides the reveal. A word
    // without a usable source is passed over and the search goes on, so -1 comes back only after
    // all words have failed.
    for (int32_t w = 0; w < static_cast<int32_t>(pb->playWords.size()); ++w) {
        if (!pb->xyIsInWord(w, x, y)) continue;
        const PlayWord& word = pb->playWords[static_cast<size_t>(w)];
        const int32_t pos = pb->wordCharIndexFromXY(w, x, y);
        if (pos < 0 || pos >= word.length()) continue;
        const char needed = word.w[static_cast<size_t>(pos)];
        // Where the letter is taken from: the cell itself when it already shows it, else a movable cell
        // of the word whose own letter is wrong there, else any movable cell showing it.
        std::optional<Coord> from;
        // Take SEEN shown as SNEE, all movable, with the second cell to reveal. It needs E. The
        // third cell shows E but is right there, so it is only kept as anyFrom; the last cell
        // shows E where N belongs, so it becomes the source. The swap gives SEEN, while taking the
        // third cell's E would have given SENE and spoiled a correct letter.
        std::optional<Coord> anyFrom;
        if (pb->charFromXY(x, y) == needed) from = Coord{x, y};
        for (int32_t n = 0; n < word.length() && !from; ++n) {
            const Coord c = pb->xyForWordCharIndex(w, n);
            if (pb->controlCharAtXY(c.x, c.y) != '0' || pb->charFromXY(c.x, c.y) != needed) continue;
            if (!anyFrom) anyFrom = c;
            if (word.w[static_cast<size_t>(n)] != needed) from = c;
        }
        if (!from) from = anyFrom;
        if (!from) continue;

        // A bulb or zap leaves a letter that already stands in its cell alone and only locks it.
        // The glass goes through swapChars even then, with the same cell as both ends.
        if (kind == kKindGlass || !(*from == Coord{x, y})) {
            if (playboardController)
                playboardController->swapChars(kind, x, y, from->x, from->y);
            else
                std::swap(pb->charArr[static_cast<size_t>(pb->boardIndexFromXY(x, y))],
                          pb->charArr[static_cast<size_t>(pb->boardIndexFromXY(from->x, from->y))]);
        }
        // Any control character but '0' takes the cell out of play for this method: it can neither
        // be revealed again nor serve as the source of a later swap.
        pb->conArr[static_cast<size_t>(pb->boardIndexFromXY(x, y))] = 'I';
        if (playboardController) playboardController->setTileFound(PlayboardController::tileName(x, y), true);
        if (updateClue) {
            // The buttons move to the revealed word, so the word they act on becomes the active one.
            GameModel::activeWord = w;
            wordTouched(w);
        }
        // The revealed letter may be the last one the word was lacking, so each reveal asks the
        // board view to check that word.
        if (playboardController)
            playboardController->checkWordExternal(kind == kKindGlass ? 0.95f : 0.35f, w);
        return pb->boardIndexFromXY(x, y);
    }
    return -1;
}

void CrosswordController::playOnLetter(int32_t x, int32_t y,
                                       const std::shared_ptr<engine::AnimationClip>& clip) {
    if (!playboardSprite || !clip) return;
    engine::GameObject* letter =
        playboardSprite->findQuiet("Letters/" + PlayboardController::tileName(x, y) + "/Char");
    // The effect is decoration only: a letter that is absent or inactive is skipped, and the
    // reveal itself stands.
    if (!letter || !letter->activeInHierarchy()) return;
    auto* anim = letter->getComponent<engine::Animation>();
    // Letters get their Animation component on first use. Automatic play is turned off so that
    // only the explicit play call below starts a clip.
    if (!anim) {
        anim = letter->addComponent<engine::Animation>();
        anim->playAutomatically = false;
    }
    // A letter can be animated more than once, so the clip is added only if the component does not
    // hold it yet.
    if (!anim->getClip(clip->name)) anim->addClip(clip, clip->name);
    anim->play(clip->name);
}

void CrosswordController::playSound(const char* object) {
    if (!sfxOn()) return;
    engine::GameObject* o = globalObject(object);
    if (auto* sound = o ? o->getComponent<engine::AudioSource>() : nullptr) sound->play();
}

// ---------------------------------------------------------------- zap

engine::Routine CrosswordController::zapChain() {
    // Counted from the start and leaving out frame rounding, the reveals come at 0.10, 0.35 and
    // 0.60 s and their bolts at 0.25, 0.50 and 0.75 s. One more tenth passes before the loop ends
    // and the board is saved.
    while (true) {
        co_await waitForTenthSecond;
        if (lHintsGiven >= kZapReveals) break;
        // Only the last reveal moves the clue line to its word.
        const bool last = lHintsGiven == kZapReveals - 1;
        // The count goes up before the reveal is tried, so a failed try uses up a turn too. That
        // ends the loop after three tries even when the board has nothing left to reveal.
        lHintsGiven += 1;
        // The next reveal waits for this one's bolt, so the three strike about 0.25 s apart.
        const Coord c = zapReveal(last);
        // An empty Coord stands for no reveal. Only x is tested, which relies on revealed cells
        // having an x other than 0.
        if (c.x == 0) continue;
        co_await engine::wait(0.15);
        strikeBolt(c.x, c.y);
    }
    // One save covers all the reveals of the chain.
    if (!gameEnded()) saveBoardState();
}

Coord CrosswordController::zapReveal(bool updateClue) {
    Playboard* pb = GameModel::playboard.get();
    if (!pb || pb->availableTiles() <= 0) return {};
    const int32_t idx = giveHint(updateClue);
    if (idx < 0) return {};
    const Coord c = pb->xyFromBoardIndex(idx);
    playOnLetter(c.x, c.y, lightningAnimationClip);
    return c;
}

void CrosswordController::strikeBolt(int32_t x, int32_t y) {
    if (!playboardController) return;
    const engine::Vec3 tile = playboardController->tilePositionFromXY(x, y, false);
    float z = tile.z;
    // The bolt ends at the depth of the letter itself; the tile position's own depth serves only
    // when the letter object is not found.
    if (engine::GameObject* letter =
            playboardSprite
                ? playboardSprite->findQuiet("Letters/" + PlayboardController::tileName(x, y) + "/Char")
                : nullptr)
        z = letter->worldPosition().z;
    engine::Services::lightning().strike({tile.x, 16, 10}, {tile.x, tile.y, z});
    if (!sfxOn()) return;
    engine::GameObject* o = globalObject("LightningSFX");
    if (!o) return;
    std::vector<engine::AudioSource*> sounds;
    o->getComponentsInChildren(sounds, false);
    // The random pick below needs at least one sound to index.
    if (sounds.empty()) return;
    sounds[static_cast<size_t>(rnd.range(0, static_cast<int>(sounds.size())))]->play();
}

// ---------------------------------------------------------------- glass

void CrosswordController::preExecuteItem(int32_t itemNum) {
    if (itemNum != ItemController::kGlass) return;
    changeFrameInterval(1);
    // A nonzero input type makes the next touch pick a target cell, and it also holds back the
    // idle reminder. It is set before the dialog check, so picking works without the dialog too.
    GameModel::pbInputType = 1;
    if (!pickTileDialog) return;
    pickTileDialog->transform().localPosition =
        GameModel::deviceType != 0 ? engine::Vec3{0, 365, 0} : engine::Vec3{0, 432, 0};
    if (auto* anim = pickTileDialog->getComponent<engine::Animation>()) anim->play("OBPaneInAnimation");
}

void CrosswordController::cancelItem(int32_t itemNum) {
    if (itemNum != ItemController::kGlass) return;
    pickTileDialogOut();
}

void CrosswordController::pickTileDialogOut() {
    // Reset ahead of the dialog check, so the board leaves picking mode even when there is no
    // dialog to animate.
    GameModel::pbInputType = 0;
    if (!pickTileDialog) return;
    if (auto* anim = pickTileDialog->getComponent<engine::Animation>()) anim->play("OBPaneOutAnimation");
}

void CrosswordController::glassReveal(Coord cell) {
    // Picking ends first, whatever the chosen cell turns out to hold.
    pickTileDialogOut();
    Playboard* pb = GameModel::playboard.get();
    if (!pb) return;
    // Crossings take their own branch because revealTileAtXY accepts only movable cells. A
    // crossing that holds no coin is left as it is.
    if (!pb->crosspointFromXY(cell.x, cell.y)) {
        if (revealTileAtXY(kKindGlass, cell.x, cell.y, true) >= 0) playSound("GlassSFX");
    } else if (pb->controlCharAtXY(cell.x, cell.y) == 'H') {
        // A coin under a crossing: the glass uncovers it, which pays it.
        pb->conArr[static_cast<size_t>(pb->boardIndexFromXY(cell.x, cell.y))] = 'X';
        if (playboardController)
            playboardController->setTileFound(PlayboardController::tileName(cell.x, cell.y), true);
    }
    if (!gameEnded()) saveBoardState();
}

// ---------------------------------------------------------------- clue switch

bool CrosswordController::canSwapClues() const {
    const Playboard* pb = GameModel::playboard.get();
    const WordLibrary* lib = GameModel::theWordLibrary.get();
    const int32_t w = GameModel::activeWord;
    if (!pb || !lib || !GameModel::gamePrefs || GameModel::gameState != GameModel::GS_IN_GAME) return false;
    // The active word index may not fit the current board, so it is checked before it is used to
    // index the words.
    if (w < 0 || w >= static_cast<int32_t>(pb->playWords.size())) return false;
    const PlayWord& word = pb->playWords[static_cast<size_t>(w)];
    // The library must hold the word's id, since swapClues fetches the entry with at(), which
    // throws on a missing key.
    return word.f != 1 && lib->words.count(word.id) > 0;
}

void CrosswordController::swapClues() {
    if (!canSwapClues()) return;
    PlayWord& word = GameModel::playboard->playWords[static_cast<size_t>(GameModel::activeWord)];
    const Word& libWord = GameModel::theWordLibrary->words.at(word.id);
    // Repeated presses take word.c from hidden to 0 (clue 1), then to bought and showing (clue 2),
    // then to bought alone (clue 1). From there it alternates between the last two.
    int32_t clueNumber = 1;
    if (word.c == CLUE_HIDDEN) {
        // The first look at a hidden clue is free; the second clue is then offered at its price.
        word.c = 0;
        setItemState(ItemController::kSwap, ItemController::kOffered);
    } else {
        // The showing bit decides the direction, not the bought bit, which stays set after the
        // first switch to the second clue.
        if (word.c & CLUE_SECOND_SHOWING) {
            word.c = CLUE_SECOND_BOUGHT;
        } else {
            clueNumber = 2;
            word.c = CLUE_SECOND_BOUGHT | CLUE_SECOND_SHOWING;
        }
        // Bought once, switching back and forth is free.
        setItemState(ItemController::kSwap, ItemController::kOfferedFree);
    }
    const auto [clueId, clueText] = libWord.getLocalizedClue(GameModel::gamePrefs->cLoc, clueNumber);
    curClueID = clueId;
    // A clue change still waiting for its burst is stopped, or its older text could replace the
    // new one on quick presses.
    if (clueCR_) stopRoutine(clueCR_);
    clueCR_ = startRoutine(showClueAfterBurst(clueText));
    playClueBurst();
    if (!gameEnded()) saveBoardState();
    playSound("SwapSFX");
}

// ---------------------------------------------------------------- definition lookup

void CrosswordController::startDefinitionLookup() {
    const Playboard* pb = GameModel::playboard.get();
    const int32_t w = GameModel::activeWord;
    // One lookup runs at a time: a press while gettingDef is set is ignored.
    if (!pb || w < 0 || w >= static_cast<int32_t>(pb->playWords.size()) || gettingDef) return;
    gettingDef = true;
    // The answer comes frames later; a screen that was closed meanwhile drops it and can ask again.
    auto alive = std::make_shared<bool>(true);
    // The flag is shared by this callback and the answer below, and whichever runs first turns it
    // off for the other. A late answer therefore never touches a closed screen, and a later close
    // does not clear gettingDef for a newer lookup.
    releaseOnDisable([this, alive] {
        if (!*alive) return;
        *alive = false;
        gettingDef = false;
    });
    DefinitionLookup lookup;
    lookup.lookUp(pb->playWords[static_cast<size_t>(w)].w, [this, alive](const DefinitionResult& result) {
        if (!*alive) return;
        *alive = false;
        gettingDef = false;
        // A failure is only logged. The result is still passed on to the definition pane with
        // whatever text it carries.
        if (result.failed())
            engine::Log::info("No definition for the word: " +
                              std::to_string(static_cast<int>(result.failure)));
        showDefinition(result.word, result.definition);
    });
    logEvent("get_definition");
}

void CrosswordController::showDefinition(const std::string& word, const std::string& text) {
    // Word and text are stored before the button press, so they are in place when the pane comes
    // up.
    GameModel::defWord = word;
    GameModel::defDefinition = text;
    if (uiController) uiController->hitButtonDebounced("definition");
}

// ---------------------------------------------------------------- enabling schedule and idle bump

void CrosswordController::startEnablingItems() {
    // A schedule still running is stopped first, so that two of them never set the same buttons.
    if (enableItemsCR) stopRoutine(enableItemsCR);
    enableItemsCR = startRoutine(enableItems());
}

engine::Routine CrosswordController::enableItems() {
    const int32_t tgp = GameModel::localGamesPlayed();
    setItemState(ItemController::kDefinition, ItemController::kHidden);
    co_await engine::wait(1.25);
    // The clue and definition buttons are only offered once a word is touched or found.
    setItemState(ItemController::kSwap, ItemController::kHidden);
    struct Step {
        double delay;
        int32_t gamesPlayed;
        int32_t item;
    };
    static constexpr Step kSteps[] = {
        {0.06, 3, ItemController::kBulb}, {0.12, 5, ItemController::kGlass}, {0.12, 7, ItemController::kZap}};
    // The thresholds rise from step to step, so the first one not met ends the schedule. With 5
    // games played the bulb comes up after about 1.31 s and the glass after 1.43 s, and the zap
    // stays away.
    for (const Step& s : kSteps) {
        co_await engine::wait(s.delay);
        if (tgp < s.gamesPlayed) break;
        setItemState(s.item, ItemController::kOffered);
    }
    // An empty handle tells startEnablingItems that there is no routine left to stop.
    enableItemsCR.clear();
}

void CrosswordController::itemBumpCheck() {
    if (!(timeSinceLastBumpCheck > 1.0f)) return;
    timeSinceLastBumpCheck = 0;
    const auto now = static_cast<float>(engine::Time::time());
    if (now - lastItemBumpTime < static_cast<float>(timeToNextItemBump)) return;
    // Seven games is the threshold of the last hint button, the zap, so the draw covers only items
    // the player has reached. Returning here leaves lastItemBumpTime alone, so an overdue reminder
    // is tried again at the next check.
    if (GameModel::pbInputType != 0 || GameModel::localGamesPlayed() < 7) return;
    const int32_t item = rnd.range(0, 3);
    // A hidden button is not wiggled: its sound would come from nowhere.
    if (ItemController* button = itemButton(item);
        button && GameModel::itemShowing[static_cast<size_t>(item)])
        button->bumpItem();
    // The wait restarts even when the drawn button was hidden and nothing moved. The next spell is
    // 25 to 36 seconds, shorter than the 45 after an item use.
    lastItemBumpTime = now;
    timeToNextItemBump = 25 + rnd.range(0, 12);
}
