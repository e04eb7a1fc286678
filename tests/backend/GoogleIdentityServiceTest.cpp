// Google logins, attaches and merges in the game service, on SQLite and on a private PostgreSQL: id
// tokens are checked with the public key alone, refused tokens touch no profile, and an identity belongs
// to one profile at a time.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/AsyncTestSupport.h"
#include "service/Ed25519.h"
#include "service/GameService.h"
#include "service/IdToken.h"
#include "service/Storage.h"
#include "support/PostgresServer.h"

namespace {

using backend::GameService;
using Json = nlohmann::json;
namespace idtoken = backend::idtoken;

// The desktop stand-in's signing key, as the shipped settings hold it.
const std::string kSigningKey = "6+OgHSQceQ+4kfIZEUKV4BKN01Ngte6+bBAcaCrpXho=";
// Someone else's key.
const std::string kOtherKey = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
// The fixture sets no audience in the service's options, so this has to match the one the service
// expects by default.
const std::string kAudience = "vantoril-desktop.apps.vantoril.local";
// The claims written out as text in the refused-token test repeat this time, as 1800000000, so
// both must change together.
constexpr int64_t kNow = 1'800'000'000;

// Claims that the service accepts at kNow. The values are given by position, so their order must
// follow that of the fields in Claims. Tests copy the result and change one field to get a token
// with a single fault.
idtoken::Claims claimsFor(const std::string& email, const std::string& sub) {
    return {idtoken::kLocalIdentityIssuer, kAudience, sub, email, kNow, kNow + idtoken::kLifetimeSeconds};
}
// The default key is the one whose public half the service checks with. Another key gives a token
// of the right form with a signature that does not fit.
std::string tokenFor(const idtoken::Claims& c, const std::string& key = kSigningKey) {
    return idtoken::sign(key, c).value();
}

// Requests go straight to handle(), without HTTP and without starting the service, so each one is
// finished when ask() returns. No waiting is needed, and the clock can be a plain integer.
class GoogleIdentityService : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::string why;
        address_ = testsupport::storageAddressFor(GetParam(), folder_.path(), why);
        // An empty address means this storage cannot be used on this machine, so the test is
        // skipped, not failed.
        if (address_.empty()) GTEST_SKIP() << "PostgreSQL cannot start here: " << why;
        std::string error;
        storage_ = backend::openStorage(address_, error);
        ASSERT_TRUE(storage_) << error;
        backend::GameServiceOptions o;
        o.now = [this] { return now_; };
        service_ = std::make_unique<GameService>(*storage_, o);
    }

    // login is the login token. An empty one stands for a caller who is not logged in.
    GameService::Answer ask(const std::string& path, const std::string& login, const Json& body) {
        return service_->handle(path, login, body.dump());
    }
    // A new anonymous profile: its login token and profile id.
    std::pair<std::string, std::string> newPlayer() {
        const auto a = ask("/authenticateAnonymous", "", Json::object());
        EXPECT_EQ(a.status, 200) << a.body;
        const Json d = Json::parse(a.body)["data"];
        return {d["loginToken"], d["profileId"]};
    }
    // The e-mail is sent beside the token as well as inside it, so a test can make the two
    // disagree.
    static Json googleBody(const std::string& email, const std::string& token) {
        return {{"email", email}, {"idToken", token}};
    }
    // forceCreate decides what happens when no profile holds the identity: true makes one, false
    // refuses the login.
    GameService::Answer googleLogin(const std::string& email, const std::string& token, bool forceCreate) {
        Json b = googleBody(email, token);
        b["forceCreate"] = forceCreate;
        return ask("/authenticateGoogleOpenId", "", b);
    }
    // An answer without a reason_code gives 0.
    static int reason(const GameService::Answer& a) { return Json::parse(a.body).value("reason_code", 0); }
    // Reads the first cell of the first row, so the query must return at least one row. COUNT does
    // so always, but a plain SELECT needs a profile that exists.
    int64_t count(const std::string& sql) {
        int64_t n = 0;
        storage_->transaction([&](backend::SqlSession& s) { n = backend::columnInt(s.query(sql)[0][0]); });
        return n;
    }
    // Every row that a login, attach or merge can write, in one figure per table.
    std::vector<int64_t> rows() {
        // Two results compared before and after a request show whether it wrote anything. The row
        // counts alone would miss gold moved into or out of existing rows, so the sum is added.
        std::vector<int64_t> n;
        for (const char* t : {"profiles", "google_identities", "login_tokens", "reconnect_tokens"})
            n.push_back(count(std::string("SELECT COUNT(*) FROM ") + t));
        // SUM over an empty table is NULL, which COALESCE turns into 0.
        n.push_back(count("SELECT COALESCE(SUM(gold), 0) FROM profiles"));
        return n;
    }

    testsupport::TempFolder folder_;
    std::string address_;
    std::unique_ptr<backend::Storage> storage_;
    std::unique_ptr<GameService> service_;
    int64_t now_ = kNow;
};

