// Building the shipped word library: which words, their tiers, locale masks, clues, packs and ids.
#include "Library.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Clues.h"
#include "Spelling.h"
#include "WordNet.h"

namespace wordlib {

namespace {

// Hashed ids run from 10,000,000 to 99,999,999, and load only accepts pinned ids below kIdBase, so
// a pinned id can't meet a hashed one. A clue id is the word id times ten plus a slot of at most
// 6, so the largest is 999,999,996, which still fits a 32-bit int.
constexpr int kIdBase = 10000000;
constexpr int kIdSpan = 90000000;
// Share of each length's words in tiers 1 to 5, commonest first.
constexpr double kTierShare[kTiers] = {0.2, 0.2, 0.2, 0.2, 0.2};

std::string upper(std::string s) {
    // The cast matters: toupper is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Both length limits are inclusive. Since only a to z pass, lemmas with underscores, hyphens,
// apostrophes or digits drop out here.
bool isGameWord(const std::string& w) {
    if (w.size() < static_cast<size_t>(kMinLength) || w.size() > static_cast<size_t>(kMaxLength))
        return false;
    return std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// "\r" is in the set so that a source file with Windows line ends reads the same as one without.
// Text of nothing but blanks gives "".
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> splitOn(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, sep)) parts.push_back(trim(cur));
    // getline reports no last field when the text ends in the separator, so it is added by hand:
    // "a|b|" gives a, b and "". Empty text gives no fields at all, not one empty field.
    if (!s.empty() && s.back() == sep) parts.push_back("");
    return parts;
}

// Lines of a committed source without comments and blank lines, with their line numbers.
std::optional<std::vector<std::pair<int, std::string>>> readLines(const std::string& path) {
    std::ifstream in(path);
    // nullopt means the file could not be opened. A file holding nothing but comments gives an
    // empty list, which callers accept.
    if (!in) return std::nullopt;
    std::vector<std::pair<int, std::string>> lines;
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        // Counted before comments and blanks are dropped, so the numbers in load's error messages
        // match the file itself.
        ++no;
        // A '#' starts a comment anywhere in the line, so no word, pack name or key word in these
        // files can contain one.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        line = trim(line);
        if (!line.empty()) lines.emplace_back(no, line);
    }
    return lines;
}

// Crude: a harmless sense sharing its synset with a blocked word; the sense goes, the word may stay (JACK,
// whose commonest sense lists "shit" among its synonyms).
enum class Usage { Plain, Offensive, Abbreviation, Crude };

// What the sense's usage-domain links and its gloss say about it ("ethnic slur", "obscenity", "acronym",
// ...). A sense about sex, or one whose synonyms include a blocked word (BOOB beside "tit"), is left out
// just like a slur: a child plays this game.
Usage usageOf(const WordNetDb& db, const Synset& s, const WordSources& sources) {
    // The order of the tests decides the result. Usage links come first, then an offensive or
    // adult gloss, then blocked synonyms, then an abbreviation gloss. A sense is therefore Crude
    // only when nothing marks the sense itself as offensive, and Crude wins over an abbreviation
    // known from its gloss alone.
    for (const auto& p : s.pointers) {
        if (p.symbol != ";u") continue;
        const Synset* domain = db.synset({p.pos, p.offset});
        if (!domain || domain->words.empty()) continue;
        const std::string head = lower(domain->words.front().text);
        if (head == "disparagement" || head == "ethnic_slur" || head == "obscenity") return Usage::Offensive;
        if (head == "abbreviation" || head == "acronym") return Usage::Abbreviation;
    }
    if (glossMarksOffensive(s.gloss) || glossMarksAdult(s.gloss)) return Usage::Offensive;
    // Members are tested part by part, because a blocked word may be one part of a longer phrase.
    // The block lists are held in upper case, hence upper().
    for (const auto& w : s.words)
        for (const auto& part : letterWords(plainLemma(w.text)))
            if (sources.blocks(upper(part))) return Usage::Crude;
    if (glossMarksAbbreviation(s.gloss)) return Usage::Abbreviation;
    return Usage::Plain;
}

// A one-word definition must be a word of the sense's own kind: "music" as the whole definition of a sense
// of INCREASING only names its subject. Participles ("caught", "harmed") pass for adjectives.
bool oneWordFits(const WordNetDb& db, const std::string& clue, char pos) {
    // A space or a hyphen means more than one word, and such clues pass without a look-up.
    if (clue.find_first_of(" -") != std::string::npos) return true;
    std::string w = lower(clue);
    if (db.senses(w, pos)) return true;
    if (pos != 'a') return false;
    // The word must be longer than the ending, so "ed" by itself is no participle. Irregular forms
    // such as "caught" have neither ending and can pass only through basesOf.
    auto endsWith = [&](const char* e) {
        std::string s(e);
        return w.size() > s.size() && w.compare(w.size() - s.size(), s.size(), s) == 0;
    };
    return endsWith("ed") || endsWith("ing") || db.basesOf(w) != nullptr;
}

// "@i" is WordNet's instance link, which leads from a named individual, such as a city or a
// person, to its class. sensesOf drops these senses, since names are no game words.
bool isInstance(const Synset& s) {
    return std::any_of(s.pointers.begin(), s.pointers.end(),
                       [](const Pointer& p) { return p.symbol == "@i"; });
}

// The lemma is a member of the synset in lower case: a common word there, not a name.
bool hasLowerMember(const Synset& s, const std::string& lemma) {
    return std::any_of(s.words.begin(), s.words.end(),
                       [&](const SynsetWord& w) { return plainLemma(w.text) == lemma; });
}

// One meaning of a candidate word. The synset belongs to the WordNetDb, which must outlive it. The
// tag may come from a commoner spelling of the word rather than from the word itself (see
// sensesOf).
struct Sense {
    char pos = 'n';
    const Synset* synset = nullptr;
    int tag = 0;
    Usage usage = Usage::Plain;
};

// One word on its way into the library, filled in stages: run sets the spellings and the mask,
// assignIds the id and the pin, sensesOf the senses, chooseClues the clues and the main synset,
// and assignPacksAndTiers the pack and the tiers. Each stage reads what earlier ones set, so their
// order matters.
struct Candidate {
    std::string lower;
    std::string upper;
    int mask = 0;
    int id = 0;
    std::vector<Sense> senses;  // commonest first: the main part of speech, then the others
    int tagTotal = 0;
    // The sense behind the first clue, which need not be senses.front(). It stays null until
    // chooseClues succeeds, and packs are matched against it so that a word's theme agrees with
    // its clue.
    const Synset* mainSynset = nullptr;
    std::vector<LibClue> clues;
    // Rank among all kept words of the same length, before any go to store packs. It only decides
    // which words a pack may take; the shipped value is tier.
    int provisionalTier = 0;
    // Several themes may test the same word, so the climb is done once and kept. It is mutable
    // because matches sees the candidate as const.
    mutable std::optional<std::set<std::string>> ancestors;  // lemmas above the main sense, found on demand
    // The word's id comes from pinnedids.txt. Such a word stays in pack 1, ends in tier 1, and
    // stops the build if it can't ship.
    bool pinned = false;
    int pack = 1;
    int tier = 0;
};

// Commonest first: more tagged uses, then more senses, then all-locale spellings, then alphabetical.
bool commoner(const Candidate* a, const Candidate* b) {
    if (a->tagTotal != b->tagTotal) return a->tagTotal > b->tagTotal;
    if (a->senses.size() != b->senses.size()) return a->senses.size() > b->senses.size();
    if ((a->mask == kMaskAll) != (b->mask == kMaskAll)) return a->mask == kMaskAll;
    // The spelling settles every remaining tie, so the ranking doesn't depend on the order in
    // which words arrive.
    return a->upper < b->upper;
}

// Tier of the rank-th of n words, by the tier shares.
int tierOfRank(size_t rank, size_t n) {
    // With n = 10, ranks 0 and 1 lie below 2 and get tier 1, and ranks 2 and 3 lie below 4 and get
    // tier 2. Short lists leave gaps: with n = 3 the limits are 0.6, 1.2, 1.8, 2.4 and 3, so the
    // ranks get tiers 1, 2 and 4.
    double cumulative = 0;
    for (int t = 0; t < kTiers; ++t) {
        cumulative += kTierShare[t];
        if (static_cast<double>(rank) < cumulative * static_cast<double>(n)) return t + 1;
    }
    // Reached when rounding leaves the summed shares a hair under 1, or when the rank is not below
    // n.
    return kTiers;
}

// Holds the inputs and the spelling variants for one build. run drives the stages: find variants,
// give every candidate an id, filter by block list and senses, choose clues, then share the
// survivors out over packs and tiers. The three references must outlive the Builder.
class Builder {
  public:
    Builder(const WordNetDb& db, Spellings& spellings, const WordSources& sources)
        : db_(db), spellings_(spellings), sources_(sources) {}

