// Small board texts for flow and model tests: a 4 x 4 board whose three words carry chosen ids and packs.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "content/WordLibrary.h"

namespace testboards {

inline constexpr const char* kThreeWords =
    R"({"sX":4,"sY":4,"playWords":[{"w":"EARN","id":30829,"sX":1,"sY":3,"d":3,"f":0,"c":0,"wp":1},)"
    R"({"w":"STAR","id":94970,"sX":2,"sY":1,"d":5,"f":0,"c":0,"wp":1},)"
    R"({"w":"WIN","id":111310,"sX":4,"sY":1,"d":5,"f":0,"c":0,"wp":1}],)"
    R"("charArr":" R I S WRAEN T  ","conArr":" 0 0 0 00X0X 0  ","tWords":3,"bFit":4.0,"extraC":0})";

// The three-word board with its words' ids and packs replaced.
inline std::string board(std::array<int32_t, 3> ids, std::array<int32_t, 3> packs = {1, 1, 1}) {
    nlohmann::json j = nlohmann::json::parse(kThreeWords);
    for (size_t i = 0; i < 3; ++i) {
        j["playWords"][i]["id"] = ids[i];
        j["playWords"][i]["wp"] = packs[i];
    }
    return j.dump();
}

// The three-word board with a chosen word count and score, for the best-candidate rule.
inline std::string scored(int32_t words, float fit) {
    nlohmann::json j = nlohmann::json::parse(kThreeWords);
    j["tWords"] = words;
    j["bFit"] = fit;
    if (words == 0) j["playWords"] = nlohmann::json::array();
    return j.dump();
}

// Adds a tier-1 base-pack word clued in every locale.
inline void addWord(WordLibrary& lib, int32_t id, const std::string& text, std::vector<Clue> clues) {
    Word w;
    w.id = id;
    w.word = text;
    w.tier = 1;
    w.country = ALL_CLUE_LOCALES;
    w.pack = 1;
    w.clues = std::move(clues);
    lib.words.emplace(id, w);
}

// A word library that knows the three-word board's words: EARN, STAR (with a second clue) and WIN.
inline WordLibrary threeWordLibrary() {
    WordLibrary lib;
    auto add = [&](int32_t id, const char* text, std::vector<Clue> clues) {
        addWord(lib, id, text, std::move(clues));
    };
    add(30829, "EARN", {{501, "Make money", 1, ALL_CLUE_LOCALES}});
    add(94970, "STAR",
        {{502, "Shines at night", 1, ALL_CLUE_LOCALES}, {503, "Film lead", 2, ALL_CLUE_LOCALES}});
    add(111310, "WIN", {{504, "Come first", 1, ALL_CLUE_LOCALES}});
    return lib;
}

}  // namespace testboards
