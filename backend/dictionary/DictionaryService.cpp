// The dictionary web service on cpp-httplib.
#include "dictionary/DictionaryService.h"

#include <httplib.h>

#include <chrono>

#include "common/HttpTuning.h"

namespace backend {
namespace {

constexpr const char* kHost = "127.0.0.1";

void sendJson(httplib::Response& res, int status, const nlohmann::ordered_json& body) {
    res.status = status;
    // WordNet text is plain ASCII, but a damaged file must not make the reply throw halfway.
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

nlohmann::ordered_json problem(const char* title, const char* message, const char* resolution) {
    nlohmann::ordered_json j;
    j["title"] = title;
    j["message"] = message;
    j["resolution"] = resolution;
    return j;
}

const char* statusTitle(int status) {
    switch (status) {
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
    }
    return status < 500 ? "Bad Request" : "Server Error";
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

DictionaryService::DictionaryService(Lookup lookup, ErrorLog errorLog)
    : lookup_(std::move(lookup)), errorLog_(std::move(errorLog)) {}

DictionaryService::~DictionaryService() {
    stop();
}

bool DictionaryService::validWord(std::string_view word) {
    if (word.empty() || word.size() > kMaxWordLength) return false;
    for (const char c : word)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

nlohmann::ordered_json DictionaryService::toJson(const DictionaryWord& word) {
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const auto& e : word.entries) {
        nlohmann::ordered_json senses = nlohmann::ordered_json::array();
        for (const auto& s : e.senses) {
            nlohmann::ordered_json sense = nlohmann::ordered_json::object();
            // A gloss of examples only has no definition: the key is left out rather than sent empty.
            if (!s.definition.empty()) sense["definition"] = s.definition;
            sense["examples"] = s.examples;
            sense["synonyms"] = s.synonyms;
            senses.push_back(std::move(sense));
        }
        nlohmann::ordered_json entry;
        entry["partOfSpeech"] = e.partOfSpeech;
        entry["senses"] = std::move(senses);
        entries.push_back(std::move(entry));
    }
    nlohmann::ordered_json j;
    j["word"] = word.word;
    j["entries"] = std::move(entries);
    return j;
}

std::string DictionaryService::address() const {
    return http_.address();
}

std::optional<std::string> DictionaryService::start(int port) {
    auto server = std::make_unique<httplib::Server>();
    tuneServer(*server);
    // Short keep-alive so that stop() is not held up by an idle client connection.
    server->set_keep_alive_timeout(1);

    // Any text after the prefix, line breaks included, reaches the word check below.
    const std::string pattern = std::string(kEntriesPath) + "([\\s\\S]*)";
    server->Get(pattern, [this](const httplib::Request& req, httplib::Response& res) {
        const std::string word = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
        // Checked before anything touches the database: the path is the caller's text.
        if (!validWord(word)) {
            sendJson(res, 400,
                     problem("Invalid Word", "A word is 1 to 40 letters A to Z.",
                             "Ask for a single word of letters only."));
            return;
        }
        const LookupResult found = lookup_(lower(word));
        switch (found.status) {
            case LookupStatus::Found:
                sendJson(res, 200, toJson(found.word));
                return;
            case LookupStatus::NotFound:
                sendJson(res, 404,
                         problem("No Definitions Found", "The dictionary holds no definitions for this word.",
                                 "Check the spelling, or look up the word's plain form."));
                return;
            case LookupStatus::Unreadable:
                if (errorLog_) errorLog_("Dictionary: " + found.error);
                sendJson(res, 500,
                         problem("Dictionary Unavailable", "The word database cannot be read.",
                                 "Try again later."));
                return;
        }
    });
    // The entries are read-only: other methods on them are told which one works.
    const httplib::Server::Handler readOnly = [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_header("Allow", "GET");
    };
    server->Post(pattern, readOnly);
    server->Put(pattern, readOnly);
    server->Patch(pattern, readOnly);
    server->Delete(pattern, readOnly);
    server->Options(pattern, readOnly);
    // Anything else the server refuses (unknown paths, other methods) still answers in the same JSON shape.
    const httplib::Server::HandlerWithResponse answerError = [](const httplib::Request&,
                                                                httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        sendJson(res, res.status,
                 problem(statusTitle(res.status), "The dictionary cannot answer this.",
                         "Ask for /api/v1/entries/en/<word>."));
        return httplib::Server::HandlerResponse::Handled;
    };
    server->set_error_handler(answerError);

    return http_.start(std::move(server), port, "dictionary service");
}

void DictionaryService::stop() {
    http_.stop();
}

}  // namespace backend