    std::optional<std::string> run(Library& out);

  private:
    void findSpellingVariants();
    int tagsOf(const std::string& lemma) const;
    std::optional<std::string> assignIds(std::vector<Candidate>& all);
    std::vector<Sense> sensesOf(const std::string& lemma) const;
    std::optional<std::string> clueOf(const Sense& s) const;
    bool chooseClues(Candidate& c) const;
    std::optional<std::vector<std::pair<std::string, int>>> variants(const std::string& text, int mask,
                                                                     const AnswerGuard& guard) const;
    std::optional<std::string> synonymsOf(const Synset& s, const std::string& lemma,
                                          const AnswerGuard& guard) const;
    bool containsBlocked(const std::string& text) const;
    std::set<std::string> ancestors(const Synset& s) const;
    bool matches(const PackTheme& theme, const Candidate& c) const;
    void assignPacksAndTiers(std::vector<Candidate*>& words) const;

    const WordNetDb& db_;
    // Not const: findSpellingVariants adds pairs to it, so the caller's object is changed by a
    // build.
    Spellings& spellings_;
    const WordSources& sources_;
    std::map<std::string, std::vector<std::string>> variants_;  // other spellings of the same word
    // A word whose clue choice is traced to stderr (the WORDLIB_TRACE environment variable).
    std::string debug_ = std::getenv("WORDLIB_TRACE") ? std::getenv("WORDLIB_TRACE") : "";
};

// Records, for each game word, the members of its synsets that look like another spelling of it.
// sensesOf uses them to borrow counts and chooseClues to keep them out of the clues. It also
// teaches spellings_ the US/GB pairs it finds.
void Builder::findSpellingVariants() {
    for (const auto& [lemma, byPos] : db_.lemmas()) {
        if (!isGameWord(lemma)) continue;
        // Other spellings of a word share a synset with it: color/colour, center/centre, gray/grey.
        std::set<std::string> found;
        for (const auto& [pos, offsets] : byPos) {
            for (uint32_t off : offsets) {
                const Synset* s = db_.synset({pos, off});
                if (!s) continue;
                for (const auto& w : s->words) {
                    // Lowered before the comparison, so a member written with a capital counts as
                    // a spelling too.
                    std::string other = lower(plainLemma(w.text));
                    if (other != lemma && isGameWord(other) && spellings_.looksLikePair(lemma, other))
                        found.insert(other);
                }
            }
        }
        if (found.empty()) continue;
        variants_[lemma] = std::vector<std::string>(found.begin(), found.end());
        // Only the US-only side of a pair goes on, so a pair is entered from one direction, US
        // spelling first.
        if (spellings_.localeMask(lemma) != kMaskUs) continue;
        for (const auto& other : found) {
            // The set is sorted, so a US word with several GB-only variants is paired with the
            // alphabetically first one, and the break keeps it to that one.
            if (spellings_.localeMask(other) == kMaskGb) {
                spellings_.addPair(lemma, other);
                break;
            }
        }
    }
}

// Total tagged uses of a spelling over all four parts of speech. sensesOf compares these totals to
// see whether another spelling is the commoner one.
int Builder::tagsOf(const std::string& lemma) const {
    int total = 0;
    for (char pos : {'n', 'v', 'a', 'r'})
        if (const auto* offsets = db_.senses(lemma, pos))
            for (uint32_t off : *offsets)
                if (const Synset* s = db_.synset({pos, off})) total += db_.tagCount(lemma, *s);
    return total;
}

// Collects the word's senses by part of speech in WordNet's order, lets a commoner spelling
// reorder and recount them, then puts the most tagged part of speech first and joins the groups.
// Offensive, crude and abbreviation senses stay in the list with their usage noted, because run
// judges the word by its first sense.
std::vector<Sense> Builder::sensesOf(const std::string& lemma) const {
    static const char kPos[] = {'n', 'v', 'a', 'r'};
    struct PosSenses {
        char pos;
        std::vector<Sense> senses;
        int tags = 0;
    };
    std::vector<PosSenses> groups;
    int ownTags = 0;
    for (char pos : kPos) {
        const auto* offsets = db_.senses(lemma, pos);
        if (!offsets) continue;
        PosSenses g{pos, {}, 0};
        for (uint32_t off : *offsets) {
            const Synset* s = db_.synset({pos, off});
            // Skips named individuals and synsets where the word appears only with a capital, so a
            // word that is nothing but a name ends up with no senses and run leaves it out.
            if (!s || isInstance(*s) || !hasLowerMember(*s, lemma)) continue;
            g.senses.push_back({pos, s, db_.tagCount(lemma, *s), usageOf(db_, *s, sources_)});
            ownTags += g.senses.back().tag;
        }
        if (!g.senses.empty()) groups.push_back(std::move(g));
    }
    // A rarer spelling (colour beside color) was hardly tagged on its own: it takes the commoner spelling's
    // sense order and counts for the senses they share.
    std::optional<std::string> partner;
    // Starting from the word's own count means that only a strictly commoner spelling becomes the
    // partner. On a tie the word keeps its own order and counts.
    int partnerTags = ownTags;
    if (auto it = variants_.find(lemma); it != variants_.end()) {
        for (const auto& v : it->second) {
            int tags = tagsOf(v);
            if (tags > partnerTags) {
                partner = v;
                partnerTags = tags;
            }
        }
    }
    if (partner) {
        for (auto& g : groups) {
            const auto* order = db_.senses(*partner, g.pos);
            if (!order) continue;
            // Position of a sense in the partner's list. Senses the partner lacks all get the
            // list's size, so they go behind the shared ones, and the stable sort keeps their own
            // order among themselves.
            auto rankOf = [&](const Sense& s) {
                auto it = std::find(order->begin(), order->end(), s.synset->offset);
                return it == order->end() ? order->size() : static_cast<size_t>(it - order->begin());
            };
            std::stable_sort(g.senses.begin(), g.senses.end(),
                             [&](const Sense& a, const Sense& b) { return rankOf(a) < rankOf(b); });
            // The partner's count replaces the word's own and is not added to it. Senses the two
            // spellings don't share keep their count.
            for (auto& s : g.senses)
                if (hasLowerMember(*s.synset, *partner)) s.tag = db_.tagCount(*partner, *s.synset);
        }
    }
    // Summed only now, after the borrowing, so that the parts of speech are ordered by the
    // partner's counts too. With 3 tagged noun uses and 10 verb uses the verb senses come first;
    // equal totals keep the order noun, verb, adjective, adverb.
    for (auto& g : groups)
        for (const auto& s : g.senses) g.tags += s.tag;
    std::stable_sort(groups.begin(), groups.end(),
                     [](const PosSenses& a, const PosSenses& b) { return a.tags > b.tags; });
    std::vector<Sense> all;
    for (auto& g : groups) all.insert(all.end(), g.senses.begin(), g.senses.end());
    return all;
}

// Checks the text word by word, so a blocked word inside a phrase is found. A blocked stem also
// matches inside a single word.
bool Builder::containsBlocked(const std::string& text) const {
    for (const auto& w : letterWords(text))
        if (sources_.blocks(upper(w))) return true;
    return false;
}

// The clue texts for each locale group the word serves: one text when US and GB spell it alike, else the
// text in US spelling for US/CA and in GB spelling for GB/IE/AU/NZ. nullopt when a needed text gives the
// answer away.
std::optional<std::vector<std::pair<std::string, int>>> Builder::variants(const std::string& text, int mask,
                                                                          const AnswerGuard& guard) const {
    // Going to US spelling first and from there to GB makes both texts consistent even if the
    // gloss mixes spellings. For a word used everywhere (mask 63), a text with "color" gives the
    // US text with mask 3 and the GB text with mask 60.
    std::string us = spellings_.toUs(text);
    std::string gb = spellings_.toGb(us);
    std::vector<std::pair<std::string, int>> out;
    if (gb == us) {
        out.emplace_back(us, mask);
    } else {
        // A word used on one side only gets that side's text alone, and the other text isn't
        // tested either.
        if (mask & kMaskUs) out.emplace_back(us, mask & kMaskUs);
        if (mask & kMaskGb) out.emplace_back(gb, mask & kMaskGb);
    }
    // One failing text rejects them all, so a clue is never kept for just part of the word's
    // locales.
    for (const auto& [t, m] : out)
        if (t.size() > kMaxClueLength || !guard.allows(t) || containsBlocked(t)) return std::nullopt;
    return out;
}

// Builds a clue from the other members of the synset, in their WordNet order and without
// duplicates. A synonym that gives the answer away or is blocked is dropped alone; the rest can
// still form the clue.
std::optional<std::string> Builder::synonymsOf(const Synset& s, const std::string& lemma,
                                               const AnswerGuard& guard) const {
    std::vector<std::string> synonyms;
    for (const auto& w : s.words) {
        std::string text = plainLemma(w.text);
        if (text == lemma || text != lower(text)) continue;  // capitalised members are names
        // A synonym in GB-only spelling (skin colour) has its US twin (skin color) beside it in the synset,
        // and that one, respelt for GB players, stands for both.
        auto parts = letterWords(text);
        if (std::any_of(parts.begin(), parts.end(),
                        [&](const std::string& p) { return spellings_.localeMask(p) == kMaskGb; }))
            continue;
        // WordNet joins the words of a phrase with underscores. They become spaces before the
        // tests below, so the guard and the block list see the text as the player would.
        std::replace(text.begin(), text.end(), '_', ' ');
        if (!guard.allows(text) || containsBlocked(text)) continue;
        if (std::find(synonyms.begin(), synonyms.end(), text) == synonyms.end()) synonyms.push_back(text);
    }
    return synonymClue(synonyms);
}

// The sense's definition as a clue, or nullopt when shapeGloss makes none or leaves a single word
// of the wrong kind.
std::optional<std::string> Builder::clueOf(const Sense& s) const {
    auto text = shapeGloss(s.synset->gloss, s.pos);
    if (text && !oneWordFits(db_, *text, s.pos)) return std::nullopt;
    return text;
}

// Needs the id, mask and senses to be set already. It fills clues and mainSynset and returns
// false, adding no clue, when no first clue is found. A missing second clue is no failure.
bool Builder::chooseClues(Candidate& c) const {
    AnswerGuard guard(c.lower, db_);
    // Other spellings are forbidden as well: a clue for COLOR must not contain "colour".
    if (auto it = variants_.find(c.lower); it != variants_.end())
        for (const auto& v : it->second) guard.alsoForbid(v);
    // A crude sense fails this test, so a word whose first sense is crude can still ship, but with
    // a clue from another sense.
    auto usable = [](const Sense& s) { return s.usage == Usage::Plain; };

    // The first clue is the word's commonest meaning: its first sense, else another sense the tagged corpus
    // has met at all (where the counts are too small to tell, one of the first two senses of a part of
    // speech), never one its gloss calls slang. A rare sense ("Slang for a mustache" for TOOTHBRUSH) would
    // mislead the solver.
    int maxTag = 0;
    for (const auto& s : c.senses) maxTag = std::max(maxTag, s.tag);
    // With a highest count of 5 or more, a later sense needs a tagged use of its own. Below that
    // its place decides: for noun, noun, noun, verb the third noun has two before it and fails,
    // while the verb has none before it and passes. The first sense passes before the slang test.
    auto common = [&](size_t i) {
        const Sense& s = c.senses[i];
        if (i == 0) return true;
        if (glossMarksSlang(s.synset->gloss)) return false;
        if (maxTag >= 5) return s.tag > 0;
        int before = 0;
        for (size_t j = 0; j < i; ++j) before += c.senses[j].pos == s.pos;
        return before < 2;
    };
    std::vector<std::pair<std::string, int>> first;
    bool firstIsSynonyms = false;
    for (size_t i = 0; i < c.senses.size() && first.empty(); ++i) {
        const Sense& s = c.senses[i];
        // Printed before the filter, so senses that are passed over show up as well, with the
        // usage and common values that explain why.
        if (debug_ == c.lower)
            std::fprintf(stderr, "%s %c %08u tag %d usage %d common %d: %s\n  -> %s\n", c.lower.c_str(),
                         s.pos, s.synset->offset, s.tag, static_cast<int>(s.usage), common(i) ? 1 : 0,
                         s.synset->gloss.c_str(), clueOf(s).value_or("(no clue)").c_str());
        if (!usable(s) || !common(i)) continue;
        // Definition first, then synonyms, before moving on to the next sense: a synonym clue for
        // a common meaning is preferred to a definition of a rarer one.
        for (bool synonyms : {false, true}) {
            auto text = synonyms ? synonymsOf(*s.synset, c.lower, guard) : clueOf(s);
            if (!text) continue;
            if (auto v = variants(*text, c.mask, guard)) {
                first = std::move(*v);
                firstIsSynonyms = synonyms;
                c.mainSynset = s.synset;
                break;
            }
        }
    }
    if (first.empty()) return false;

    // Second clue: another tagged sense, else synonyms of the main sense, else any other sense, else
    // synonyms of another sense.
    std::vector<std::function<std::optional<std::string>()>> tries;
    for (const auto& s : c.senses)
        if (usable(s) && s.synset != c.mainSynset && s.tag > 0)
            tries.push_back([this, &s] { return clueOf(s); });
    // Skipped when the first clue already consists of the main sense's synonyms, which would only
    // repeat it.
    if (!firstIsSynonyms) tries.push_back([&] { return synonymsOf(*c.mainSynset, c.lower, guard); });
    for (const auto& s : c.senses)
        if (usable(s) && s.synset != c.mainSynset && s.tag == 0)
            tries.push_back([this, &s] { return clueOf(s); });
    for (const auto& s : c.senses)
        if (usable(s) && s.synset != c.mainSynset)
            tries.push_back([&, syn = s.synset] { return synonymsOf(*syn, c.lower, guard); });

    std::vector<std::pair<std::string, int>> second;
    for (const auto& attempt : tries) {
        auto text = attempt();
        // Compared without regard to case, so two senses with the same definition don't give the
        // same clue twice.
        if (!text || lower(*text) == lower(first.front().first)) continue;
        if (auto v = variants(*text, c.mask, guard)) {
            second = std::move(*v);
            break;
        }
    }

    // Clue ids follow from the word id: slot 1-3 first clue, 4-6 second; within each, the clue for every
    // locale, the US/CA one, the GB/IE/AU/NZ one.
    auto slot = [](int cpos, int mask) {
        return (cpos - 1) * 3 + (mask == kMaskUs ? 2 : mask == kMaskGb ? 3 : 1);
    };
    for (const auto& [text, mask] : first) c.clues.push_back({c.id * 10 + slot(1, mask), text, 1, mask});
    for (const auto& [text, mask] : second) c.clues.push_back({c.id * 10 + slot(2, mask), text, 2, mask});
    return true;
}

// Climbs the hypernym links level by level and gathers the lower-cased names of all synsets met;
// the starting synset's own words are not added. load only lowers the hypernyms of a theme, so
// packs.txt must write them in the form plainLemma returns.
std::set<std::string> Builder::ancestors(const Synset& s) const {
    std::set<std::string> names;
    std::vector<const Synset*> frontier = {&s};
    std::set<SynsetKey> seen;
    // The depth limit bounds the climb, and seen keeps a synset reached along two paths from being
    // expanded twice.
    for (int depth = 0; depth < 24 && !frontier.empty(); ++depth) {
        std::vector<const Synset*> next;
        for (const Synset* cur : frontier) {
            for (const auto& p : cur->pointers) {
                if (p.symbol != "@" && p.symbol != "@i") continue;
                SynsetKey key{p.pos, p.offset};
                if (!seen.insert(key).second) continue;
                if (const Synset* up = db_.synset(key)) {
                    for (const auto& w : up->words) names.insert(lower(plainLemma(w.text)));
                    next.push_back(up);
                }
            }
        }
        frontier = std::move(next);
    }
    return names;
}

// The main synset must be in one of the theme's lexicographer files. If the theme names neither
// hypernyms nor key words that is enough; otherwise one matching hypernym or key word is needed
// too. mainSynset is dereferenced, so this is only for words that chooseClues accepted.
bool Builder::matches(const PackTheme& theme, const Candidate& c) const {
    if (!theme.lexFiles.count(c.mainSynset->lexFile)) return false;
    if (theme.hypernyms.empty() && theme.keywords.empty()) return true;
    if (!theme.hypernyms.empty()) {
        if (!c.ancestors) c.ancestors = ancestors(*c.mainSynset);
        for (const auto& h : theme.hypernyms)
            if (c.ancestors->count(h)) return true;
    }
    // Only the part before the first ';' counts, which leaves out the usage examples WordNet puts
    // after the definition. Without a ';' find returns npos and substr takes the whole gloss.
    auto words = letterWords(c.mainSynset->gloss.substr(0, c.mainSynset->gloss.find(';')));
    words.push_back(c.lower);
    for (const auto& k : theme.keywords) {
        // "=bass" matches only the word BASS itself, not a gloss that mentions bass. k[0] and
        // k.back() rely on load letting no empty key word through.
        if (k[0] == '=') {
            if (c.lower == k.substr(1)) return true;
            continue;
        }
        // "bake*" matches any word starting with "bake", such as "baker"; without the star the
        // whole word must be equal.
        bool prefix = k.back() == '*';
        std::string stem = prefix ? k.substr(0, k.size() - 1) : k;
        for (const auto& w : words)
            if (prefix ? w.rfind(stem, 0) == 0 : w == stem) return true;
    }
    return false;
}

// Ranks the words twice. The first ranking decides which words the packs may take; the second
// gives the base library its tiers once the packs have taken theirs.
void Builder::assignPacksAndTiers(std::vector<Candidate*>& words) const {
    // Ranks within each word length, so every length is spread over the tiers and no length is
    // crowded out by another. The member pointer lets both rankings share the code.
    auto tierByLength = [](std::vector<Candidate*> group, int Candidate::*field) {
        std::map<size_t, std::vector<Candidate*>> byLength;
        for (Candidate* c : group) byLength[c->lower.size()].push_back(c);
        for (auto& [len, list] : byLength) {
            std::sort(list.begin(), list.end(), commoner);
            for (size_t i = 0; i < list.size(); ++i) list[i]->*field = tierOfRank(i, list.size());
        }
    };
    tierByLength(words, &Candidate::provisionalTier);

    std::vector<Candidate*> ordered = words;
    std::sort(ordered.begin(), ordered.end(), commoner);
    // Store packs add vocabulary beyond the everyday words: the commonest two fifths of each length stay in
    // the base library, where every player meets them.
    for (const auto& theme : sources_.themes) {
        std::vector<Candidate*> chosen;
        for (Candidate* c : ordered) {
            if (static_cast<int>(chosen.size()) >= theme.cap) break;
            // The cheap tests stand before matches, which may have to climb the hypernyms.
            if (c->pack != 1 || c->pinned || c->provisionalTier < 3 || !matches(theme, *c)) continue;
            c->pack = theme.pack;
            chosen.push_back(c);
        }
        // Within a pack the tiers run by the pack's own frequency order, so every skill level meets some.
        for (size_t i = 0; i < chosen.size(); ++i) chosen[i]->tier = tierOfRank(i, chosen.size());
    }
    // Taking words out shifts the ranks, so the rest is ranked afresh: if 30 of 100 words of one
    // length went to packs, tier 1 of that length shrinks from 20 words to 14.
    std::vector<Candidate*> base;
    for (Candidate* c : words)
        if (c->pack == 1) base.push_back(c);
    tierByLength(base, &Candidate::tier);
}

// Gives every candidate its id and returns all clashes in one message, or nullopt if the ids are
// unique.
std::optional<std::string> Builder::assignIds(std::vector<Candidate>& all) {
    std::map<int, std::string> owner;
    std::string errors;
    for (auto& c : all) {
        auto salt = sources_.idSalts.find(c.upper);
        c.id = wordId(c.upper, salt == sources_.idSalts.end() ? 0 : salt->second);
        // A pin overrides the hashed id, with or without a salt.
        if (auto pin = sources_.pinnedIds.find(c.upper); pin != sources_.pinnedIds.end()) {
            c.id = pin->second;
            c.pinned = true;
        }
        // emplace leaves an existing entry alone, so the earlier word keeps the id and the later
        // one is reported.
        auto [it, fresh] = owner.emplace(c.id, c.upper);
        if (fresh) continue;
        // Finds the smallest salt whose id is still free among the words handled so far. It can't
        // take later words into account, so the next build checks it again.
        int suggestion = 1;
        while (owner.count(wordId(c.upper, suggestion))) ++suggestion;
        errors += "word id " + std::to_string(c.id) + " is shared by " + it->second + " and " + c.upper +
                  "; give the one that shipped later a salt in idsalts.txt (for example \"" + c.upper + " " +
                  std::to_string(suggestion) + "\")\n";
    }
    if (!errors.empty()) return errors;
    return std::nullopt;
}

// Returns the error text, or nullopt on success. out is touched only after every check has passed,
// so a failed build leaves it as it was.
std::optional<std::string> Builder::run(Library& out) {
    // Has to come first, since sensesOf and chooseClues both read variants_.
    findSpellingVariants();
    // Every spelling that could ever ship gets its id, before any word is left out, so that changing the
    // block list or the clue rules never moves another word's id.
    std::vector<Candidate> all;
    for (const auto& [lemma, byPos] : db_.lemmas()) {
        if (!isGameWord(lemma)) continue;
        int mask = spellings_.localeMask(lemma);
        if (mask == 0) continue;  // in neither spelling list: too rare, or only ever a name
        Candidate c;
        c.lower = lemma;
        c.upper = upper(lemma);
        c.mask = mask;
        all.push_back(std::move(c));
    }
    if (auto err = assignIds(all)) return err;

    // Points into all, so nothing may be added to all from here on: a reallocation would leave
    // these pointers dangling.
    std::vector<Candidate*> kept;
    std::string errors;
    std::set<std::string> pinnedSeen;
    for (auto& c : all) {
        // Noted before any refusal, so a pinned word that is refused below isn't reported a second
        // time as unknown.
        if (c.pinned) pinnedSeen.insert(c.upper);
        // An ordinary word that fails is dropped without a message. For a pinned word it is an
        // error, and errors are collected so that one run shows them all.
        auto refuse = [&](const char* why) {
            if (c.pinned) errors += "pinned word " + c.upper + " " + why + "\n";
        };
        if (sources_.blocks(c.upper)) {
            refuse("is on the block list");
            continue;
        }
        c.senses = sensesOf(c.lower);
        if (c.senses.empty()) {
            refuse("has no sense to clue");
            continue;
        }
        // A word whose commonest sense is a slur, crude or an abbreviation is that, whatever else it means.
        if (c.senses.front().usage != Usage::Plain && c.senses.front().usage != Usage::Crude) {
            refuse("is offensive or an abbreviation in its commonest sense");
            continue;
        }
        // Uses the counts sensesOf borrowed, so COLOUR ranks by COLOR's uses and not by its own
        // few.
        for (const auto& s : c.senses) c.tagTotal += s.tag;
        if (!chooseClues(c)) {
            refuse("gets no clue");
            continue;
        }
        kept.push_back(&c);
    }
    // Catches pins that never became candidates, because the word isn't a lemma of game length or
    // has no locale.
    for (const auto& [word, id] : sources_.pinnedIds)
        if (!pinnedSeen.count(word))
            errors += "pinned word " + word + " is in neither WordNet nor the spelling lists\n";
    if (!errors.empty()) return errors;
    assignPacksAndTiers(kept);
    // The built-in first boards must find their words in the pack the start-up loads first.
    for (Candidate* c : kept)
        if (c->pinned) c->tier = 1;

    out.words.clear();
    for (Candidate* c : kept) out.words.push_back({c->upper, c->tier, c->mask, c->pack, c->id, c->clues});
    std::sort(out.words.begin(), out.words.end(),
              [](const LibWord& a, const LibWord& b) { return a.word < b.word; });
    return std::nullopt;
}

}  // namespace

