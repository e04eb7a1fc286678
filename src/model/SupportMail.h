// The mail links to the game's support: the subject names the profile, the body may carry both save files.
#pragma once

#include <string>

namespace supportmail {

// Percent-encodes everything but letters, digits and - _ . ! ~ * ' ( ), so that a mail program hands
// the text on unchanged ("+" would arrive as a space, "=" and "/" could be taken apart).
std::string percentEncode(const std::string& text);

// "mailto:" + address + "?subject=" + subjectHead + the encoded profile id + ")"; with the files, the
// body holds the notice line, then the Base64 of the score file and of the player-record file, each
// encoded. `subjectHead` is already in its encoded form ("vAntoril%20Feedback%20(").
std::string mailLink(const std::string& address, const std::string& subjectHead, const std::string& profileId,
                     bool withFiles, const std::string& scoresFile, const std::string& prefsFile);

}  // namespace supportmail
