// vantoril-backend: the game's own backend service (login, cloud save, currency, account deletion) as
// JSON over HTTP on the loopback interface. backend/README.md gives the wire form.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "common/LoopbackServer.h"
#include "service/Leaderboards.h"
#include "service/GoogleIdentity.h"
#include "service/ReceiptToken.h"
#include "service/Storage.h"

namespace backend {

struct GameServiceOptions {
    // Clients reporting an older "appVersion" are refused with 40322; empty lets every version in.
    std::string minAppVersion;
    // The "upgradeAppId" of that refusal: where the player gets the newer app.
    std::string storePageURL;
    // UTC seconds; the system clock when empty (tests move it to expire tokens).
    std::function<int64_t()> now;
    // The tournament schedule the boards follow and the words no name may hold.
    leaderboards::Options boards = leaderboards::shippedOptions();
    // The local store's Ed25519 public key (base64 of 32 bytes), against which purchase tokens are checked.
    std::string receiptPublicKey = receipts::kLocalStorePublicKey;
    // The identity provider whose id tokens Google logins and attaches bring.
    google::Options google;
    // Where the service reports its own failures (storage); never tokens, ids or request bodies.
    std::function<void(const std::string&)> errorLog;
};

class GameService {
  public:
    static constexpr int64_t kLoginTokenSeconds = 24 * 3600;       // from last use
    static constexpr int64_t kReconnectTokenSeconds = 90 * 86400;  // from issue; replaced at use
    // A login token's last use is written again only when this old, so reads stay reads.
    static constexpr int64_t kTouchSeconds = 60;
    // Tokens of each kind a profile keeps (its newest); older ones stop working.
    static constexpr int64_t kTokensPerProfile = 8;

    // Reason codes of the failures (backend/README.md).
    enum Reason : int {
        kMalformed = 40001,  // the body is not a JSON object
        kBadField = 40002,   // a key missing, of the wrong type or out of range
        kUnknownRequest = 40004,
        kVersionConflict = 40009,
        kNotEnoughBalance = 40010,
        kTooLarge = 40013,
        kUnknownIds = 40206,
        kBadReconnect = 40301,
        kNoLogin = 40304,
        kUpdateRequired = 40322,
        kStorage = 50001,
    };

    GameService(Storage& storage, GameServiceOptions options = {});
    ~GameService();
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    // One request without the HTTP around it: `request` is the path ("/authenticateAnonymous",
    // "/script/UpdateUser", ...), `loginToken` the bearer token ("" when none). Thread-safe.
    struct Answer {
        int status = 200;
        std::string body;
    };
    Answer handle(const std::string& request, const std::string& loginToken, const std::string& body);

    // Binds 127.0.0.1 on `port` (0: any free port) and serves until stop(); an error text when it cannot.
    std::optional<std::string> start(int port = 0);
    void stop();
    bool running() const { return http_.running(); }
    int port() const { return http_.port(); }
    std::string address() const;

    // Dotted version texts compared part by part as numbers ("1.10" is newer than "1.9").
    static int compareVersions(const std::string& a, const std::string& b);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    LoopbackServer http_;
};

}  // namespace backend