TEST_P(GoogleIdentityService, LoginWithoutCreationIsRefusedUntilAProfileHoldsTheIdentity) {
    const auto c = claimsFor("ana@example.com", "1001");
    const auto refused = googleLogin(c.email, tokenFor(c), false);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(reason(refused), GameService::kUnknownIds);
    // The refusal must not leave a profile behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM profiles"), 0);

    const auto created = googleLogin(c.email, tokenFor(c), true);
    ASSERT_EQ(created.status, 200) << created.body;
    const Json d = Json::parse(created.body)["data"];
    EXPECT_EQ(d["newUser"], "true");
    // This profile was made by a Google login, so there is no anonymous id to hand out.
    EXPECT_FALSE(d.contains("anonymousId"));

    // The same call that was refused at first now succeeds, because a profile holds the identity.
    const auto again = googleLogin(c.email, tokenFor(c), false);
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(Json::parse(again.body)["data"]["profileId"], d["profileId"]);
    EXPECT_EQ(Json::parse(again.body)["data"]["newUser"], "false");
}

TEST_P(GoogleIdentityService, AnAttachedIdentityLogsInToItsProfileAndCannotBeAttachedElsewhere) {
    const auto [loginA, profileA] = newPlayer();
    const auto c = claimsFor("ana@example.com", "1001");
    const auto attached = ask("/attachGoogleOpenIdIdentity", loginA, googleBody(c.email, tokenFor(c)));
    ASSERT_EQ(attached.status, 200) << attached.body;
    // Attaching it again to the same profile is no change.
    EXPECT_EQ(ask("/attachGoogleOpenIdIdentity", loginA, googleBody(c.email, tokenFor(c))).status, 200);

    const auto login = googleLogin(c.email, tokenFor(c), false);
    ASSERT_EQ(login.status, 200) << login.body;
    EXPECT_EQ(Json::parse(login.body)["data"]["profileId"], profileA);

    const auto [loginB, profileB] = newPlayer();
    // Taken after the second player is made, since that writes rows itself.
    const auto before = rows();
    const auto held = ask("/attachGoogleOpenIdIdentity", loginB, googleBody(c.email, tokenFor(c)));
    EXPECT_EQ(reason(held), backend::google::kHeldByAnother) << held.body;
    EXPECT_EQ(rows(), before);
    // The identity still belongs to the first profile, so the failed attach did not move it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM google_identities WHERE profile_id = '" + profileA + "'"), 1);

    // An attach needs a login.
    EXPECT_EQ(reason(ask("/attachGoogleOpenIdIdentity", "", googleBody(c.email, tokenFor(c)))),
              GameService::kNoLogin);
}