// A hash of the spelling gives the same id in every build and on every platform, whatever other
// words are in the list. The word must be in upper case. Changing the prefix, kIdBase or kIdSpan
// would change every id that isn't pinned. A salt adds a suffix: CAT with salt 2 is hashed as
// CAT#2, while salt 0 adds nothing.
int wordId(const std::string& upperWord, int salt) {
    std::string key = "vantoril-word:" + upperWord;
    if (salt != 0) key += "#" + std::to_string(salt);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
    uint64_t v = 0;
    // Puts the first eight digest bytes together with the highest first, independent of the
    // machine's byte order.
    for (int i = 0; i < 8; ++i) v = (v << 8) | digest[i];
    return kIdBase + static_cast<int>(v % kIdSpan);
}

// True for a listed word and for any word that contains a listed stem. The comparison is exact, so
// the argument must be in upper case like the lists that load fills.
bool WordSources::blocks(const std::string& upperWord) const {
    if (blocked.count(upperWord)) return true;
    return std::any_of(blockedStems.begin(), blockedStems.end(),
                       [&](const std::string& stem) { return upperWord.find(stem) != std::string::npos; });
}

// Reads the four source files and returns a message for the first bad line, or nullopt. It adds to
// what the object already holds, and a second load would report pins as duplicates, so start from
// an empty WordSources.
std::optional<std::string> WordSources::load(const std::string& dir) {
    auto blockLines = readLines(dir + "/blocklist.txt");
    if (!blockLines) return "cannot read " + dir + "/blocklist.txt";
    for (const auto& [no, line] : *blockLines) {
        // "*abc*" blocks every word containing ABC, and a plain line blocks just that word. The
        // length test keeps "**" from becoming an empty stem, which would be found in every word.
        if (line.size() > 2 && line.front() == '*' && line.back() == '*')
            blockedStems.push_back(upper(line.substr(1, line.size() - 2)));
        else
            blocked.insert(upper(line));
    }

    auto saltLines = readLines(dir + "/idsalts.txt");
    if (!saltLines) return "cannot read " + dir + "/idsalts.txt";
    for (const auto& [no, line] : *saltLines) {
        std::istringstream in(line);
        std::string word;
        int salt = 0;
        if (!(in >> word >> salt) || salt <= 0)
            return dir + "/idsalts.txt:" + std::to_string(no) + ": expected a word and a salt above 0";
        // If a word is listed more than once, its last salt counts.
        idSalts[upper(word)] = salt;
    }

    auto pinLines = readLines(dir + "/pinnedids.txt");
    if (!pinLines) return "cannot read " + dir + "/pinnedids.txt";
    std::set<int> pinned;
    for (const auto& [no, line] : *pinLines) {
        std::istringstream in(line);
        std::string word, extra;
        int id = 0;
        auto where = dir + "/pinnedids.txt:" + std::to_string(no) + ": ";
        // The upper limit keeps pins out of the range of hashed ids. Anything after the id is an
        // error as well.
        if (!(in >> word >> id) || (in >> extra) || id <= 0 || id >= kIdBase)
            return where + "expected a word and an id from 1 to " + std::to_string(kIdBase - 1);
        if (!pinned.insert(id).second) return where + "id " + std::to_string(id) + " is pinned twice";
        if (!pinnedIds.emplace(upper(word), id).second) return where + upper(word) + " is pinned twice";
    }

    auto packLines = readLines(dir + "/packs.txt");
    if (!packLines) return "cannot read " + dir + "/packs.txt";
    for (const auto& [no, line] : *packLines) {
        auto where = dir + "/packs.txt:" + std::to_string(no) + ": ";
        auto fields = splitOn(line, '|');
        // Six fields need all five bars, even when the hypernyms or words between them are empty.
        if (fields.size() != 6)
            return where + "expected pack | name | lexicographer files | hypernyms | words | cap";
        PackTheme t;
        // stoi throws both for text that doesn't start with a number and for a number too large
        // for an int; either way the line is reported.
        try {
            t.pack = std::stoi(fields[0]);
            t.cap = std::stoi(fields[5]);
        } catch (const std::exception&) {
            return where + "pack and cap must be numbers";
        }
        // The first kTiers entries of kPackFiles belong to the base library, one for each tier, so
        // a theme may only name a pack after them.
        if (std::find(kPackFiles.begin() + kTiers, kPackFiles.end(), t.pack) == kPackFiles.end())
            return where + "pack " + fields[0] + " is not a store pack";
        for (const auto& other : themes)
            if (other.pack == t.pack) return where + "pack " + fields[0] + " is listed twice";
        t.name = fields[1];
        for (const auto& f : splitOn(fields[2], ',')) {
            int n = WordNetDb::lexFileNumber(f);
            if (n < 0) return where + "unknown lexicographer file \"" + f + "\"";
            t.lexFiles.insert(n);
        }
        // matches looks at the file first, so a pack without one would stay empty.
        if (t.lexFiles.empty()) return where + "a pack needs at least one lexicographer file";
        for (const auto& h : splitOn(fields[3], ','))
            if (!h.empty()) t.hypernyms.insert(lower(h));
        for (const auto& k : splitOn(fields[4], ',')) {
            if (k.empty()) continue;
            // These would leave matches an empty word to compare, and "*" as an empty prefix would
            // match every word.
            if (k == "=" || k == "*" || k == "=*") return where + "empty key word";
            t.keywords.push_back(lower(k));
        }
        themes.push_back(std::move(t));
    }
    return std::nullopt;
}

