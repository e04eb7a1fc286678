// The descriptions shown under finished mosaic pictures, and their authoring records.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "storage/RecordJson.h"

struct MosDescElement {
    std::string id;  // picture number written with four digits
    std::string desc;

    static const std::vector<recordjson::Field<MosDescElement>>& jsonFields();
    bool operator==(const MosDescElement&) const = default;
};

class MosDescDB {
  public:
    std::map<std::string, MosDescElement> mosdesc;

    // The description of a picture key ("0007"); empty when the picture has none.
    std::string description(const std::string& pictureKey) const;

    static const std::vector<recordjson::Field<MosDescDB>>& jsonFields();
    bool operator==(const MosDescDB&) const = default;
};

struct MosDescImporter {
    std::string id;
    std::string desc;

    static const std::vector<recordjson::Field<MosDescImporter>>& jsonFields();
};

struct MosDescDBImporter {
    std::vector<MosDescImporter> mosdesc;

    static const std::vector<recordjson::Field<MosDescDBImporter>>& jsonFields();
    // The table; nothing (with `why`) when a picture id appears twice.
    std::optional<MosDescDB> build(std::string* why = nullptr) const;
};
