// Picture descriptions: lookup, record field tables and the authoring import.
#include "content/MosDescDB.h"

// Finds a picture's description by its text key and builds the table from authored entries. Keys
// are compared as text, so "0007" and "7" are different pictures. The import stores each id both
// as the map key and inside the element, which keeps the two equal in the tables it builds.
std::string MosDescDB::description(const std::string& pictureKey) const {
    const auto it = mosdesc.find(pictureKey);
    return it == mosdesc.end() ? std::string() : it->second.desc;
}

const std::vector<recordjson::Field<MosDescElement>>& MosDescElement::jsonFields() {
    static const std::vector<recordjson::Field<MosDescElement>> fields = {
        recordjson::field("id", &MosDescElement::id), recordjson::field("desc", &MosDescElement::desc)};
    return fields;
}

const std::vector<recordjson::Field<MosDescDB>>& MosDescDB::jsonFields() {
    static const std::vector<recordjson::Field<MosDescDB>> fields = {
        recordjson::field("mosdesc", &MosDescDB::mosdesc)};
    return fields;
}

const std::vector<recordjson::Field<MosDescImporter>>& MosDescImporter::jsonFields() {
    static const std::vector<recordjson::Field<MosDescImporter>> fields = {
        recordjson::field("id", &MosDescImporter::id), recordjson::field("desc", &MosDescImporter::desc)};
    return fields;
}

const std::vector<recordjson::Field<MosDescDBImporter>>& MosDescDBImporter::jsonFields() {
    static const std::vector<recordjson::Field<MosDescDBImporter>> fields = {
        recordjson::field("mosdesc", &MosDescDBImporter::mosdesc)};
    return fields;
}

// Stops at the first repeated id, and the half-filled table is dropped. An empty list is valid and
// gives an empty table.
std::optional<MosDescDB> MosDescDBImporter::build(std::string* why) const {
    MosDescDB db;
    for (const MosDescImporter& e : mosdesc) {
        // The emplace does not overwrite, so its false result is the sign of a duplicate.
        if (!db.mosdesc.emplace(e.id, MosDescElement{e.id, e.desc}).second) {
            if (why) *why = "picture \"" + e.id + "\" has two descriptions";
            return std::nullopt;
        }
    }
    return db;
}
