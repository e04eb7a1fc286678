// Landmark table records: the authoring conversion with its stage list and the packed form.
#include "content/LandmarksDB.h"

#include <charconv>
#include <string_view>

#include "platform/Log.h"

// Carries landmark records between authored rows, a map keyed by id, and a packed JSON list.
// Authored rows are converted one by one and packed records are read as a list, then both go into
// the map under the same rule: the first bad entry or repeated id ends the whole load. A failure
// returns no table and puts its reason in the caller's string if one was given.
const std::vector<recordjson::Field<LandmarkElement>>& LandmarkElement::jsonFields() {
    using recordjson::field;
    using L = LandmarkElement;
    static const std::vector<recordjson::Field<L>> fields = {
        field("id", &L::id),
        field("name", &L::name),
        field("loc", &L::loc),
        field("cCode", &L::cCode),
        field("mosNum", &L::mosNum),
        field("stgLevels", &L::stgLevels),
        field("stgReward", &L::stgReward),
        field("buildCost", &L::buildCost),
        field("cpd", &L::cpd),
        field("colSize", &L::colSize),
    };
    return fields;
}

recordjson::OrderedJson LandmarksDB::toPacked() const {
    recordjson::OrderedJson list = recordjson::OrderedJson::array();
    for (const auto& [id, lm] : landmarks) {
        recordjson::OrderedJson e;
        recordjson::writeRecord(lm, e);
        list.push_back(std::move(e));
    }
    recordjson::OrderedJson doc = recordjson::OrderedJson::object();
    doc["landmarks"] = std::move(list);
    return doc;
}

std::optional<LandmarksDB> LandmarksDB::fromPacked(const recordjson::Json& doc, std::string* why) {
    std::string reason;
    std::vector<LandmarkElement> list;
    recordjson::StrictReads strict;
    // The order matters: indexing a const JSON object by a key it lacks is undefined, so the key
    // is checked first. If either early test fails, no reason has been written and the general
    // message is used.
    if (!doc.is_object() || !doc.contains("landmarks") ||
        !recordjson::fromJson(doc["landmarks"], list, reason)) {
        if (why) *why = reason.empty() ? "not a landmark table" : reason;
        return std::nullopt;
    }
    LandmarksDB db;
    for (auto& lm : list) {
        // Copied out because the record is moved into the map, while the key and the error message
        // still need the id.
        const int32_t id = lm.id;
        if (!db.landmarks.emplace(id, std::move(lm)).second) {
            if (why) *why = "landmark " + std::to_string(id) + " appears twice";
            return std::nullopt;
        }
    }
    return db;
}

// Most members are copied under their longer names; the work is in splitting the stage text.
// "5/10/15" becomes the levels 5, 10 and 15, and an empty text gives a landmark with no stages.
std::optional<LandmarkElement> LandmarkImporter::Convert(std::string* why) const {
    LandmarkElement e;
    e.id = id;
    e.name = name;
    e.loc = loc;
    e.cCode = cc;
    e.mosNum = mos;
    e.stgReward = srwd;
    std::string_view rest = stgs;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        // Without a further slash the length is npos, which substr cuts down to the rest of the
        // text.
        const std::string_view part = rest.substr(0, slash);
        int32_t boards = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), boards);
        // Parsing stops at the first character that does not belong to the number, so "12a" yields
        // 12 with the end short of the part. Comparing the end catches that; the error code
        // catches overflow and text with no number.
        if (part.empty() || ec != std::errc() || end != part.data() + part.size()) {
            if (why)
                *why = "landmark " + std::to_string(id) + ": stage length \"" + std::string(part) +
                       "\" is not a whole number";
            return std::nullopt;
        }
        e.stgLevels.push_back(boards);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
        // After "5/" nothing remains and the loop would end as if the list were complete, so the
        // trailing slash is caught here.
        if (rest.empty()) {
            if (why) *why = "landmark " + std::to_string(id) + ": stage list ends with \"/\"";
            return std::nullopt;
        }
    }
    // In these three lists, index 0 belongs to the l1 fields, 1 to l2 and 2 to l3.
    e.buildCost = {l1bc, l2bc, l3bc};
    e.cpd = {l1cpd, l2cpd, l3cpd};
    e.colSize = {l1cs, l2cs, l3cs};
    return e;
}

const std::vector<recordjson::Field<LandmarkImporter>>& LandmarkImporter::jsonFields() {
    using recordjson::field;
    using L = LandmarkImporter;
    static const std::vector<recordjson::Field<L>> fields = {
        field("id", &L::id),     field("name", &L::name), field("loc", &L::loc),
        field("cc", &L::cc),     field("mos", &L::mos),   field("stgs", &L::stgs),
        field("srwd", &L::srwd), field("l1bc", &L::l1bc), field("l1cpd", &L::l1cpd),
        field("l1cs", &L::l1cs), field("l2bc", &L::l2bc), field("l2cpd", &L::l2cpd),
        field("l2cs", &L::l2cs), field("l3bc", &L::l3bc), field("l3cpd", &L::l3cpd),
        field("l3cs", &L::l3cs),
    };
    return fields;
}

const std::vector<recordjson::Field<LandmarksDBImporter>>& LandmarksDBImporter::jsonFields() {
    static const std::vector<recordjson::Field<LandmarksDBImporter>> fields = {
        recordjson::field("landmarks", &LandmarksDBImporter::landmarks)};
    return fields;
}

std::optional<LandmarksDB> LandmarksDBImporter::build(std::string* why) const {
    LandmarksDB db;
    for (const LandmarkImporter& li : landmarks) {
        auto e = li.Convert(why);
        if (!e) return std::nullopt;
        // Logged before the insertion, which moves the element away. A repeated id is therefore
        // logged too before the build fails.
        engine::Log::info("Adding landmark element = " + recordjson::toJsonText(*e));
        if (!db.landmarks.emplace(e->id, std::move(*e)).second) {
            // The id is taken from the authored row, because the converted element may already
            // have been moved from.
            if (why) *why = "landmark " + std::to_string(li.id) + " appears twice";
            return std::nullopt;
        }
    }
    return db;
}
