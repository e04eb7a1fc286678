// Login outcome, sign-in, identities and the account's deletion.
#include "online/GameCore.h"

void GameCore::AuthenticateSuccess(const std::string&) {}
void GameCore::AuthenticateFailed(int32_t, int32_t, const std::string&) {}
void GameCore::DigestAuthData(const std::string&) {}
void GameCore::processAuthFailure(int32_t, const std::string&) {}
std::string GameCore::storePageURL() {
    return {};
}
void GameCore::SignInWithGoogle(bool) {}
void GameCore::DoAppleSignIn(bool) {}
void GameCore::setUserAvatar(const std::string&) {}
void GameCore::switchCancelled() {}
void GameCore::switchAccepted() {}
void GameCore::deleteUserAccount() {}