TEST_P(GoogleIdentityService, RefusedTokensTouchNoProfile) {
    // A real login, so that attach and merge can fail only because of the Google token.
    const auto [login, profile] = newPlayer();
    const auto good = claimsFor("ana@example.com", "1001");
    struct Case {
        const char* what;
        std::string email, token;
    };
    // Four copies, each wrong in one respect: the audience, the issuer or the times. The expired
    // one ended 61 seconds ago and the future one starts 61 seconds from now, both just outside
    // the allowed difference between clocks.
    auto otherAudience = good, otherIssuer = good, expired = good, future = good;
    otherAudience.aud = "someone-else.apps.example.com";
    otherIssuer.iss = "https://accounts.example.com";
    expired.iat = kNow - 700;
    expired.exp = kNow - 61;
    future.iat = kNow + 61;
    future.exp = kNow + 661;
    std::string forged = tokenFor(good);
    // The twentieth character after the last dot lies well inside the signature. The last
    // character would be a poor choice, because some of its bits carry no data in base64.
    const size_t mid = forged.rfind('.') + 20;
    // Swapping in a different letter of the same alphabet keeps length and form valid, so only the
    // signature check can refuse it.
    forged[mid] = forged[mid] == 'A' ? 'B' : 'A';
    const std::string header = backend::ed25519::encode(R"({"alg":"EdDSA","typ":"JWT"})", true);
    // Signs any claims text with the accepted key. It allows claims that the Claims type cannot
    // express, such as a missing e-mail or an expiry given as text, and leaves the content as the
    // only reason to refuse them. The signature covers the header and the claims with the dot
    // between them.
    const auto signedWith = [&](const std::string& claimsJson) {
        const std::string part = header + "." + backend::ed25519::encode(claimsJson, true);
        return part + "." + backend::ed25519::sign(kSigningKey, part).value();
    };
    // The list goes from wrong signatures and claims to broken forms: too few or too many parts,
    // characters outside the alphabet, an empty token and one with two parts of 65536 characters
    // each.
    const Case cases[] = {
        {"signed by another key", good.email, tokenFor(good, kOtherKey)},
        {"signature changed", good.email, forged},
        {"other audience", good.email, tokenFor(otherAudience)},
        {"other issuer", good.email, tokenFor(otherIssuer)},
        {"expired beyond the skew", good.email, tokenFor(expired)},
        {"issued beyond the skew ahead", good.email, tokenFor(future)},
        {"e-mail not the token's", "bob@example.com", tokenFor(good)},
        {"two parts", good.email, tokenFor(good).substr(tokenFor(good).find('.') + 1)},
        {"four parts", good.email, tokenFor(good) + ".AAAA"},
        {"not base64url", good.email, "a*b.c*d.e*f"},
        {"empty", good.email, ""},
        {"huge", good.email, std::string(1 << 16, 'A') + "." + std::string(1 << 16, 'A') + ".AA"},
        {"no e-mail claim", good.email,
         signedWith(R"({"iss":"https://accounts.vantoril.local","aud":")" + kAudience +
                    R"(","sub":"1001","iat":1800000000,"exp":1800000600})")},
        {"text expiry", good.email,
         signedWith(R"({"iss":"https://accounts.vantoril.local","aud":")" + kAudience +
                    R"(","sub":"1001","email":"ana@example.com","iat":1800000000,"exp":"1800000600"})")},
        {"claims not an object", good.email, signedWith("[1,2,3]")},
    };
    // The player made above is already counted, so any difference at the end comes from the loop.
    const auto before = rows();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto attach = ask("/attachGoogleOpenIdIdentity", login, googleBody(c.email, c.token));
        EXPECT_EQ(reason(attach), backend::google::kTokenRefused) << attach.body;
        // Both values are tried, since permission to create a profile must not let a refused token
        // through.
        for (const bool force : {false, true}) {
            const auto l = googleLogin(c.email, c.token, force);
            EXPECT_EQ(reason(l), backend::google::kTokenRefused) << l.body;
        }
        const auto merge = ask("/mergeGoogleOpenIdIdentity", login, googleBody(c.email, c.token));
        EXPECT_EQ(reason(merge), backend::google::kTokenRefused) << merge.body;
    }
    // One comparison covers four requests for each case: an attach, two logins and a merge.
    EXPECT_EQ(rows(), before);

    // The same claims inside the skew are taken.
    auto late = good;
    // This token ended 50 seconds ago and is still taken, while the one that ended 61 seconds ago
    // was not, so the limit lies between the two.
    late.iat = kNow - 650;
    late.exp = kNow - 50;
    EXPECT_EQ(ask("/attachGoogleOpenIdIdentity", login, googleBody(late.email, tokenFor(late))).status, 200);
}

