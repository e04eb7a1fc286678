// The mail links to the game's support.
#include "model/SupportMail.h"

#include <httplib.h>

#include "storage/CustCrypto.h"

namespace supportmail {

std::string percentEncode(const std::string& text) {
    return httplib::detail::encode_query_param(text);
}

std::string mailLink(const std::string& address, const std::string& subjectHead, const std::string& profileId,
                     bool withFiles, const std::string& scoresFile, const std::string& prefsFile) {
    // subjectHead goes in as it stands, since encoding it again would turn "%20" into "%2520". The
    // final bracket closes the one it opens.
    std::string link = "mailto:" + address + "?subject=" + subjectHead + percentEncode(profileId) + ")";
    if (!withFiles) return link;
    // The line breaks are already encoded here, so only the Base64 texts, with their "+", "/" and
    // "=", pass through percentEncode.
    return link + "&body=" + "%0A%0A%0ADo%20not%20alter%20text%20below%20this%20line%0A----------------%0A" +
           percentEncode(CustCrypto::toBase64(scoresFile)) + "%0A" +
           percentEncode(CustCrypto::toBase64(prefsFile));
}

}  // namespace supportmail
