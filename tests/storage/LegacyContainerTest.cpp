// The legacy save files' container: one text value laid out as the old run time wrote it.
#include <gtest/gtest.h>

#include <cstdint>

#include "storage/LegacyContainer.h"

namespace {

void int32le(std::string& out, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}

std::string header(int32_t major = 1, int32_t minor = 0) {
    std::string h(1, '\0');
    int32le(h, 1);
    int32le(h, -1);
    int32le(h, major);
    int32le(h, minor);
    return h;
}

std::string varLength(uint32_t n) {
    std::string out;
    do {
        uint8_t b = n & 0x7F;
        n >>= 7;
        if (n) b |= 0x80;
        out.push_back(static_cast<char>(b));
    } while (n);
    return out;
}

// The bytes the old run time wrote for one text value.
std::string container(const std::string& text) {
    std::string c = header();
    c.push_back(6);
    int32le(c, 1);
    c += varLength(static_cast<uint32_t>(text.size()));
    c += text;
    c.push_back(11);
    return c;
}

TEST(LegacyContainerTest, ReadsTheTextOfShortAndLongRecords) {
    EXPECT_EQ(header().size(), 17u);
    for (size_t n : {0u, 1u, 127u, 128u, 300u, 20000u}) {
        std::string text(n, 'a');
        if (n > 2) text.replace(0, 3, "é{");  // UTF-8 lengths count bytes
        const LegacyText r = unpackLegacyText(container(text));
        ASSERT_TRUE(r.ok) << n << ": " << r.description;
        ASSERT_TRUE(r.text.has_value());
        EXPECT_EQ(*r.text, text);
    }
    EXPECT_EQ(varLength(300), "\xAC\x02");
}

TEST(LegacyContainerTest, NullValueMeansNoText) {
    for (char record : {'\x0A', '\x0B'}) {
        const LegacyText r = unpackLegacyText(header() + record + '\x0B');
        EXPECT_TRUE(r.ok);
        EXPECT_FALSE(r.text.has_value());
    }
}

TEST(LegacyContainerTest, DamagedContainersAreRefusedWithoutReadingPastTheBytes) {
    const std::string good = container("{\"nickname\":\"old\"}");
    std::string longerThanStream = header() + '\x06';
    int32le(longerThanStream, 1);
    longerThanStream += varLength(1000) + "short";
    std::string oversizeLength = header() + '\x06';
    int32le(oversizeLength, 1);
    oversizeLength += "\xFF\xFF\xFF\xFF\xFF\x01";
    std::string wrongType = header() + '\x05';
    int32le(wrongType, 1);

    const std::string cases[] = {
        "",
        good.substr(0, 10),
        good.substr(0, good.size() - 1),  // no end record
        header(2, 0) + good.substr(17),
        "\x01" + good.substr(1),
        longerThanStream,
        oversizeLength,
        wrongType,
        header(),
    };
    for (const auto& bytes : cases) {
        const LegacyText r = unpackLegacyText(bytes);
        EXPECT_FALSE(r.ok) << bytes.size();
        EXPECT_FALSE(r.description.empty());
    }
}

}  // namespace
