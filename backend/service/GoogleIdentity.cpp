// Google identities of profiles.
#include "service/GoogleIdentity.h"

namespace backend::google {

// Ties Google identities, keyed by the token's subject, to profiles. A request body first goes
// through checkedIdentity, and the claims it returns are what ownerOf, attach and takeOver work
// with. The statements run on the session the caller passes in, and no transaction is opened here.
const std::vector<std::string>& schema() {
    static const std::vector<std::string> statements = {
        "CREATE TABLE google_identities (subject TEXT PRIMARY KEY, email TEXT NOT NULL, profile_id TEXT NOT "
        "NULL, attached_at BIGINT NOT NULL)",
        "CREATE INDEX google_identities_profile ON google_identities (profile_id)"};
    return statements;
}

idtoken::Claims checkedIdentity(const Options& o, const nlohmann::ordered_json& body, int64_t now) {
    // A key that is absent or not a text reads as empty, so the check below refuses both cases
    // alike.
    const auto text = [&body](const char* key) -> std::string {
        const auto it = body.find(key);
        return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string email = text("email"), token = text("idToken");
    if (email.empty() || token.empty()) throw Refused{403, kTokenRefused, "The sign-in token was refused"};
    const idtoken::Checked c = idtoken::check(o.publicKey, token, o.issuer, o.audience, now);
    if (!c.claims) throw Refused{403, kTokenRefused, "The sign-in token was refused: " + c.why};
    // The comparison is exact, letter case included.
    if (c.claims->email != email)
        throw Refused{403, kTokenRefused, "The sign-in token was refused: the e-mail is not the token's"};
    return *c.claims;
}

std::optional<std::string> ownerOf(SqlSession& s, const idtoken::Claims& who) {
    const auto rows = s.query("SELECT profile_id FROM google_identities WHERE subject = $1", {who.sub});
    if (rows.empty() || !rows[0][0]) return std::nullopt;
    return *rows[0][0];
}

void attach(SqlSession& s, const std::string& profile, const idtoken::Claims& who, int64_t now) {
    const auto owner = ownerOf(s, who);
    if (owner && *owner != profile)
        throw Refused{409, kHeldByAnother, "This Google account belongs to another profile"};
    // Keeps one identity per profile, and clears the row of this same identity when it is attached
    // again, which would otherwise break the primary key on subject.
    s.execute("DELETE FROM google_identities WHERE profile_id = $1", {profile});
    s.execute(
        "INSERT INTO google_identities (subject, email, profile_id, attached_at) VALUES ($1, $2, $3, $4)",
        {who.sub, who.email, profile, now});
}

std::optional<std::string> takeOver(SqlSession& s, const std::string& profile, const idtoken::Claims& who,
                                    int64_t now) {
    const auto owner = ownerOf(s, who);
    if (owner && *owner != profile) {
        const auto b = s.query("SELECT gold, tokens FROM profiles WHERE profile_id = $1", {*owner});
        // Sums stop at the 32-bit limit: 2147483000 gold plus 1000 gives 2147483647. The former
        // owner's row is left as it is.
        if (!b.empty())
            s.execute(
                "UPDATE profiles SET gold = CASE WHEN gold + $2 > 2147483647 THEN 2147483647 ELSE gold + $2 "
                "END, tokens = CASE WHEN tokens + $3 > 2147483647 THEN 2147483647 ELSE tokens + $3 END "
                "WHERE profile_id = $1",
                {profile, columnInt(b[0][0]), columnInt(b[0][1])});
        // Must come before attach, which would still find the former owner and throw 409.
        s.execute("DELETE FROM google_identities WHERE subject = $1", {who.sub});
    }
    attach(s, profile, who, now);
    // Tested against the owner read at the start, since the identity now belongs to the new
    // profile.
    if (owner && *owner != profile) return owner;
    return std::nullopt;
}

void forget(SqlSession& s, const std::string& profile) {
    s.execute("DELETE FROM google_identities WHERE profile_id = $1", {profile});
}

}  // namespace backend::google
