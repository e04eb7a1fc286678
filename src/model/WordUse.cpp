// Word use, the word packs the player needs, tournament progress and word-pack prices.
#include <algorithm>
#include <limits>

#include "content/Tournaments.h"
#include "model/GameModel.h"
#include "platform/Log.h"
#include "puzzle/Playboard.h"

namespace {

// The recent-word history keeps this many ids ("-" + 199 x (id + "-") splits into 201 pieces).
constexpr size_t kMaxHistoryPieces = 201;

// Counts the pieces a split at "-" would give, including the empty ones at both ends: "-12-7-" has
// four pieces for two ids.
size_t historyPieces(const std::string& whst) {
    return static_cast<size_t>(std::count(whst.begin(), whst.end(), '-')) + 1;
}

bool contains(const gamemodel::IntList& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The tournament running now (or about to start or just ended), if the schedule has one.
const Tournament* currentTournament(int32_t* index = nullptr) {
    // The result points into the tourns list, so it holds only while that list is unchanged. The
    // index is written only when a tournament is found.
    if (!GameModel::theTournaments) return nullptr;
    const int32_t idx = GameModel::theTournaments->curTournamentIdx();
    if (idx < 0 || static_cast<size_t>(idx) >= GameModel::theTournaments->tourns.size()) return nullptr;
    if (index) *index = idx;
    return &GameModel::theTournaments->tourns[static_cast<size_t>(idx)];
}

// One board is shared by the methods here, and each unbundling replaces its contents, so finish
// reading one board before unpacking the next.
Playboard& tempBoard() {
    if (!GameModel::tempboard) GameModel::tempboard = std::make_shared<Playboard>();
    return *GameModel::tempboard;
}

}  // namespace

// Records each word of the board twice over: its id joins the recent history in whst, and its
// count in wordFreq goes up. Text that does not unbundle changes neither.
void GameModel::updateWordUse(const std::string& boardText) {
    if (!gamePrefs) return;
    Playboard& board = tempBoard();
    if (!board.unBundlePlayboard(boardText)) {
        engine::Log::error("Word use not recorded: the board text does not read");
        return;
    }
    std::string& whst = gamePrefs->whst;
    // Every id sits between two "-", so the generator's "-id-" test finds the first one too.
    if (whst.empty() || whst.back() != '-') whst += '-';
    // The step above leaves at least one character, so front() is defined. "12-7" has become
    // "-12-7-" after this.
    if (whst.front() != '-') whst.insert(whst.begin(), '-');
    for (const PlayWord& w : board.playWords) {
        whst += std::to_string(w.id) + "-";
        while (historyPieces(whst) > kMaxHistoryPieces) {
            // The search skips the leading "-" and the erase stops before the next one, so the
            // history still starts with "-": "-12-7-3-" becomes "-7-3-".
            const size_t next = whst.find('-', 1);
            if (next == std::string::npos) break;
            whst.erase(0, next);
        }
        // A word new to the player starts at the limit, so it stays off boards until the limit rises.
        auto [it, added] = wordFreq.try_emplace(std::to_string(w.id), wfHigh);
        if (!added && it->second < std::numeric_limits<int32_t>::max()) ++it->second;
    }
    saveWordFreq();
}

gamemodel::IntList GameModel::wordPacksRequired() {
    dropUnknownWordPacks();
    gamemodel::IntList packs{5};
    std::string logText = "Currently required wordpacks = 5";
    // Adds to the list and the log text together, without a duplicate test; callers that need one
    // check contains first.
    auto append = [&](int32_t pack) {
        packs.push_back(pack);
        logText += " " + std::to_string(pack);
    };
    const int32_t tiers = maxSkillTier();
    for (int32_t t = 1; t <= tiers; ++t) append(t);
    if (gamePrefs)
        for (int32_t p : gamePrefs->aWPs) append(p);

    // Packs are copied out before the shared board is reused for the next text. A word with pack 0
    // adds no pack, and a text that does not unbundle adds nothing.
    auto boardPacks = [&](const std::string& text, bool noteInitial) {
        if (text.empty()) return;
        Playboard& board = tempBoard();
        if (!board.unBundlePlayboard(text)) return;
        for (const PlayWord& w : board.playWords) {
            if (noteInitial && !contains(initialWords, w.id)) initialWords.push_back(w.id);
            if (w.wp != 0 && !contains(packs, w.wp)) append(w.wp);
        }
    };
    if (gamePrefs) {
        // Only the words of pbrd are noted as initial words; dpBrd contributes just its packs.
        boardPacks(gamePrefs->pbrd, true);
        boardPacks(gamePrefs->dpBrd, false);
    }
    if (const Tournament* t = currentTournament())
        for (int32_t p : t->wps)
            if (!contains(packs, p)) append(p);

    engine::Log::info(logText);
    return packs;
}

void GameModel::updateTournamentPrefs() {
    const Tournament* t = currentTournament();
    // A matching id means this tournament is already set up, so repeated calls leave its progress
    // alone.
    if (!t || !gamePrefs || t->id == gamePrefs->tID) return;
    Prefs& p = *gamePrefs;
    p.tID = t->id;
    p.tBIdx = 0;
    p.tcBrd = t->pbrds.empty() ? std::string() : t->pbrds.front();
    p.tmImg = t->midx;
    p.tmSze = t->msze;
    p.tmBrd = t->mbrd;
    p.tmPce = t->mpce;
    p.tmLck = t->mlck;
    p.tmHld.clear();
    p.tmSlv = 0;
    p.tMvs = 0;
    SavePrefs(true, true);
}

void GameModel::tournamentBoardSolved() {
    const Tournament* t = currentTournament();
    if (!t || !gamePrefs) return;
    Prefs& p = *gamePrefs;
    if (p.tBIdx < std::numeric_limits<int32_t>::max()) ++p.tBIdx;
    // After the last board tcBrd keeps its text while tBIdx moves on to the board count, which
    // makes the remaining count 0.
    if (p.tBIdx >= 0 && static_cast<size_t>(p.tBIdx) < t->pbrds.size())
        p.tcBrd = t->pbrds[static_cast<size_t>(p.tBIdx)];
}

int32_t GameModel::tournamentRealBoardsRemain() {
    const Tournament* t = currentTournament();
    // Progress stored for another tournament counts as none, so updateTournamentPrefs has to run
    // before this gives a real count.
    if (!t || !gamePrefs || gamePrefs->tID != t->id) return 0;
    const int64_t left = static_cast<int64_t>(t->pbrds.size()) - gamePrefs->tBIdx;
    return static_cast<int32_t>(std::clamp<int64_t>(left, 0, std::numeric_limits<int32_t>::max()));
}

int32_t GameModel::tournamentBoardsRemain() {
    int32_t idx = -1;
    if (!currentTournament(&idx)) return 0;
    const int32_t state = theTournaments->tournamentState(idx).first;
    // Boards are counted only in states 11 to 19; in any other state the answer is 0 whatever the
    // stored progress.
    if (state < 11 || state > 19) return 0;
    return tournamentRealBoardsRemain();
}

void GameModel::updateTournamentLeaderboard() {
    if (!theTournaments || !gameScores || !gamePrefs) return;
    const std::string code = theTournaments->tournamentCurrentLB();
    if (code.empty()) return;
    // Three figures share one number that falls with progress: an unset tmSlv weighs 10,000,000,
    // each remaining board 100,000, and moves 1. Three boards and 42 moves with tmSlv unset give
    // 10,300,042. The parts stay separate only while tMvs is below 100,000.
    const int64_t value = (gamePrefs->tmSlv ? 0 : 10'000'000) +
                          static_cast<int64_t>(tournamentRealBoardsRemain()) * 100'000 + gamePrefs->tMvs;
    Scores& pending = authenticated ? gameScores->diff : gameScores->offline;
    // The value replaces the pending one and is not added to it.
    pending.ldb[code] = static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    markLeaderboardDirty(code);
}

std::pair<int32_t, int32_t> GameModel::wordPackCost(int32_t pack) {
    const auto it = theWordPackInfo.find(pack);
    const int32_t count = it == theWordPackInfo.end() ? 0 : it->second.totWords;
    // 2.5 gold a word, the half dropped.
    const int64_t cost = static_cast<int64_t>(count) * 5 / 2;
    return {static_cast<int32_t>(std::clamp<int64_t>(cost, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max())),
            count};
}

int32_t GameModel::pickTheme() {
    return 0;
}

int32_t GameModel::pickCategory(int32_t) {
    return 0;
}
