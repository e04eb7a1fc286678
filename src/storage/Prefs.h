// The player record: settings, item stock, stored boards, progress and cached moves, with its defaults.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/RecordJson.h"

// One entry of the purchase history; the game only ever empties the list.
struct PurchaseHistElement {
    uint32_t ts = 0;
    int32_t type = 0;
    int32_t item = 0;
    int32_t cost = 0;

    bool operator==(const PurchaseHistElement&) const = default;
    static const std::vector<recordjson::Field<PurchaseHistElement>>& jsonFields();
};

// Field order is the key order of the saved file and of the cloud copy; keep new fields at the end.
struct Prefs {
    // The 4 x 4 board every new player starts on (PLAY, CLUE and KEY).
    static const char* const kStarterBoard;
    static const char* const kStarterWordHistory;
    static constexpr size_t kItemCount = 8;
    static constexpr size_t kLandmarkCount = 15;
    static constexpr size_t kMosaicPathCount = 15;

    uint32_t timestamp = 0;
    std::string nickname;
    int16_t avatar = 4001;
    int16_t musOn = 1;
    int16_t sfxOn = 1;
    int16_t gpST = 0;
    int16_t iLoc = 0;
    std::string appleUID;
    std::string gameCenterUID;
    std::string googleUID;
    int32_t obFlag = 0;
    bool gul = false;
    uint32_t gke = 0;
    std::vector<PurchaseHistElement> phst;
    std::vector<int16_t> nItems{1, 1, 1, 1, 0, 0, 0, 0};
    std::vector<int32_t> uItems = std::vector<int32_t>(kItemCount, 0);
    std::vector<int32_t> cItems = std::vector<int32_t>(kItemCount, 0);
    int32_t wni = 0;
    int32_t dyki = 0;
    int32_t ddDay = 0;
    int32_t ddItem = -1;
    int32_t ddQuant = 0;
    int32_t ddAddS = 0;
    uint32_t lrt = 0;
    uint32_t lpt = 0;
    std::string whst = kStarterWordHistory;
    int32_t levd = 1;
    std::string pbrd = kStarterBoard;
    bool pDone = false;
    int32_t selLB = 3;
    int64_t lbResetDate = 0;
    int64_t lbDayResetDate = 0;
    int32_t dpDay = 0;
    int32_t dpMon = 0;
    int32_t dpFlg = 0;
    std::string dpBrd;
    int32_t dpSlv = 0;
    int32_t dpAvS = 0;
    int32_t dpAvR = 0;
    int32_t mMax = 1;
    int32_t mImg = 1;
    std::string mbrd = "00000000";
    std::string mpce = "06811860";
    std::string mlck = "0000";
    std::string mhld;
    int32_t mHard = 0;
    bool mSus = false;
    int32_t skill = 0;
    int32_t dW = 0;
    int32_t dH = 0;
    int32_t dL = 0;
    std::string dWrds;
    std::string dHnts;
    int32_t archT = -1;
    std::string atHst;
    int32_t utcDay = 0;
    std::vector<int32_t> oSkin;
    int32_t cSkin = 0;
    int32_t lrr = 0;
    bool sst = true;
    std::string rby;
    std::vector<std::string> rCred;
    int32_t estf = 0xFFFE;
    bool spart = true;
    int32_t rpImg = 0;
    int32_t rpSze = 0;
    std::string rpBrd;
    std::string rpPce;
    std::string rpLck;
    std::string rpHld;
    int32_t mShow = 0;
    int32_t cLoc = -1;
    int32_t mBG = 1;
    bool sCl = true;
    std::vector<std::string> vcC;
    std::vector<std::string> vcS;
    std::vector<int32_t> skTry;
    int32_t prV = 0;
    int32_t cDP = 0;
    int32_t dSkin = 0;
    bool sPick = true;
    std::vector<int32_t> oWPs;
    std::vector<int32_t> aWPs;
    int32_t lsSkin = 0;
    std::vector<int32_t> vWPs;
    std::vector<int32_t> vSkn;
    std::vector<int16_t> lmSt = std::vector<int16_t>(kLandmarkCount, 0);
    std::vector<int16_t> lmLev = std::vector<int16_t>(kLandmarkCount, 0);
    std::vector<int32_t> lmAC = std::vector<int32_t>(kLandmarkCount, 0);
    std::vector<uint32_t> lmLCT = std::vector<uint32_t>(kLandmarkCount, 0);
    bool celebOn = true;
    bool lmksOn = true;
    bool pac = false;
    int32_t wcr = 0;
    int32_t wcrMd = 0;
    int32_t tID = -1;
    int32_t tBIdx = 0;
    std::string tcBrd;
    int32_t tmImg = 0;
    int32_t tmSze = 0;
    std::string tmBrd;
    std::string tmPce;
    std::string tmLck;
    std::string tmHld;
    int32_t tmSlv = 0;
    int32_t tMvs = 0;
    bool sMBG = true;
    std::vector<std::string> gNotes;
    bool sMR = true;
    int32_t cMP = -1;
    int32_t nMP = -1;
    std::vector<int16_t> mpIdx = std::vector<int16_t>(kMosaicPathCount, 0);
    int32_t mpSze = 7;
    bool hFH = false;
    int32_t mZm = 20;
    std::string mHist = "-";
    bool ecb = false;

    bool operator==(const Prefs&) const = default;
    static const std::vector<recordjson::Field<Prefs>>& jsonFields();

    // The repairs every load applies, in order: item arrays grown to eight (new stock from
    // `itemInvInit`), seasonal bits, signs of cached awards and spends. Also pads the landmark and
    // mosaic-path arrays of a damaged record to their full length so no screen reads past them.
    // Returns true when the item arrays had to grow (the record then needs saving).
    bool repairAfterLoad(const std::array<int16_t, kItemCount>& itemInvInit);
};
