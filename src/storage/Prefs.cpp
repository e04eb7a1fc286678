// The player record's defaults, JSON field table and load repairs.
#include "storage/Prefs.h"

// Supplies the starting board and word history of a new player record, ties record members to
// their JSON keys, and brings loaded records up to the current shape. Loading fills a record
// through the field tables first; `repairAfterLoad` then runs on whatever record is in place,
// including one that holds only defaults. The board text is a single JSON string split over
// several literals, and its parts must agree: `charArr` and `conArr` each have 16 characters for
// the 4 x 4 cells, and `tWords` equals the three entries of `playWords`.
const char* const Prefs::kStarterBoard =
    "{\"sX\":4,\"sY\":4,\"playWords\":[{\"w\":\"PLAY\",\"id\":74849,\"sX\":1,\"sY\":2,\"d\":3,\"f\":0,\"c\":"
    "0,"
    "\"wp\":1},{\"w\":\"CLUE\",\"id\":18368,\"sX\":2,\"sY\":1,\"d\":5,\"f\":0,\"c\":0,\"wp\":1},{\"w\":"
    "\"KEY\","
    "\"id\":54171,\"sX\":1,\"sY\":4,\"d\":3,\"f\":0,\"c\":0,\"wp\":1}],\"charArr\":\" U  ALPY C  YEK "
    "\",\"conArr\":"
    "\" 0  0X0I 0  0X0 \",\"tWords\":3,\"bFit\":4.0,\"extraC\":0}";

// The first three ids are those of the starter board's words. Dashes at both ends put every id
// between two dashes, so a search for "-18368-" cannot match part of a longer number.
const char* const Prefs::kStarterWordHistory =
    "-74849-18368-54171-30829-94970-111310-53387-77844-42064-104243-";

const std::vector<recordjson::Field<PurchaseHistElement>>& PurchaseHistElement::jsonFields() {
    using recordjson::field;
    // Built on the first call and shared by all later ones, so the returned reference stays valid
    // while the program runs. The row order is the order of the keys.
    static const std::vector<recordjson::Field<PurchaseHistElement>> table{
        field("ts", &PurchaseHistElement::ts),
        field("type", &PurchaseHistElement::type),
        field("item", &PurchaseHistElement::item),
        field("cost", &PurchaseHistElement::cost),
    };
    return table;
}

