// The avatars the player can pick, in display order.
#pragma once

#include <cstdint>
#include <vector>

#include "storage/RecordJson.h"

struct AvatarElement {
    int32_t id = 0;       // avatar number; its picture is the number written with four digits
    int32_t reqFlag = 0;  // carried with the data; nothing reads it

    static const std::vector<recordjson::Field<AvatarElement>>& jsonFields();
    bool operator==(const AvatarElement&) const = default;
};

class AvatarDB {
  public:
    std::vector<AvatarElement> avatars;

    static const std::vector<recordjson::Field<AvatarDB>>& jsonFields();
    bool operator==(const AvatarDB&) const = default;
};
