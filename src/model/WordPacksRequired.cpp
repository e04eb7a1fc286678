// The list of word packs a player needs loaded, from skill, bought packs, stored boards and tournament.
#include <algorithm>

#include "content/Tournaments.h"
#include "model/GameModel.h"
#include "platform/Log.h"
#include "puzzle/Playboard.h"

namespace {

// The highest base-pack tier the player's boards draw from: the chosen skill plus one to three by
// experience, never below 1.
int32_t packSkillTier(const Prefs& p, const GameScores* scores) {
    const int32_t tgp = scores ? scores->local.tgp : 0;
    const int32_t bonus = tgp <= 100 ? 1 : (tgp <= 500 ? 2 : 3);
    return std::max(1, p.skill + bonus);
}

bool contains(const gamemodel::IntList& list, int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Appends the packs of a stored board's words; optionally records the words as initial words.
void addBoardPacks(const std::string& text, gamemodel::IntList& packs, bool recordWords) {
    if (text.empty()) return;
    Playboard board;
    if (!board.unBundlePlayboard(text)) return;
    for (const PlayWord& w : board.playWords) {
        if (recordWords && !contains(GameModel::initialWords, w.id)) GameModel::initialWords.push_back(w.id);
        if (w.wp != 0 && !contains(packs, w.wp)) packs.push_back(w.wp);
    }
}

}  // namespace

gamemodel::IntList GameModel::wordPacksRequired() {
    gamemodel::IntList packs{5};
    if (gamePrefs) {
        const int32_t tier = packSkillTier(*gamePrefs, gameScores.get());
        for (int32_t t = 1; t <= tier; ++t) packs.push_back(t);
        for (int32_t p : gamePrefs->aWPs) packs.push_back(p);
        addBoardPacks(gamePrefs->pbrd, packs, true);
        addBoardPacks(gamePrefs->dpBrd, packs, false);
    }
    if (theTournaments) {
        const int32_t idx = theTournaments->curTournamentIdx();
        if (idx >= 0 && static_cast<size_t>(idx) < theTournaments->tourns.size())
            for (int32_t p : theTournaments->tourns[static_cast<size_t>(idx)].wps)
                if (!contains(packs, p)) packs.push_back(p);
    }
    std::string line = "Currently required wordpacks = ";
    for (int32_t p : packs) line += " " + std::to_string(p);
    engine::Log::info(line);
    return packs;
}
