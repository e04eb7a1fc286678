// The play bot's store visit through the whole program, headless, and the same player's next start:
// gold pack 1 bought on the sheet (+150), a purchase cancelled, a background tried and bought; the
// next start finds the background owned and its order file settled.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/desktop/LocalStore.h"
#include "platform/sdl/ProgramRun.h"
#include "support/GameTestFixture.h"

namespace {

using testing_support::run;

class StoreVisitTest : public GameTest {};

TEST_F(StoreVisitTest, TheBotBuysCancelsTriesAndBuysAgainOnTheNextStart) {
    const std::string data = (dir_ / "data").string();
    const std::string cmd =
        "'" + std::string(VANTORIL_BINARY) + "' --headless --data '" + data + "' --play 1 --store";
    const auto first = run(cmd);
    ASSERT_EQ(first.code, 0) << first.output;
    for (const char* line :
         {"Store visit: gold pack 1 bought, +150 gold",
          "Store visit: a purchase cancelled on the sheet, gold unchanged",
          "Store visit: trying background 11", "Store visit: background 11 bought with gold"})
        EXPECT_NE(first.output.find(line), std::string::npos) << line << "\n" << first.output;
    EXPECT_EQ(first.output.find("no touch reaches"), std::string::npos) << "every control is touched";

    const auto second = run(cmd);
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_NE(second.output.find("Store visit: trying background 12"), std::string::npos)
        << "background 11 is owned and tried: its row is gone" << second.output;
    // Every order was confirmed: nothing is left for the store to offer again.
    std::ifstream in(data + "/" + engine::LocalStore::kOrdersFile);
    const auto orders = nlohmann::json::parse(in);
    EXPECT_TRUE(orders["unconfirmed"].empty()) << orders.dump();
}

}  // namespace
