// Records of the older content model that grouped words into categories and categories into themes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CatUse {
    int32_t id = 0;
    int32_t use = 0;

    CatUse() = default;
    CatUse(int32_t categoryId, int32_t useCount) : id(categoryId), use(useCount) {}
    bool operator==(const CatUse&) const = default;
};

struct Category {
    int32_t id = 0;
    std::string name;
    std::string title;
    int32_t theme = 0;
    int32_t level = 0;
    std::vector<int32_t> words;  // word ids
    int32_t minBoardSize = 0;
};

struct Theme {
    int32_t id = 0;
    int32_t wordPack = 0;
    std::string name;
    std::vector<int32_t> categories;  // category ids
};

// Authoring records; of a category's word elements only the ids are read.
struct CategoryImporter {
    int32_t id = 0;
    std::string nm;
    std::string ti;
    int32_t lv = 0;
    std::vector<int32_t> wds;

    Category Convert() const;
    std::vector<int32_t> WordList() const { return wds; }
};

struct ThemeImporter {
    // A theme keeps only the categories with enough words to fill boards.
    static constexpr size_t kMinCategoryWords = 10;

    int32_t id = 0;
    std::string nm;
    std::vector<CategoryImporter> cts;

    Theme Convert() const;
    // The ids of the categories the theme keeps, in order.
    std::vector<int32_t> CategoryList() const;

    // Reads a theme source {"id", "nm", "cts": [{"id", "nm", "ti", "lv", "wds": [{"id": ...}]}]};
    // nothing (with `why`) when a value has the wrong type.
    static std::optional<ThemeImporter> fromJson(std::string_view text, std::string* why = nullptr);
};