const std::vector<recordjson::Field<Prefs>>& Prefs::jsonFields() {
    // Fixes the record type once, so a row needs only a key and a member. Keys are stored data:
    // renaming a member is harmless, but changing its string would cut the link to values already
    // saved under the old key.
    auto F = [](const char* name, auto member) { return recordjson::field<Prefs>(name, member); };
    static const std::vector<recordjson::Field<Prefs>> table{
        F("timestamp", &Prefs::timestamp),
        F("nickname", &Prefs::nickname),
        F("avatar", &Prefs::avatar),
        F("musOn", &Prefs::musOn),
        F("sfxOn", &Prefs::sfxOn),
        F("gpST", &Prefs::gpST),
        F("iLoc", &Prefs::iLoc),
        F("appleUID", &Prefs::appleUID),
        F("gameCenterUID", &Prefs::gameCenterUID),
        F("googleUID", &Prefs::googleUID),
        F("obFlag", &Prefs::obFlag),
        F("gul", &Prefs::gul),
        F("gke", &Prefs::gke),
        F("phst", &Prefs::phst),
        F("nItems", &Prefs::nItems),
        F("uItems", &Prefs::uItems),
        F("cItems", &Prefs::cItems),
        F("wni", &Prefs::wni),
        F("dyki", &Prefs::dyki),
        F("ddDay", &Prefs::ddDay),
        F("ddItem", &Prefs::ddItem),
        F("ddQuant", &Prefs::ddQuant),
        F("ddAddS", &Prefs::ddAddS),
        F("lrt", &Prefs::lrt),
        F("lpt", &Prefs::lpt),
        F("whst", &Prefs::whst),
        F("levd", &Prefs::levd),
        F("pbrd", &Prefs::pbrd),
        F("pDone", &Prefs::pDone),
        F("selLB", &Prefs::selLB),
        F("lbResetDate", &Prefs::lbResetDate),
        F("lbDayResetDate", &Prefs::lbDayResetDate),
        F("dpDay", &Prefs::dpDay),
        F("dpMon", &Prefs::dpMon),
        F("dpFlg", &Prefs::dpFlg),
        F("dpBrd", &Prefs::dpBrd),
        F("dpSlv", &Prefs::dpSlv),
        F("dpAvS", &Prefs::dpAvS),
        F("dpAvR", &Prefs::dpAvR),
        F("mMax", &Prefs::mMax),
        F("mImg", &Prefs::mImg),
        F("mbrd", &Prefs::mbrd),
        F("mpce", &Prefs::mpce),
        F("mlck", &Prefs::mlck),
        F("mhld", &Prefs::mhld),
        F("mHard", &Prefs::mHard),
        F("mSus", &Prefs::mSus),
        F("skill", &Prefs::skill),
        F("dW", &Prefs::dW),
        F("dH", &Prefs::dH),
        F("dL", &Prefs::dL),
        F("dWrds", &Prefs::dWrds),
        F("dHnts", &Prefs::dHnts),
        F("archT", &Prefs::archT),
        F("atHst", &Prefs::atHst),
        F("utcDay", &Prefs::utcDay),
        F("oSkin", &Prefs::oSkin),
        F("cSkin", &Prefs::cSkin),
        F("lrr", &Prefs::lrr),
        F("sst", &Prefs::sst),
        F("rby", &Prefs::rby),
        F("rCred", &Prefs::rCred),
        F("estf", &Prefs::estf),
        F("spart", &Prefs::spart),
        F("rpImg", &Prefs::rpImg),
        F("rpSze", &Prefs::rpSze),
        F("rpBrd", &Prefs::rpBrd),
        F("rpPce", &Prefs::rpPce),
        F("rpLck", &Prefs::rpLck),
        F("rpHld", &Prefs::rpHld),
        F("mShow", &Prefs::mShow),
        F("cLoc", &Prefs::cLoc),
        F("mBG", &Prefs::mBG),
        F("sCl", &Prefs::sCl),
        F("vcC", &Prefs::vcC),
        F("vcS", &Prefs::vcS),
        F("skTry", &Prefs::skTry),
        F("prV", &Prefs::prV),
        F("cDP", &Prefs::cDP),
        F("dSkin", &Prefs::dSkin),
        F("sPick", &Prefs::sPick),
        F("oWPs", &Prefs::oWPs),
        F("aWPs", &Prefs::aWPs),
        F("lsSkin", &Prefs::lsSkin),
        F("vWPs", &Prefs::vWPs),
        F("vSkn", &Prefs::vSkn),
        F("lmSt", &Prefs::lmSt),
        F("lmLev", &Prefs::lmLev),
        F("lmAC", &Prefs::lmAC),
        F("lmLCT", &Prefs::lmLCT),
        F("celebOn", &Prefs::celebOn),
        F("lmksOn", &Prefs::lmksOn),
        F("pac", &Prefs::pac),
        F("wcr", &Prefs::wcr),
        F("wcrMd", &Prefs::wcrMd),
        F("tID", &Prefs::tID),
        F("tBIdx", &Prefs::tBIdx),
        F("tcBrd", &Prefs::tcBrd),
        F("tmImg", &Prefs::tmImg),
        F("tmSze", &Prefs::tmSze),
        F("tmBrd", &Prefs::tmBrd),
        F("tmPce", &Prefs::tmPce),
        F("tmLck", &Prefs::tmLck),
        F("tmHld", &Prefs::tmHld),
        F("tmSlv", &Prefs::tmSlv),
        F("tMvs", &Prefs::tMvs),
        F("sMBG", &Prefs::sMBG),
        F("gNotes", &Prefs::gNotes),
        F("sMR", &Prefs::sMR),
        F("cMP", &Prefs::cMP),
        F("nMP", &Prefs::nMP),
        F("mpIdx", &Prefs::mpIdx),
        F("mpSze", &Prefs::mpSze),
        F("hFH", &Prefs::hFH),
        F("mZm", &Prefs::mZm),
        F("mHist", &Prefs::mHist),
        F("ecb", &Prefs::ecb),
    };
    return table;
}

