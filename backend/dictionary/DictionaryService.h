// The dictionary web service: a word's meanings as JSON over HTTP on the loopback interface.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "common/LoopbackServer.h"
#include "dictionary/DictionaryIndex.h"

namespace httplib {
class Server;
}

namespace backend {

// GET /api/v1/entries/en/<word> answers
//   200 {"word": "gleam", "entries": [{"partOfSpeech": "noun", "senses": [{"definition": "...",
//        "examples": ["..."], "synonyms": ["..."]}, ...]}, ...]}
//   404 {"title": "No Definitions Found", ...} for a word the dictionary does not hold,
//   400 {"title": "Invalid Word", ...} for anything but 1 to 40 letters A-Z (never looked up),
//   500 {"title": "Dictionary Unavailable", ...} when the word database cannot be read.
// Lookups are case-insensitive. The service serves from threads of its own; start and stop it from one
// owner thread.
class DictionaryService {
  public:
    static constexpr std::string_view kEntriesPath = "/api/v1/entries/en/";
    static constexpr size_t kMaxWordLength = 40;

    // Answers one word, given in lower case; called on the service's threads, several at once.
    using Lookup = std::function<LookupResult(const std::string& lowerWord)>;
    // Where the service reports what went wrong on its side (a damaged database); never the caller's data.
    using ErrorLog = std::function<void(const std::string&)>;

    explicit DictionaryService(Lookup lookup, ErrorLog errorLog = {});
    // Stops the service if it still runs.
    ~DictionaryService();
    DictionaryService(const DictionaryService&) = delete;
    DictionaryService& operator=(const DictionaryService&) = delete;

    // Binds 127.0.0.1 on `port` (0: any free port) and serves until stop(); returns once requests are
    // accepted, or an error text when the port cannot be had or the service already runs.
    std::optional<std::string> start(int port = 0);
    // Stops accepting, lets the requests under way finish and waits for the service's threads.
    void stop();
    bool running() const { return http_.running(); }
    int port() const { return http_.port(); }
    // "http://127.0.0.1:<port>": the base address the game's lookup puts the entries path after.
    std::string address() const;

    // 1 to 40 letters A-Z or a-z and nothing else.
    static bool validWord(std::string_view word);
    static nlohmann::ordered_json toJson(const DictionaryWord& word);

  private:
    Lookup lookup_;
    ErrorLog errorLog_;
    LoopbackServer http_;
};

}  // namespace backend
