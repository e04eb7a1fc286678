// The definition lookup of a solved word: the dictionary request and the rich text the definition pane
// shows.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/services/HttpClient.h"

// Why a lookup ended on the failure text.
enum class DefinitionFailure {
    None,
    InvalidWord,   // not 1 to 40 letters: never sent
    NoService,     // no usable dictionary address (the in-process service could not start)
    NotFound,      // the dictionary answered 404: it holds no such word
    ServiceError,  // any other unsuccessful answer
    Timeout,
    Connection,  // refused or broken connection
    Malformed,   // an answer whose body is not the entries the pane is built from
};

struct DefinitionResult {
    std::string word;        // the board word unchanged, for GameModel::defWord
    std::string definition;  // for GameModel::defDefinition: the built text, or the failure text
    DefinitionFailure failure = DefinitionFailure::None;
    bool failed() const { return failure != DefinitionFailure::None; }
};

// One lookup at a time (gettingDef), answered on the main thread. Every failure, from a bad word to a
// dead service, ends on the failure text so the pane always has something to show.
class DefinitionLookup {
  public:
    static constexpr double kTimeoutSeconds = 10;
    // The dictionary's base address; empty starts the game's own dictionary in-process on loopback.
    static constexpr std::string_view kBaseUrlSetting = "dictionaryBaseUrl";
    static constexpr std::string_view kEntriesPath = "/api/v1/entries/en/";
    // What the pane shows when no definition could be had.
    static const std::string kFailureText;

    using Done = std::function<void(const DefinitionResult&)>;

    explicit DefinitionLookup(double timeoutSeconds = kTimeoutSeconds) : timeoutSeconds_(timeoutSeconds) {}

    // Starts the lookup of a board word; `done` runs on the main thread in a later frame, exactly once.
    // False, and nothing happens, while a lookup is under way.
    bool lookUp(const std::string& word, Done done);
    bool gettingDef() const { return *busy_; }

    // 1 to 40 letters A-Z or a-z: only such a word goes into the request path.
    static bool validWord(std::string_view word);
    // The pane's text for a finished request of `word`.
    static DefinitionResult buildDefinition(const std::string& word, const engine::HttpResponse& response);
    // The base address lookups go to: the setting when set, else the in-process dictionary's loopback
    // address (started on first use); empty when neither can be had.
    static std::string serviceAddress();
    // Stops the in-process dictionary (program end, tests); the next lookup starts it again.
    static void stopEmbeddedService();

  private:
    double timeoutSeconds_;
    std::shared_ptr<bool> busy_ = std::make_shared<bool>(false);
};
