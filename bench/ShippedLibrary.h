// The shipped base word library (packs 1 to 5), read from the generated word sources of the build.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "content/WordLibrary.h"

namespace bench {

// Empty when the build has not generated the word sources.
inline std::shared_ptr<const WordLibrary> shippedBaseLibrary() {
    auto lib = std::make_shared<WordLibrary>();
    for (int pack = 1; pack <= 5; ++pack) {
        std::ifstream in(std::string(VANTORIL_BUILD_ASSETS) + "/Sources/Words" + std::to_string(pack) +
                         ".json");
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        if (auto src = WordLibraryImporter::fromJson(text.str())) lib->merge(src->buildLibrary());
    }
    return lib;
}

}  // namespace bench
