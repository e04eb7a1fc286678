// vantoril_wordlib: builds the word-pack sources and pack sizes from WordNet and the spelling lists.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Library.h"
#include "Spelling.h"
#include "WordNet.h"

namespace {

// Runs the whole build from the command line: it reads the options, loads the word sources,
// WordNet and the two spelling lists, builds the library, checks it, and writes the packs and the
// licence notice. Each stage needs the results of those before it, and the first error ends the
// run with a message on stderr. Exit code 2 means wrong usage, 1 a failed stage or broken shipping
// rule, and 0 success or a request for help.
const char* const kUsage =
    "usage: vantoril_wordlib --sources DIR --out DIR [--wordnet DIR] [--us FILE] [--gb FILE]\n"
    "                        [--licence FILE] [--sample FILE] [--no-checks]\n"
    "Writes Words<N>.json for every pack file, wpinfo.json and WordNet-LICENSE.txt into --out.\n"
    "--sample FILE writes 200 clues picked at random, for a person to read over.\n"
    "--no-checks writes the library even when it breaks the shipping rules (size, tiers, packs).\n"
    "WORDLIB_TRACE=<word> in the environment traces how that word's first clue is chosen.\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "vantoril_wordlib: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // These keys also serve as the list of accepted options with a default. --sources and --out
    // are left out on purpose, so that their absence can be detected after parsing.
    std::map<std::string, std::string> opts = {
        {"--wordnet", "/usr/share/wordnet"},
        {"--us", "/usr/share/dict/american-english"},
        {"--gb", "/usr/share/dict/british-english"},
        {"--licence", "/usr/share/doc/wordnet-base/copyright"},
    };
    bool checks = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--no-checks") {
            checks = false;
        } else if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if ((a == "--sources" || a == "--out" || a == "--sample" || opts.count(a)) && i + 1 < argc) {
            opts[a] = argv[++i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (!opts.count("--sources") || !opts.count("--out")) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    wordlib::WordSources sources;
    if (auto err = sources.load(opts["--sources"])) return fail(*err);
    wordlib::WordNetDb db;
    if (auto err = db.load(opts["--wordnet"])) return fail(*err);
    wordlib::SpellingList us, gb;
    if (auto err = us.load(opts["--us"])) return fail(*err);
    if (auto err = gb.load(opts["--gb"])) return fail(*err);

    // Spellings holds references to both lists, so they must outlive it.
    wordlib::Spellings spellings(us, gb);
    wordlib::Library lib;
    if (auto err = wordlib::buildLibrary(db, spellings, sources, lib)) return fail(*err);
    if (checks) {
        auto problems = wordlib::checkLibrary(lib);
        // Every problem is printed before giving up, and nothing has been written to the output
        // directory yet.
        for (const auto& p : problems) std::fprintf(stderr, "vantoril_wordlib: %s\n", p.c_str());
        if (!problems.empty()) return 1;
    }

    std::error_code ec;
    // A directory that already exists is not an error here.
    std::filesystem::create_directories(opts["--out"], ec);
    if (ec) return fail("cannot create " + opts["--out"] + ": " + ec.message());
    if (auto err = wordlib::writeLibrary(lib, opts["--out"])) return fail(*err);
    if (opts.count("--sample"))
        if (auto err = wordlib::writeClueSample(lib, opts["--sample"], 200)) return fail(*err);

    // WordNet's licence asks that its notice travel with every copy of the database's content.
    std::ifstream licence(opts["--licence"], std::ios::binary);
    if (!licence) return fail("cannot read the WordNet licence " + opts["--licence"]);
    std::ostringstream text;
    text << licence.rdbuf();
    std::ofstream out(opts["--out"] + "/WordNet-LICENSE.txt", std::ios::binary | std::ios::trunc);
    out << text.str();
    // Closing flushes the buffer, so a write that fails only at that point, as on a full disk, is
    // still caught by the test below.
    out.close();
    if (!out) return fail("cannot write " + opts["--out"] + "/WordNet-LICENSE.txt");
    return 0;
}