std::optional<std::string> buildLibrary(const WordNetDb& db, Spellings& spellings, const WordSources& sources,
                                        Library& out) {
    return Builder(db, spellings, sources).run(out);
}

// Gathers every shortfall instead of stopping at the first; an empty result means the library
// meets the minimum sizes.
std::vector<std::string> checkLibrary(const Library& lib) {
    std::vector<std::string> problems;
    size_t withSecond = 0;
    std::set<std::pair<int, int>> tierLengths;
    std::map<int, size_t> perPack;
    for (const auto& w : lib.words) {
        bool second =
            std::any_of(w.clues.begin(), w.clues.end(), [](const LibClue& c) { return c.cpos == 2; });
        if (second) ++withSecond;
        // Only base words count, since each tier of the base library must offer every word length
        // by itself.
        if (w.pack == 1) tierLengths.insert({w.tier, static_cast<int>(w.word.size())});
        ++perPack[Library::packFile(w)];
    }
    if (lib.words.size() < 20000)
        problems.push_back("only " + std::to_string(lib.words.size()) +
                           " words with a first clue (20000 needed)");
    // Whole-number form of the 60 % rule: 20000 words need 12000 second clues, as 12000 * 10
    // equals 20000 * 6.
    if (withSecond * 10 < lib.words.size() * 6)
        problems.push_back("only " + std::to_string(withSecond) + " of " + std::to_string(lib.words.size()) +
                           " words have a second clue (60 % needed)");
    for (int t = 1; t <= kTiers; ++t)
        for (int len = kMinLength; len <= kMaxLength; ++len)
            if (!tierLengths.count({t, len}))
                problems.push_back("tier " + std::to_string(t) + " has no word of " + std::to_string(len) +
                                   " letters");
    for (int pack : kPackFiles)
        if (!perPack[pack]) problems.push_back("pack " + std::to_string(pack) + " is empty");
    return problems;
}

