// The desktop's URL opener: only web pages and mail go to the system, as one argument with no shell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/desktop/DesktopUrlOpener.h"

namespace {

TEST(DesktopUrlOpenerTest, OnlyWebPagesAndMailAreOpened) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // The scheme is matched in any letter case, and a web address needs something after the
    // slashes. A line break spoils an otherwise good address, and a leading dash must not reach
    // the opener as an option.
    const Case cases[] = {
        {"https://www.kestrelvale.com/vantoril/faq", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:support@example.com?subject=a%20b", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"sms:123", false},
        {"--help", false},
        {"https://", false},
        {"https://a.com/\nrm -rf", false},
        {"", false},
    };
    // The system's "true" command ignores its arguments and succeeds, so allowed addresses are
    // really launched without a browser appearing.
    engine::DesktopUrlOpener opener("true");
    for (const Case& c : cases) {
        EXPECT_EQ(engine::DesktopUrlOpener::allowed(c.url), c.allowed) << c.url;
        EXPECT_EQ(opener.open(c.url), c.allowed) << c.url;
    }
    // The address is allowed here, so the false comes from the program that cannot be started.
    EXPECT_FALSE(engine::DesktopUrlOpener("no-such-opener-here").open("https://example.com"));
}

TEST(DesktopUrlOpenerTest, TheAddressArrivesAsOneArgumentWithNoShellReadingIt) {
    // A stand-in opener that writes what it was given; a shell would have run the "$(...)" and split
    // the words.
    const auto dir = std::filesystem::temp_directory_path() / ("vantoril-opener-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto script = dir / "opener";
    const auto out = dir / "args";
    {
        // The inner block closes the stream before the script is run; until then its text may be
        // unwritten, and a system can refuse to execute a file still open for writing.
        std::ofstream s(script);
        // Prints the argument count and the first argument, each followed by a bar, so a single
        // argument reads "1|address|".
        s << "#!/bin/sh\nprintf '%s|' \"$#\" \"$1\" > '" << out.string() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string url = "https://example.com/a b;$(touch " + (dir / "pwned").string() + ")";
    ASSERT_TRUE(engine::DesktopUrlOpener(script.string()).open(url));
    std::string got;
    // The script may still be running when open returns, so its output is polled for up to about
    // two seconds.
    for (int i = 0; i < 200 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::getline(in, got);
    }
    EXPECT_EQ(got, "1|" + url + "|");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    std::filesystem::remove_all(dir);
}

}  // namespace
