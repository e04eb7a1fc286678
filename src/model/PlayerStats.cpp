// The daily play summary with the player archetype, and the short number form of the displays.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/GameModel.h"
#include "platform/Services.h"

namespace {

// Appends "value," to a comma-terminated history and drops the oldest value beyond `keep`.
void appendHistory(std::string& history, int32_t value, size_t keep) {
    // Only one value is dropped per call, enough because each call adds just one. With keep 2,
    // adding 9 to "4,7," gives "4,7,9,", and three commas exceed 2, so "7,9," remains.
    history += std::to_string(value) + ",";
    size_t values = 0;
    for (char c : history) values += c == ',';
    if (values > keep) history.erase(0, history.find(',') + 1);
}

// A closing comma yields an empty last piece: "3,5," becomes "3", "5" and "". Callers counting
// values must take one off.
std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

// A day's value of a history; empty or damaged entries count as nothing.
int64_t dayValue(const std::string& text) {
    if (text.empty()) return 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole text has to parse, so "12x" counts as 0 and not as 12.
    return (end && *end == '\0') ? v : 0;
}

const char* yesNo(bool b) {
    return b ? "Yes" : "No";
}

std::string skillName(int32_t skill) {
    switch (skill) {
        case -2:
            return "Basic";
        case -1:
            return "Easy";
        case 0:
            return "Normal";
        case 1:
            return "Hard";
        default:
            return "";
    }
}

// `value` with at most `decimals` decimals, halves rounded away from zero, no trailing zeros.
std::string decimalPattern(float value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // Rounding happens before printing because printf would take an exact half to the even digit:
    // 2.5 with no decimals prints as "2", but rounded first it gives "3".
    const double rounded = std::round(static_cast<double>(value) * scale) / scale;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
    std::string s = buf;
    // Without this test a whole number such as "100" would lose its own zeros.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

}  // namespace

// Packs two tests into 0 to 3: 2 for at least 100 words, plus 1 when hints stay below three per
// word. 100 words with 250 hints give 3; with exactly 300 hints they give 2.
int32_t GameModel::calcArchetype(float words, float hints) {
    return (words >= 100.0f ? 2 : 0) + (hints < words / 10.0f * 30.0f ? 1 : 0);
}

std::string GameModel::archetypeName(int32_t archetype) {
    switch (archetype) {
        case 0:
            return "LWLS";
        case 1:
            return "LWHS";
        case 2:
            return "HWLS";
        case 3:
            return "HWHS";
        default:
            return "UNKN";
    }
}

// From pSel 3 on, each rank moves the index by 3 and each pSel by 18, which leaves room for six
// ranks. pSel 3 with rank 0 gives cats + 5, with rank 1 cats + 8, and pSel 4 with rank 0 gives
// cats + 23.
int32_t GameModel::statGameIndex(int32_t pSel, int32_t rank, int32_t cats) {
    if (pSel == 0) return cats - 1;
    if (pSel == 1 || pSel == 2) return cats + 2;
    return cats + 18 * pSel + 3 * rank - 49;
}

// Closes a day: the counters dW and dH go into the seven-value histories, the averages over those
// set archT, the events are sent, and last the counters are zeroed. Without prefs nothing happens.
void GameModel::updatePlayerAchetype() {
    if (!gamePrefs) return;
    Prefs& p = *gamePrefs;
    const int32_t g = myGold;
    // Steps of 100 gold below 4000, then of 1000, on one rising scale: 3999 gives 39, 4500 gives
    // 40 and 12345 gives 120.
    const int32_t coinIndex = g < 4000 ? g / 100 : (g / 1000) * 10;

    appendHistory(p.dWrds, p.dW, 7);
    appendHistory(p.dHnts, p.dH, 7);
    const auto words = splitAtCommas(p.dWrds);
    const auto hints = splitAtCommas(p.dHnts);
    // Histories of different length cannot be paired day by day, so archT then keeps its former
    // value and no events go out.
    if (words.size() > 1 && words.size() == hints.size()) {
        const size_t days = words.size() - 1;
        int64_t w = 0, h = 0;
        for (size_t i = 0; i < days; ++i) {
            w += dayValue(words[i]);
            h += dayValue(hints[i]);
        }
        const float wordsPerDay = static_cast<float>(w) / static_cast<float>(days);
        const float hintsPerDay = static_cast<float>(h) / static_cast<float>(days);
        // The same two tests as calcArchetype, applied to the daily averages.
        p.archT = (wordsPerDay >= 100.0f ? 2 : 0) + (wordsPerDay / 10.0f * 30.0f > hintsPerDay ? 1 : 0);
        appendHistory(p.atHst, p.archT, 14);

        if (analyticsReady) {
            std::string seasons;
            // Twelve characters with bit 12 first and bit 1 last; bit 0 is not reported. An estf
            // of 6 gives ten zeros followed by "11".
            for (int bit = 12; bit >= 1; --bit) seasons += ((p.estf >> bit) & 1) ? '1' : '0';
            auto& analytics = engine::Services::analytics();
            analytics.logEvent("update_archetype", {{"archetype", archetypeName(p.archT)},
                                                    {"skill_sel", skillName(p.skill)},
                                                    {"mosaic_on", std::string(p.mSus ? "No" : "Yes")},
                                                    {"show_seasonals", seasons},
                                                    {"show_particles", std::string(yesNo(p.spart))},
                                                    {"coin_idx", std::to_string(coinIndex)},
                                                    {"skin_id", std::to_string(lastSkin)},
                                                    {"landmarks_on", std::string(yesNo(p.lmksOn))},
                                                    {"celeb_on", std::string(yesNo(p.celebOn))},
                                                    {"pause_ac", std::string(yesNo(p.pac))},
                                                    {"hfor_hints", std::string(yesNo(p.hFH))}});
            const int32_t games = gameScores ? gameScores->local.tgp : 0;
            analytics.logEvent("level_solved", {{"slevel", std::to_string(games / 100)},
                                                {"lev_complete", static_cast<long long>(p.dL)},
                                                {"words", static_cast<long long>(p.dW)}});
            // Only the highest milestone reached is sent: 30 levels report levels_25 and not
            // levels_10 as well.
            const char* milestone = p.dL >= 50  ? "levels_50"
                                    : p.dL > 24 ? "levels_25"
                                    : p.dL > 9  ? "levels_10"
                                                : nullptr;
            if (milestone) {
                analytics.logEvent(milestone, {});
                engine::Services::attribution().reportMilestone(milestone);
            }
        }
    }
    // The events above read these counters, so they are cleared last, and also when nothing was
    // reported.
    p.dW = 0;
    p.dH = 0;
    p.dL = 0;
}

// The decimals shrink as the whole part grows, to hold the width. With maxdig 5, 123456 becomes
// "123.5K" and 1234567 becomes "1.235M". Negative numbers fall under the first limit and are
// written in full, as is any number when maxdig is neither 5 nor 3.
std::string GameModel::numberToShorterString(int32_t num, int32_t maxdig) {
    const float x = static_cast<float>(num);
    if (maxdig == 5) {
        if (num < 100000) return std::to_string(num);
        if (num < 1000000) return decimalPattern(x / 1000.0f, 1) + "K";
        if (num < 10000000) return decimalPattern(x / 1000000.0f, 3) + "M";
        if (num < 100000000) return decimalPattern(x / 1000000.0f, 2) + "M";
        if (num < 1000000000) return decimalPattern(x / 1000000.0f, 1) + "M";
        return decimalPattern(x / 1000000000.0f, 3) + "B";
    }
    // There is no "B" step here, so billions stay in millions: 1234567890 gives "1235M".
    if (maxdig == 3) {
        if (num < 1000) return std::to_string(num);
        if (num < 100000) return decimalPattern(x / 1000.0f, 1) + "K";
        if (num < 1000000) return decimalPattern(x / 1000.0f, 0) + "K";
        if (num < 10000000) return decimalPattern(x / 1000000.0f, 1) + "M";
        return decimalPattern(x / 1000000.0f, 0) + "M";
    }
    return std::to_string(num);
}