// Writes one word file for each entry of kPackFiles and then the index with their word counts. The
// directory must exist. It stops at the first failure, and files written before that stay.
std::optional<std::string> writeLibrary(const Library& lib, const std::string& dir) {
    std::map<int, std::vector<const LibWord*>> files;
    for (const auto& w : lib.words) files[Library::packFile(w)].push_back(&w);

    auto writeFile = [&](const std::string& name, const std::string& text) -> std::optional<std::string> {
        std::string path = dir + "/" + name;
        // Binary mode keeps the line ends the same on every platform.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing before the test flushes the buffer, so a full disk is noticed. A failed open
        // shows up here too, because the stream stays in its failed state.
        out.close();
        if (!out) return "cannot write " + path;
        return std::nullopt;
    };

    // ordered_json keeps the keys in the order they are set, where plain json would sort them.
    nlohmann::ordered_json info;
    info["wps"] = nlohmann::ordered_json::array();
    for (int pack : kPackFiles) {
        // One word a line keeps the sources readable and their differences small.
        std::string text = "{\"wds\": [\n";
        // A pack without words gets an empty list here, so its file is still written, with an
        // empty array.
        const auto& words = files[pack];
        for (size_t i = 0; i < words.size(); ++i) {
            const LibWord& w = *words[i];
            nlohmann::ordered_json j;
            j["wd"] = w.word;
            j["tr"] = w.tier;
            j["cy"] = w.mask;
            j["pk"] = w.pack;
            j["id"] = w.id;
            j["cloc"] = nlohmann::ordered_json::array();
            for (const auto& c : w.clues) {
                nlohmann::ordered_json cj;
                cj["ci"] = c.cid;
                cj["cl"] = c.text;
                cj["cp"] = c.cpos;
                cj["cy"] = c.mask;
                j["cloc"].push_back(std::move(cj));
            }
            text += "  " + j.dump() + (i + 1 < words.size() ? ",\n" : "\n");
        }
        text += "]}\n";
        if (auto err = writeFile("Words" + std::to_string(pack) + ".json", text)) return err;
        nlohmann::ordered_json e;
        e["wpid"] = pack;
        e["tw"] = words.size();
        info["wps"].push_back(std::move(e));
    }
    return writeFile("wpinfo.json", info.dump(2) + "\n");
}