TEST_P(GoogleIdentityService, AMergeBringsTheOwnersBalancesAndLeavesNothingOfIt) {
    const auto c = claimsFor("ana@example.com", "1001");
    const auto created = googleLogin(c.email, tokenFor(c), true);
    ASSERT_EQ(created.status, 200);
    const std::string former = Json::parse(created.body)["data"]["profileId"];
    // The balances are written directly, because a new profile starts without any.
    storage_->transaction([&](backend::SqlSession& s) {
        s.execute("UPDATE profiles SET gold = 70, tokens = 3 WHERE profile_id = $1", {former});
    });
    const auto [login, profile] = newPlayer();
    // The name p is introduced because a lambda cannot capture a structured binding before C++20.
    storage_->transaction([&, p = profile](backend::SqlSession& s) {
        s.execute("UPDATE profiles SET gold = 30 WHERE profile_id = $1", {p});
    });
    const auto merged = ask("/mergeGoogleOpenIdIdentity", login, googleBody(c.email, tokenFor(c)));
    ASSERT_EQ(merged.status, 200) << merged.body;
    // The balances are added, not replaced: 30 + 70 gives 100 gold, and the 3 tokens come over as
    // well.
    EXPECT_EQ(count("SELECT gold FROM profiles WHERE profile_id = '" + profile + "'"), 100);
    EXPECT_EQ(count("SELECT tokens FROM profiles WHERE profile_id = '" + profile + "'"), 3);
    // The former owner's profile is gone, so its balances cannot be used a second time.
    EXPECT_EQ(count("SELECT COUNT(*) FROM profiles WHERE profile_id = '" + former + "'"), 0);
    // The identity moved along with the balances and now leads to the profile that asked for the
    // merge.
    const auto login2 = googleLogin(c.email, tokenFor(c), false);
    EXPECT_EQ(Json::parse(login2.body)["data"]["profileId"], profile);
}

TEST_P(GoogleIdentityService, DeletingTheUserFreesItsIdentity) {
    const auto [login, profile] = newPlayer();
    const auto c = claimsFor("ana@example.com", "1001");
    ASSERT_EQ(ask("/attachGoogleOpenIdIdentity", login, googleBody(c.email, tokenFor(c))).status, 200);
    ASSERT_EQ(ask("/deleteUser", login, Json::object()).status, 200);
    // The identity's row goes with the profile. If it stayed, the same Google account would point
    // to a profile that no longer exists.
    EXPECT_EQ(count("SELECT COUNT(*) FROM google_identities"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM profiles"), 0);
    // Creation is not allowed here, so an identity that nobody holds is answered as unknown.
    EXPECT_EQ(reason(googleLogin(c.email, tokenFor(c), false)), GameService::kUnknownIds);
}

INSTANTIATE_TEST_SUITE_P(Storage, GoogleIdentityService, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST(IdTokens, TheShippedKeysAreOnePair) {
    // The service checks tokens against this public key. If only one of the two constants were
    // changed, every token signed with the other would be refused.
    EXPECT_EQ(backend::ed25519::publicKeyOf(kSigningKey), idtoken::kLocalIdentityPublicKey);
}

}  // namespace