namespace {

// Grows a list to `length`, filling new places from `fill`; true when it had to grow.
template <class T, class Fill>
bool growTo(std::vector<T>& list, size_t length, Fill fill) {
    // A list that is already long enough is left alone, even when it is longer than `length`;
    // nothing is ever cut off or overwritten.
    if (list.size() >= length) return false;
    for (size_t i = list.size(); i < length; ++i) list.push_back(fill(i));
    return true;
}

// Adds the sign only where it is missing, so a second run changes nothing. With '+', "abc" becomes
// "+abc", "+abc" stays as it is, and an empty entry becomes "+".
void prefixEach(std::vector<std::string>& entries, char sign) {
    for (auto& e : entries)
        if (e.empty() || e.front() != sign) e.insert(e.begin(), sign);
}

}  // namespace

bool Prefs::repairAfterLoad(const std::array<int16_t, kItemCount>& itemInvInit) {
    bool grew = false;
    // A record from before the last hint item existed gets the starting stock of the new items.
    if (nItems.size() < kItemCount) {
        // `fill` gets the index of the new place, so each added item takes its own starting stock.
        // With six stored counts, those six stay and places 6 and 7 come from `itemInvInit[6]` and
        // `itemInvInit[7]`.
        growTo(nItems, kItemCount, [&](size_t i) { return itemInvInit[i]; });
        growTo(uItems, kItemCount, [](size_t) { return 0; });
        growTo(cItems, kItemCount, [](size_t) { return 0; });
        grew = true;
    }
    // Repeated outside the branch for a record whose `nItems` is complete while one of these two
    // is short. `|=` evaluates its right side even when `grew` is already true; a short-circuiting
    // `||` would skip the remaining lists.
    grew |= growTo(uItems, kItemCount, [](size_t) { return 0; });
    grew |= growTo(cItems, kItemCount, [](size_t) { return 0; });
    grew |= growTo(lmSt, kLandmarkCount, [](size_t) { return int16_t{0}; });
    grew |= growTo(lmLev, kLandmarkCount, [](size_t) { return int16_t{0}; });
    grew |= growTo(lmAC, kLandmarkCount, [](size_t) { return 0; });
    grew |= growTo(lmLCT, kLandmarkCount, [](size_t) { return 0u; });
    // The landmark and mosaic-path lists count towards `grew` as well, so padding any of them also
    // makes `LoadPrefs` mark the record as changed.
    grew |= growTo(mpIdx, kMosaicPathCount, [](size_t) { return int16_t{0}; });

    // Records from before the later seasons switch those seasons on; a record that had every
    // early season off ends with all of them on.
    if ((estf & 0x8000) == 0) estf |= 0xFE00;
    // Traced with numbers: 0x000E lacks the top bit, becomes 0xFE0E and stays there, while 0
    // becomes 0xFE00 and then 0xFFFE. The test must follow the line above, which produces the
    // value it looks for. Since the top bit is now set, the next load does not switch the later
    // seasons on again.
    if (estf == 0xFE00) estf = 0xFFFE;

    prefixEach(vcC, '+');
    prefixEach(vcS, '-');
    // Reports growth only. Changes to `estf` or to the signs do not show in the result; they are
    // simply made again at the next load if the record was not saved meanwhile.
    return grew;
}
