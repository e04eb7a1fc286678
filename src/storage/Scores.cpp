// The score copies' JSON tables and the integration and copy rules between them.
#include "storage/Scores.h"

#include <limits>

// Builds the JSON field tables for score records and moves numbers between a GameScores object's
// copies. Pending changes are folded from one copy into another by integrate, where counters add
// up, or keep their maxima in a merge, and total boards follow rules of their own. The named copy
// methods overwrite a destination and differ in which fields they leave alone. gainedSince works
// the other way round and extracts what was added after a snapshot, in a form that integrate can
// fold in again. Sums and differences go through addClamped, so they saturate instead of wrapping.
const std::vector<recordjson::Field<Scores>>& Scores::jsonFields() {
    using recordjson::field;
    static const std::vector<recordjson::Field<Scores>> table{
        field("timestamp", &Scores::timestamp),
        field("tgp", &Scores::tgp),
        field("twf", &Scores::twf),
        field("tmp", &Scores::tmp),
        field("gps", &Scores::gps),
        field("gpc", &Scores::gpc),
        field("mts", &Scores::mts),
        field("mtc", &Scores::mtc),
        field("cat", &Scores::cat),
        field("ldb", &Scores::ldb),
        field("ldd", &Scores::ldd),
        field("ack", &Scores::ack),
    };
    return table;
}

const std::vector<recordjson::Field<GameScores>>& GameScores::jsonFields() {
    using recordjson::field;
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::vector<recordjson::Field<GameScores>> table{
        field("local", &GameScores::local), field("cloud", &GameScores::cloud),
        field("diff", &GameScores::diff),   field("offline", &GameScores::offline),
        field("temp", &GameScores::temp),   field("lbc", &GameScores::lbc),
    };
    return table;
}

// The sum is formed in 64 bits, because an int32 overflow would be undefined before it could be
// tested. 2147483000 plus 1000 gives 2147483647. The wide b also lets gainedSince pass the
// negation of the lowest int32.
int32_t addClamped(int32_t a, int64_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

bool Scores::hasChanges() const {
    // The maps count by being non-empty, so an entry holding 0 still reports a change. gainedSince
    // therefore leaves out zero gains.
    return tgp != 0 || twf != 0 || tmp != 0 || gps != 0 || gpc != 0 || mts != 0 || mtc != 0 || !cat.empty() ||
           !ldb.empty();
}

namespace {

bool isTotalBoard(const std::string& code) {
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test: "TWF1" passes, "xTWF" does not.
    return code.rfind(kTotalBoardPrefix, 0) == 0;
}

}  // namespace

// Adds to `into` without touching its timestamp or ack, so the caller sets those. Folding the same
// copy in twice counts its increments twice; reset the source once it has been folded.
void GameScores::integrate(const Scores& from, Scores& into, bool merge) {
    if (!merge) {
        into.tgp = addClamped(into.tgp, from.tgp);
        into.twf = addClamped(into.twf, from.twf);
        into.tmp = addClamped(into.tmp, from.tmp);
    } else {
        // The words found belong with the games that found them.
        if (from.tgp > into.tgp) {
            // With 12 games and 90 words against 10 games and 95 words, the result is 12 and 90.
            // On equal games `into` keeps its own pair.
            into.tgp = from.tgp;
            into.twf = from.twf;
        }
        if (from.tmp > into.tmp) into.tmp = from.tmp;
    }
    // Currency moves add up even in a merge, as do the categories and increment boards below.
    into.gps = addClamped(into.gps, from.gps);
    into.gpc = addClamped(into.gpc, from.gpc);
    into.mts = addClamped(into.mts, from.mts);
    into.mtc = addClamped(into.mtc, from.mtc);
    // A category missing from `into` is created at 0 before the addition.
    for (const auto& [k, v] : from.cat) into.cat[k] = addClamped(into.cat[k], v);

    for (const auto& [code, value] : from.ldb) {
        if (code.size() < 3) continue;
        auto it = into.ldb.find(code);
        if (!isTotalBoard(code)) {
            into.ldb[code] = addClamped(it == into.ldb.end() ? 0 : it->second, value);
        } else if (it == into.ldb.end()) {
            into.ldb.emplace(code, value);
        } else if (merge) {
            // Joining accounts keeps the higher total. Otherwise the newer copy wins, and equal
            // timestamps favour `from`, even when its value is lower.
            if (value > it->second) it->second = value;
        } else if (from.timestamp >= into.timestamp) {
            it->second = value;
        }
        // Extra data is looked up by the codes in from.ldb, so text without a board value is not
        // carried over.
        auto extra = from.ldd.find(code);
        if (extra != from.ldd.end()) into.ldd[code] = extra->second;
    }
}

namespace {

// Leaves timestamp, currency moves and ack of the destination as they were.
void copyTallies(const Scores& from, Scores& to) {
    to.tgp = from.tgp;
    to.twf = from.twf;
    to.tmp = from.tmp;
    to.cat = from.cat;
    to.ldb = from.ldb;
    to.ldd = from.ldd;
}

void copyAllButAck(const Scores& from, Scores& to) {
    // Saved first because the whole-record assignment overwrites it; the destination keeps its own
    // acknowledgement state.
    const bool ack = to.ack;
    to = from;
    to.ack = ack;
}

}  // namespace

void GameScores::copyCloudToLocal() {
    copyTallies(cloud, local);
}
void GameScores::copyLocalToDiff() {
    copyTallies(local, diff);
}
void GameScores::copyCloudToTemp() {
    copyAllButAck(cloud, temp);
}
void GameScores::copyTempToCloud() {
    copyAllButAck(temp, cloud);
}

Scores GameScores::gainedSince(const Scores& sent, const Scores& now) {
    // Counters only grow between an upload and its reply; anything that shrank was replaced
    // wholesale (a sign-in), and then nothing of it is counted twice.
    auto gain = [](int32_t before, int32_t after) {
        // The difference of two int32 values may not fit in an int32, so it is clamped as well.
        // From 5 to 8 gives 3, from 8 to 5 gives 0.
        return after > before ? addClamped(after, -int64_t{before}) : 0;
    };
    Scores g;
    g.timestamp = now.timestamp;
    g.tgp = gain(sent.tgp, now.tgp);
    g.twf = gain(sent.twf, now.twf);
    g.tmp = gain(sent.tmp, now.tmp);
    g.gps = gain(sent.gps, now.gps);
    g.gpc = gain(sent.gpc, now.gpc);
    g.mts = gain(sent.mts, now.mts);
    g.mtc = gain(sent.mtc, now.mtc);
    for (const auto& [k, v] : now.cat) {
        auto it = sent.cat.find(k);
        // A key absent from `sent` counts from 0, so its full value is the gain.
        const int32_t d = gain(it == sent.cat.end() ? 0 : it->second, v);
        if (d != 0) g.cat[k] = d;
    }
    for (const auto& [code, v] : now.ldb) {
        auto it = sent.ldb.find(code);
        if (isTotalBoard(code)) {
            // A total is passed on whole, not as a difference: 50 then 40 yields 40.
            if (it == sent.ldb.end() || it->second != v) g.ldb[code] = v;
        } else {
            const int32_t d = gain(it == sent.ldb.end() ? 0 : it->second, v);
            if (d != 0) g.ldb[code] = d;
        }
    }
    for (const auto& [code, text] : now.ldd) {
        auto it = sent.ldd.find(code);
        // Text also goes along unchanged when its board has a value in g, so the two stay together
        // when g is integrated.
        if (it == sent.ldd.end() || it->second != text || g.ldb.count(code)) g.ldd[code] = text;
    }
    return g;
}
