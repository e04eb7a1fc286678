// The definition lookup of a solved word.
#include "puzzle/DefinitionLookup.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "dictionary/DictionaryIndex.h"
#include "dictionary/DictionaryService.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Services.h"
#include "platform/Settings.h"

const std::string DefinitionLookup::kFailureText = "<align=\"center\">\nNo definition found";

namespace {

// The game's own dictionary, started in-process the first time a lookup needs it and no address is set.
struct EmbeddedDictionary {
    std::mutex mutex;
    // Declared before the service, so the service stops before the files it reads are closed.
    std::unique_ptr<backend::DictionaryIndex> index;
    std::unique_ptr<backend::DictionaryService> service;
};

EmbeddedDictionary& embedded() {
    static EmbeddedDictionary e;
    return e;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The entries of an answer as the pane's rich text: each part of speech in bold on its own line, then its
// senses numbered from 1, each with its first example in italics. Nothing when the answer is not shaped
// like that (a wrong type anywhere counts as a failed walk, not as a missing key).
std::optional<std::string> entriesText(const nlohmann::json& answer) {
    if (!answer.is_object()) return std::nullopt;
    const auto entries = answer.find("entries");
    if (entries == answer.end() || !entries->is_array()) return std::nullopt;
    std::string text;
    for (const auto& entry : *entries) {
        if (!entry.is_object()) return std::nullopt;
        if (const auto pos = entry.find("partOfSpeech"); pos != entry.end()) {
            if (!pos->is_string()) return std::nullopt;
            text += "<b>" + pos->get<std::string>() + "</b>\n";
        }
        const auto senses = entry.find("senses");
        if (senses == entry.end()) continue;
        if (!senses->is_array()) return std::nullopt;
        int number = 0;
        for (const auto& sense : *senses) {
            ++number;  // a sense without a definition still takes its number
            if (!sense.is_object()) return std::nullopt;
            if (const auto def = sense.find("definition"); def != sense.end()) {
                if (!def->is_string()) return std::nullopt;
                text += std::to_string(number) + ". " + def->get<std::string>();
            }
            if (const auto examples = sense.find("examples"); examples != sense.end()) {
                if (!examples->is_array()) return std::nullopt;
                if (!examples->empty()) {
                    if (!examples->front().is_string()) return std::nullopt;
                    text += "<i> eg. " + examples->front().get<std::string>() + "</i>";
                }
            }
            text += "\n";
        }
    }
    return text;
}

DefinitionFailure failureOf(const engine::HttpResponse& response) {
    if (response.replied())
        return response.status == 404 ? DefinitionFailure::NotFound : DefinitionFailure::ServiceError;
    switch (response.failure) {
        case engine::HttpFailure::Timeout:
            return DefinitionFailure::Timeout;
        case engine::HttpFailure::InvalidUrl:
            return DefinitionFailure::NoService;
        default:
            return DefinitionFailure::Connection;
    }
}

DefinitionResult failed(const std::string& word, DefinitionFailure why) {
    return {word, DefinitionLookup::kFailureText, why};
}

}  // namespace

bool DefinitionLookup::validWord(std::string_view word) {
    return backend::DictionaryService::validWord(word);
}

DefinitionResult DefinitionLookup::buildDefinition(const std::string& word,
                                                   const engine::HttpResponse& response) {
    if (!response.succeeded()) return failed(word, failureOf(response));
    if (response.body.empty()) return {word, "", DefinitionFailure::None};
    // A body that is not JSON at all gets the failure text too, rather than leaving the pane unanswered.
    const nlohmann::json answer = nlohmann::json::parse(response.body, nullptr, false);
    if (answer.is_discarded()) return failed(word, DefinitionFailure::Malformed);
    auto text = entriesText(answer);
    if (!text) return failed(word, DefinitionFailure::Malformed);
    return {word, std::move(*text), DefinitionFailure::None};
}

std::string DefinitionLookup::serviceAddress() {
    if (std::string base = engine::Settings::getServiceAddress(kBaseUrlSetting); !base.empty()) return base;
    auto& e = embedded();
    std::lock_guard lock(e.mutex);
    if (e.service) return e.service->address();
    auto index = std::make_unique<backend::DictionaryIndex>();
    if (auto error = index->open(backend::DictionaryIndex::defaultWordNetDir())) {
        engine::Log::error("The dictionary cannot start: " + *error);
        return "";
    }
    const backend::DictionaryIndex* reader = index.get();
    auto service = std::make_unique<backend::DictionaryService>(
        [reader](const std::string& w) { return reader->lookup(w); },
        [](const std::string& line) { engine::Log::error(line); });
    if (auto error = service->start(0)) {
        engine::Log::error("The dictionary cannot start: " + *error);
        return "";
    }
    e.index = std::move(index);
    e.service = std::move(service);
    return e.service->address();
}

void DefinitionLookup::stopEmbeddedService() {
    auto& e = embedded();
    std::lock_guard lock(e.mutex);
    e.service.reset();
    e.index.reset();
}

bool DefinitionLookup::lookUp(const std::string& word, Done done) {
    if (*busy_) return false;
    *busy_ = true;
    // The busy flag is shared with the answer, so a lookup whose owner went away still ends cleanly.
    auto finish = [busy = busy_, done = std::move(done)](const DefinitionResult& result) {
        *busy = false;
        if (done) done(result);
    };
    auto finishLater = [&finish](DefinitionResult result) {
        engine::MainThread::post([finish, result = std::move(result)] { finish(result); });
    };
    if (!validWord(word)) {
        finishLater(failed(word, DefinitionFailure::InvalidWord));
        return true;
    }
    const std::string base = serviceAddress();
    if (base.empty()) {
        finishLater(failed(word, DefinitionFailure::NoService));
        return true;
    }
    engine::Services::http().get(
        base + std::string(kEntriesPath) + lower(word), timeoutSeconds_,
        [word, finish](const engine::HttpResponse& response) { finish(buildDefinition(word, response)); });
    return true;
}
