// Turning WordNet glosses and synonyms into crossword clues, and keeping the answer out of them.
#include "Clues.h"

#include <algorithm>
#include <cctype>

#include "WordNet.h"

namespace wordlib {

namespace {

// The length test comes first because the subtraction is unsigned and would wrap for a suffix
// longer than the text.
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string lowerText(std::string s) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Expects lower case. "y" counts as a consonant, which both the doubled-letter rule in stemsOf and
// the y-ending rule in AnswerGuard build on.
bool isVowel(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

// Short words that may appear inside an answer without giving anything away ("and" in HANDLE).
bool isFunctionWord(const std::string& w) {
    // These words are exempt only from the piece-of-the-answer test in AnswerGuard::allows; the
    // other tests there still apply to them.
    static const std::set<std::string> kWords = {
        "the",  "and",  "for",  "any",  "one",  "are",  "was",  "not",  "but",  "has",  "its",
        "who",  "can",  "out",  "all",  "off",  "use",  "two",  "per",  "via",  "may",  "how",
        "own",  "too",  "you",  "her",  "him",  "his",  "our",  "she",  "they", "them", "that",
        "this", "with", "from", "into", "some", "such", "than", "used",
    };
    return kWords.count(w) != 0;
}

// Letter-run stems of a word: what is left when a common ending comes off ("happiness" -> "happi", "happy").
std::vector<std::string> stemsOf(const std::string& w) {
    // Every ending that fits is tried, not just the longest, so the order affects only the order
    // of the stems. "happiness" loses "ness" to give "happi" and "happy", and also loses "s" to
    // give "happines".
    static const char* const kSuffixes[] = {
        "ations", "ation", "ities", "ity", "ments", "ment", "nesses", "ness", "ings", "ing",
        "ions",   "ion",   "ers",   "er",  "est",   "ies",  "ied",    "ier",  "iest", "ily",
        "ly",     "ed",    "es",    "s",   "ful",   "less", "able",   "ible", "ous",  "ive",
        "ical",   "ic",    "al",    "ize", "ise",   "y",    "e",
    };
    std::vector<std::string> stems;
    // Stems under three letters would match far too much, and the word itself is already forbidden
    // by the callers.
    auto add = [&](const std::string& s) {
        if (s.size() >= 3 && s != w && std::find(stems.begin(), stems.end(), s) == stems.end())
            stems.push_back(s);
    };
    for (const char* suffix : kSuffixes) {
        std::string suf(suffix);
        // At least three letters must remain, which also keeps base.back() and the index
        // arithmetic below in range.
        if (!endsWith(w, suf) || w.size() < suf.size() + 3) continue;
        std::string base = w.substr(0, w.size() - suf.size());
        add(base);
        size_t n = base.size();
        // Undoes a doubled consonant: "running" gives "runn" and then "run". With n >= 4 the
        // shortened stem still has three letters.
        if (n >= 4 && base[n - 1] == base[n - 2] && !isVowel(base[n - 1])) add(base.substr(0, n - 1));
        if (base.back() == 'i') add(base.substr(0, n - 1) + "y");
    }
    return stems;
}

// The clue word is the three-letter stem with a plain ending ("making" for the stem "mak").
bool hasPlainEnding(const std::string& word, const std::string& stem) {
    // The empty entry matches the bare stem. For the stem "mak", "making" leaves "ing" and
    // matches, while "makeup" leaves "eup" and does not.
    static const char* const kEndings[] = {"",    "e",  "s",   "es", "ed",  "d",
                                           "ing", "er", "ers", "y",  "ies", "ied"};
    // A word shorter than the stem compares unequal here, so the substr below always starts within
    // the word.
    if (word.compare(0, stem.size(), stem) != 0) return false;
    std::string rest = word.substr(stem.size());
    for (const char* e : kEndings)
        if (rest == e) return true;
    // Doubled final consonant: "hop" -> "hopping".
    if (!rest.empty() && rest[0] == stem.back())
        for (const char* e : {"ing", "ed", "er", "ers"})
            if (rest.substr(1) == e) return true;
    return false;
}

std::string collapseSpaces(const std::string& s) {
    std::string out;
    for (char c : s) {
        // Skips a space at the start or after another space, so " a  b " becomes "a b" once the
        // trailing space is popped. Tabs are kept, and shapeGloss later rejects them as control
        // characters.
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string trimPunctuation(std::string s) {
    // The trailing set is wider than the leading one below: a dash, full stop or slash is removed
    // from the end but kept at the start.
    auto isTrail = [](char c) {
        return c == ' ' || c == ',' || c == ':' || c == '-' || c == '.' || c == '/';
    };
    while (!s.empty() && isTrail(s.back())) s.pop_back();
    size_t start = 0;
    while (start < s.size() && (s[start] == ' ' || s[start] == ',' || s[start] == ':')) ++start;
    return s.substr(start);
}

// Removes "(...)" asides, nested ones too; an unclosed aside runs to the end.
std::string dropAsides(const std::string& s) {
    std::string out;
    int depth = 0;
    for (char c : s) {
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // A stray ")" is dropped without taking the depth below zero; a negative depth would
            // swallow the rest of the text. The spaces on both sides of an aside remain, which is
            // why shapeGloss collapses spaces afterwards.
            if (depth > 0) --depth;
        } else if (depth == 0) {
            out += c;
        }
    }
    return out;
}

// WordNet quotes a term as `term'; the marks go, the term stays.
std::string dropTermQuotes(const std::string& s) {
    std::string out;
    // Remembers that a backquote was seen, so that only its closing mark is removed. An apostrophe
    // with no backquote before it, as in "dog's", stays.
    bool open = false;
    for (char c : s) {
        if (c == '`') {
            open = true;
            continue;
        }
        if (c == '\'' && open) {
            open = false;
            continue;
        }
        out += c;
    }
    return out;
}

// Words a phrase cannot stop on: it still needs what follows ("Feline mammal usually", "Remove color from").
bool isDanglingWord(const std::string& lowerWord) {
    static const std::set<std::string> kDangling = {
        "a",       "an",        "the",     "and",     "or",         "nor",       "of",      "to",
        "in",      "on",        "at",      "by",      "for",        "with",      "from",    "as",
        "that",    "which",     "who",     "whom",    "whose",      "is",        "are",     "its",
        "their",   "his",       "her",     "your",    "my",         "our",       "very",    "more",
        "most",    "some",      "usually", "often",   "especially", "typically", "mainly",  "mostly",
        "chiefly", "generally", "being",   "into",    "onto",       "than",      "but",     "upon",
        "about",   "over",      "under",   "between", "against",    "through",   "without", "toward",
        "towards", "across",    "among",   "along",   "around",     "beyond",    "within",  "off",
        "out",     "up",        "down",    "like",    "such",       "if",        "whether", "so",
        "after",   "before",    "behind",  "during",  "until",      "since",     "per",     "via",
    };
    return kDangling.count(lowerWord) != 0;
}

// A cut clause must not end on a word that needs what was cut ("Feline mammal usually").
std::string dropDanglingWords(std::string s) {
    // Repeats because removing one word can expose another: "mammal that is" becomes "mammal
    // that", then "mammal". Each pass shortens the text at a space, and a single remaining word is
    // returned even if it is on the list.
    for (;;) {
        s = trimPunctuation(s);
        auto space = s.rfind(' ');
        if (space == std::string::npos) return s;
        if (!isDanglingWord(lowerText(s.substr(space + 1)))) return s;
        s.resize(space);
    }
}

// The latest place at or before the length limit where a boundary of the list starts, leaving at least
// minPrefix characters before it; 0 when there is none.
size_t lastBoundary(const std::string& s, const std::vector<std::string>& boundaries, size_t minPrefix) {
    // Zero can stand for "none" because the caller asks for a minPrefix above zero. A boundary
    // starting exactly at kMaxClueLength is accepted, since cutting there leaves a clue of just
    // that length.
    size_t best = 0;
    for (const auto& b : boundaries)
        for (size_t at = s.find(b); at != std::string::npos && at <= kMaxClueLength; at = s.find(b, at + 1))
            if (at >= minPrefix && at > best) best = at;
    return best;
}

// Cuts an over-long definition at the last clause boundary that leaves a clue of a sensible size. A cut
// inside a phrase ("collection of pus surrounded") reads as a broken clue, so there is no other place to cut:
// the caller takes another sense instead.
std::optional<std::string> shorten(const std::string& s) {
    if (s.size() <= kMaxClueLength) return s;
    // The surrounding spaces make the words match whole, and the space after the comma keeps a
    // number such as "1,000" in one piece.
    static const std::vector<std::string> kClauses = {
        ", ",        ": ",      " that ",        " which ",   " who ",   " whose ",
        " where ",   " when ",  " especially ",  " usually ", " often ", " typically ",
        " such as ", " as in ", " in order to ", " because ", " used ",  " consisting ",
        " having ",  " e.g. ",  " i.e. ",
    };
    size_t at = lastBoundary(s, kClauses, 8);
    if (at == 0) return std::nullopt;
    // The boundary itself is cut off too. Dropping dangling words can shorten the text further, so
    // the minimum of eight characters is tested again below.
    std::string cut = dropDanglingWords(s.substr(0, at));
    if (cut.size() >= 8 && cut.size() <= kMaxClueLength) return cut;
    return std::nullopt;
}

}  // namespace

// Digits, hyphens and apostrophes all end a word, so "well-known" gives "well" and "known". Nearly
// all the checks in this file work on these runs, and their word lists must therefore be lower
// case.
std::vector<std::string> letterWords(const std::string& text) {
    std::vector<std::string> words;
    std::string cur;
    for (char c : text) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            cur += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!cur.empty()) {
            words.push_back(cur);
            cur.clear();
        }
    }
    // A word that reaches the end of the text has no separator after it to push it.
    if (!cur.empty()) words.push_back(cur);
    return words;
}

// Sorts everything that would reveal the answer into three groups by how strictly allows() matches
// them. The answer must be lower case, because clues are lowered before comparing, and not empty,
// because an empty string is found in any clue.
AnswerGuard::AnswerGuard(const std::string& lowerAnswer, const WordNetDb& db) : answer_(lowerAnswer) {
    const std::string& w = answer_;
    anywhere_.push_back(w);
    // Stems of four letters or more are forbidden anywhere in the clue. Three-letter ones turn up
    // inside too many unrelated words, so they count only at the start of a word with a plain
    // ending.
    auto addStem = [&](const std::string& s) {
        if (s.size() >= 4)
            anywhere_.push_back(s);
        else if (s.size() == 3)
            shortStems_.push_back(s);
    };
    for (const auto& s : stemsOf(w)) addStem(s);
    size_t n = w.size();
    // The y changes only after a consonant: "happy" adds "happier", "happily" and "happiness",
    // while "play" is skipped.
    if (n >= 3 && w[n - 1] == 'y' && !isVowel(w[n - 2]))
        for (const char* e : {"ies", "ied", "ier", "iest", "ily", "iness"})
            words_.insert(w.substr(0, n - 1) + e);
    // The final e drops before these endings, so "make" adds "making" and "makings".
    if (n >= 3 && w[n - 1] == 'e')
        for (const char* e : {"ing", "ings"}) words_.insert(w.substr(0, n - 1) + e);
    // Covers forms that spelling rules cannot produce. They are forbidden as whole words only,
    // since a short form could sit inside an unrelated word.
    if (auto forms = db.inflectionsOf(w))
        for (const auto& f : *forms) words_.insert(f);
    // The answer may itself be an inflected form. Its base is then forbidden along with all the
    // base's other forms, and a base of four letters or more is refused inside longer words too.
    if (auto bases = db.basesOf(w)) {
        for (const auto& b : *bases) {
            if (b.size() >= 4) anywhere_.push_back(b);
            words_.insert(b);
            if (auto forms = db.inflectionsOf(b))
                for (const auto& f : *forms) words_.insert(f);
        }
    }
}

// Extends the same lists the constructor filled, so call it before allows(). The shared-start and
// piece tests in allows() still measure against the original answer, not this spelling.
void AnswerGuard::alsoForbid(const std::string& lowerSpelling) {
    anywhere_.push_back(lowerSpelling);
    for (const auto& s : stemsOf(lowerSpelling)) {
        if (s.size() >= 4)
            anywhere_.push_back(s);
        else if (s.size() == 3)
            shortStems_.push_back(s);
    }
}

bool AnswerGuard::allows(const std::string& clue) const {
    // Searched as running text, so a match inside a longer word counts. Spaces and hyphens are
    // kept, so an answer split across two words does not match here.
    std::string low = lowerText(clue);
    for (const auto& s : anywhere_)
        if (low.find(s) != std::string::npos) return false;
    for (const auto& word : letterWords(clue)) {
        if (words_.count(word)) return false;
        for (const auto& stem : shortStems_)
            if (hasPlainEnding(word, stem)) return false;
        // A clue word built on the same root gives it away too (ELIGIBILITY, "eligible").
        if (word.size() >= 4) {
            // Counts the letters both words share from the start. "curiosity" against "curiously"
            // shares "curio", which is five, and is refused. Clue words under four letters skip
            // this test.
            size_t common = 0;
            while (common < word.size() && common < answer_.size() && word[common] == answer_[common])
                ++common;
            size_t shorter = std::min(word.size(), answer_.size());
            if (common >= 5 && common * 10 >= shorter * 7) return false;
            // Even a looser relative shares the answer's first five letters (CURIOUSLY, "curiosity";
            // APPETITE, "appetency"): a solver reads the answer's start off the clue.
            if (common >= 5) return false;
        }
        // A clue word that is a piece of the answer gives part of it away.
        if (word.size() >= 3 && !isFunctionWord(word)) {
            // "sun" is refused for "sunflower" here.
            if (answer_.find(word) != std::string::npos) return false;
            // Tries the word again without a simple ending, provided four letters remain:
            // "flowers" becomes "flower", which is in "sunflower".
            for (const char* e : {"s", "es", "ed", "ing"}) {
                std::string suf(e);
                if (endsWith(word, suf) && word.size() >= suf.size() + 4 &&
                    answer_.find(word.substr(0, word.size() - suf.size())) != std::string::npos)
                    return false;
            }
        }
    }
    return true;
}

std::optional<std::string> shapeGloss(const std::string& gloss, char pos) {
    std::string s = gloss;
    // Cut before anything else, so only the first definition goes on. If the ";" was inside an
    // aside, the aside is now unclosed and dropAsides removes it to the end.
    if (auto semi = s.find(';'); semi != std::string::npos) s.resize(semi);
    // Quoted text is a usage example, so everything from the first quotation mark goes.
    if (auto quote = s.find('"'); quote != std::string::npos) s.resize(quote);
    // Runs from the inside out: asides and term quotes go first, and the spaces they leave behind
    // are collapsed last.
    s = collapseSpaces(dropTermQuotes(dropAsides(s)));
    s = trimPunctuation(s);
    if (pos == 'n') {
        for (const char* article : {"a ", "an ", "the "}) {
            std::string a(article);
            // The article goes only if at least four characters follow it, so "a cat" keeps its
            // article. Only one article is removed.
            if (s.size() > a.size() + 3 && lowerText(s.substr(0, a.size())) == a) {
                s = s.substr(a.size());
                break;
            }
        }
    }
    // Fails when the text is over the limit and has no usable clause boundary, leaving the caller
    // to try another sense.
    auto shortened = shorten(s);
    if (!shortened) return std::nullopt;
    s = *shortened;
    // The minimum length also guarantees a first character for the capitalising below.
    if (s.size() < 4 || letterWords(s).empty() || endsMidPhrase(s)) return std::nullopt;
    // Only printable ASCII gets through, so an accented letter rejects the whole gloss rather than
    // being altered. Backquotes and double quotes still present at this point reject it as well.
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e || c == '`' ||
            c == '"')
            return std::nullopt;
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

bool endsMidPhrase(const std::string& clue) {
    // Trailing spaces are ignored, and a blank clue counts as unfinished. Both shapeGloss and
    // synonymClue rely on this to reject text.
    size_t end = clue.find_last_not_of(' ');
    if (end == std::string::npos) return true;
    if (clue[end] == ',' || clue[end] == ':' || clue[end] == '-') return true;
    auto words = letterWords(clue);
    // The empty test guards words.back(), and makes a clue of digits or signs alone count as
    // unfinished.
    if (words.empty() || isDanglingWord(words.back())) return true;
    // "Metal device shaped in such a way" was cut before the "that" it announces.
    const size_t n = words.size();
    // Catches "in such a way" as well as "such way", but leaves other uses such as "half way"
    // alone.
    return n >= 2 && words[n - 1] == "way" && (words[n - 2] == "a" || words[n - 2] == "such");
}

std::optional<std::string> synonymClue(const std::vector<std::string>& synonyms) {
    std::vector<std::string> picked;
    // Needs a list whose first word is not empty, because it writes to out[0]. The loop below
    // ensures that by skipping anything under three characters.
    auto render = [](const std::vector<std::string>& words) {
        std::string out;
        for (size_t i = 0; i < words.size(); ++i) out += (i ? ", " : "") + words[i];
        out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
        return out;
    };
    for (const auto& s : synonyms) {
        if (picked.size() == 3) break;
        // "come up to", "chip at"; "cm" is an abbreviation, not a synonym a solver can use.
        if (s.size() < 3 || endsMidPhrase(s) || s.find_first_of("aeiouy") == std::string::npos) continue;
        // The clue is measured as it would be printed, commas included. A synonym that makes it
        // too long is skipped, not the end of the search, so a later shorter one can still be
        // added.
        auto trial = picked;
        trial.push_back(s);
        if (render(trial).size() <= kMaxClueLength) picked = std::move(trial);
    }
    if (picked.empty()) return std::nullopt;
    return render(picked);
}

bool glossMarksOffensive(const std::string& gloss) {
    // Matched as whole words, so "slur" does not catch "slurred". The whole gloss is searched,
    // including examples and later definitions.
    static const std::set<std::string> kMarks = {"offensive", "vulgar",     "obscene",
                                                 "slur",      "derogatory", "disparaging",
                                                 "vulgarism", "obscenity",  "insulting"};
    for (const auto& w : letterWords(gloss))
        if (kMarks.count(w)) return true;
    return false;
}

bool glossMarksAdult(const std::string& gloss) {
    // Matching is by whole word, so each inflection needs its own entry: "prostitute" would not
    // catch "prostitutes". In return, longer words that merely contain an entry are not caught.
    static const std::set<std::string> kWords = {
        "sex",         "sexual",       "sexually",     "sexuality",  "intercourse", "copulate",
        "copulation",  "copulating",   "coitus",       "coital",     "genital",     "genitals",
        "genitalia",   "penis",        "vagina",       "vaginal",    "vulva",       "clitoris",
        "testicle",    "testicles",    "scrotum",      "prostitute", "prostitutes", "prostitution",
        "brothel",     "whorehouse",   "whore",        "erotic",     "erotica",     "erotically",
        "pornography", "pornographic", "masturbation", "masturbate", "orgasm",      "ejaculation",
        "erection",    "fornication",  "fornicate",    "adultery",   "adulterous",  "lewd",
        "lecherous",   "lust",         "lustful",      "seduce",     "seduction",   "nipple",
        "nipples",     "buttocks",     "anus",         "semen",      "sperm",       "contraceptive",
        "condom",      "striptease",   "stripper",     "pimp",       "harlot",      "obscene",
        "indecent",
    };
    for (const auto& w : letterWords(gloss))
        if (kWords.count(w)) return true;
    return false;
}

bool glossMarksSlang(const std::string& gloss) {
    // Only the first definition counts, so a word in a later example cannot mark the sense.
    // Without a ";" find returns npos and the whole gloss is taken.
    for (const auto& w : letterWords(gloss.substr(0, gloss.find(';'))))
        if (w == "slang" || w == "informal" || w == "colloquial" || w == "jargon") return true;
    return false;
}

bool glossMarksAbbreviation(const std::string& gloss) {
    std::string low = lowerText(gloss);
    // These phrases are specific enough to count anywhere in the gloss; the looser ones below
    // count only at its start.
    for (const char* inside : {"abbreviation of ", "abbreviation for ", "acronym for ", "acronym of "})
        if (low.find(inside) != std::string::npos) return true;
    // rfind with position 0 tests the start only. That matters for "short for ", which could
    // otherwise match in the middle of a plain definition, as in "too short for".
    for (const char* start : {"(abbreviation", "abbreviation ", "an abbreviation", "(acronym", "acronym ",
                              "an acronym", "a shortened form", "short for ", "(short for"})
        if (low.rfind(start, 0) == 0) return true;
    return false;
}

}  // namespace wordlib
