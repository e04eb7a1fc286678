// Avatar list: record field tables.
#include "content/AvatarDB.h"

// Ties the JSON names to the members of the avatar records; each table is a function-local static,
// built on first use and handed out by reference.
const std::vector<recordjson::Field<AvatarElement>>& AvatarElement::jsonFields() {
    static const std::vector<recordjson::Field<AvatarElement>> fields = {
        recordjson::field("id", &AvatarElement::id), recordjson::field("reqFlag", &AvatarElement::reqFlag)};
    return fields;
}

const std::vector<recordjson::Field<AvatarDB>>& AvatarDB::jsonFields() {
    static const std::vector<recordjson::Field<AvatarDB>> fields = {
        recordjson::field("avatars", &AvatarDB::avatars)};
    return fields;
}
