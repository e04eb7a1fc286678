// Turning WordNet glosses and synonyms into crossword clues, and keeping the answer out of them.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wordlib {

class WordNetDb;

constexpr size_t kMaxClueLength = 80;

// Decides whether a clue gives its answer away: the answer itself anywhere in the text (also inside longer
// words), any inflection or irregular form of it, its stem, or a clue word that is a piece of the answer
// ("flowers" for SUNFLOWER).
class AnswerGuard {
  public:
    AnswerGuard(const std::string& lowerAnswer, const WordNetDb& db);
    // The other side's spelling of the answer (COLOR for COLOUR) gives it away just as well.
    void alsoForbid(const std::string& lowerSpelling);
    bool allows(const std::string& clue) const;

  private:
    std::string answer_;
    std::vector<std::string> anywhere_;    // forbidden as any part of the clue
    std::vector<std::string> shortStems_;  // three-letter stems: forbidden as a clue word with a plain ending
    std::set<std::string> words_;          // forbidden as whole clue words
};

// The first definition of a gloss shaped as a clue: examples and asides dropped, trimmed at the first ";",
// a leading article dropped for nouns, capitalised, shortened at a clause boundary to fit kMaxClueLength.
// nullopt when nothing usable is left, or when what is left stops in the middle of a phrase.
std::optional<std::string> shapeGloss(const std::string& gloss, char pos);

// The clue stops where its phrase still needs more: on a comma, an article, a conjunction or a preposition
// ("Collection of pus surrounded by", "Prevent the occurrence of").
bool endsMidPhrase(const std::string& clue);

// A crossword clue of synonyms, the way a crossword gives them: "Court", "Derelict, deserted" (up to three,
// the first capitalised) from the first synonyms that fit.
std::optional<std::string> synonymClue(const std::vector<std::string>& synonyms);

// The gloss labels its sense as offensive, vulgar or a slur.
bool glossMarksOffensive(const std::string& gloss);
// The gloss is about sex, prostitution or the private parts: not for a family game's clues.
bool glossMarksAdult(const std::string& gloss);
// The gloss calls its sense slang or informal ("slang for a mustache").
bool glossMarksSlang(const std::string& gloss);
// The gloss says its sense is an abbreviation or acronym.
bool glossMarksAbbreviation(const std::string& gloss);

// Lower-case letter runs of a text ("Isn't it" -> "isn", "t", "it").
std::vector<std::string> letterWords(const std::string& text);

}  // namespace wordlib
