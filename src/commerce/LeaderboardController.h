// The leaderboard pane, as far as the profile pane needs it: the player's own row.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"

class LeaderboardController : public engine::Behaviour<LeaderboardController> {
  public:
    const char* typeName() const override { return "LeaderboardController"; }

    // Redraws the nickname and avatar of the player's own row.
    virtual void updateLeaderboardNameAvatar();

    // What the own row shows.
    std::string myRowName;
    std::string myRowAvatar;
};
