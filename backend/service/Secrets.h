// Random identifiers and tokens of the game service, and the hashes under which it keeps them.
#pragma once

#include <string>
#include <string_view>

namespace backend::secrets {

// A version-4 UUID, 36 characters ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"), from the system's secure random.
std::string newUuid();
// `bytes` secure random bytes as lower-case hexadecimal.
std::string randomHex(size_t bytes);
// `bytes` secure random bytes as unpadded base64url.
std::string randomToken(size_t bytes);
// SHA-256 as lower-case hexadecimal: how tokens and anonymous ids are stored and looked up.
std::string sha256Hex(std::string_view text);

}  // namespace backend::secrets