// Writes up to count clues for reading through by hand; if there are fewer, it writes them all.
std::optional<std::string> writeClueSample(const Library& lib, const std::string& file, size_t count) {
    std::vector<std::pair<const LibWord*, const LibClue*>> all;
    for (const auto& w : lib.words)
        for (const auto& c : w.clues) all.emplace_back(&w, &c);
    // A fixed-seed draw keyed on the clue ids, so the sample only changes where the clues do.
    std::vector<std::pair<uint64_t, size_t>> keyed;
    for (size_t i = 0; i < all.size(); ++i) {
        // Unsigned overflow wraps around by definition, so a clue id gives the same key everywhere
        // while neighbouring ids are scattered. The sample is the count smallest keys, so one new
        // clue pushes out at most one old one.
        uint64_t z = static_cast<uint64_t>(all[i].second->cid) * 0x9e3779b97f4a7c15ull;
        z = (z ^ (z >> 31)) * 0xbf58476d1ce4e5b9ull;
        keyed.emplace_back(z ^ (z >> 29), i);
    }
    // Equal keys would be ordered by the index, the second half of the pair.
    std::sort(keyed.begin(), keyed.end());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "# " << std::min(count, all.size()) << " clues of " << all.size() << " (" << lib.words.size()
        << " words), picked at random: word, clue position, locales (63 all, 3 US/CA, 60 GB/IE/AU/NZ)\n";
    for (size_t k = 0; k < keyed.size() && k < count; ++k) {
        const auto& [w, c] = all[keyed[k].second];
        out << w->word << " [" << c->cpos << ", " << c->mask << "]: " << c->text << "\n";
    }
    out.close();
    if (!out) return "cannot write " + file;
    return std::nullopt;
}

}  // namespace wordlib
