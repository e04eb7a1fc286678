// The US and GB spelling lists: which spellings each side uses, the clue-locale mask that follows, and the
// respelling of clue text for each side.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

namespace wordlib {

// Clue locales 0-5 are "US", "CA", "GB", "IE", "AU", "NZ"; bit n of a mask stands for locale n.
constexpr int kMaskUs = 0x03;  // US and CA
constexpr int kMaskGb = 0x3C;  // GB, IE, AU and NZ
constexpr int kMaskAll = 0x3F;

// Folds diacritics away ("café" -> "cafe"); nullopt for text that is not valid UTF-8.
std::optional<std::string> foldDiacritics(const std::string& utf8);

class SpellingList {
  public:
    // Reads one word a line; possessives are skipped, diacritics folded. Returns an error text on failure.
    std::optional<std::string> load(const std::string& path);
    // The spelling is listed in lower case (capitalised-only entries are names, not words).
    bool hasLower(const std::string& lowerWord) const { return lower_.count(lowerWord) != 0; }
    size_t size() const { return lower_.size(); }

  private:
    std::set<std::string> lower_;
};

class Spellings {
  public:
    Spellings(const SpellingList& us, const SpellingList& gb) : us_(us), gb_(gb) {}

    // 63 for a spelling both sides use, 3 for a US-only spelling, 60 for a GB-only one, 0 for neither.
    int localeMask(const std::string& lowerWord) const;

    // Records a US spelling and its GB counterpart ("color" -> "colour"), both lower case.
    void addPair(const std::string& us, const std::string& gb) {
        usToGb_.emplace(us, gb);
        gbToUs_.emplace(gb, us);
    }
    // Two synonyms this close are spellings of one word rather than two words (color/colour, gray/grey).
    bool looksLikePair(const std::string& a, const std::string& b) const;
    // The GB counterpart of a US-only spelling, also for its regular inflections ("colors" -> "colours"),
    // and the reverse.
    std::optional<std::string> gbSpelling(const std::string& lowerWord) const;
    std::optional<std::string> usSpelling(const std::string& lowerWord) const;
    // The text with every one-side-only word that has a counterpart respelt, keeping an initial capital.
    std::string toGb(const std::string& text) const;
    std::string toUs(const std::string& text) const;

  private:
    std::optional<std::string> respell(const std::string& w, const std::map<std::string, std::string>& pairs,
                                       int fromMask, int toMask) const;
    std::string respellText(const std::string& text, bool gb) const;

    const SpellingList& us_;
    const SpellingList& gb_;
    std::map<std::string, std::string> usToGb_;
    std::map<std::string, std::string> gbToUs_;
};

}  // namespace wordlib
