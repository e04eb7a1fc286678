// The legacy save files' container: one text value laid out as the old run time wrote it.
#include <gtest/gtest.h>

#include <cstdint>

#include "storage/LegacyContainer.h"
#include "support/LegacyFixture.h"

namespace {

using legacyfixture::container;
using legacyfixture::header;
using legacyfixture::int32le;
using legacyfixture::varLength;

TEST(LegacyContainerTest, ReadsTheTextOfShortAndLongRecords) {
    EXPECT_EQ(header().size(), 17u);
    // The length is written seven bits to a byte, so 127 is the last length that fits one byte,
    // 128 needs two, and 20000 needs three because it is above 16383.
    for (size_t n : {0u, 1u, 127u, 128u, 300u, 20000u}) {
        std::string text(n, 'a');
        if (n > 2) text.replace(0, 3, "é{");  // UTF-8 lengths count bytes
        const LegacyText r = unpackLegacyText(container(text));
        ASSERT_TRUE(r.ok) << n << ": " << r.description;
        ASSERT_TRUE(r.text.has_value());
        EXPECT_EQ(*r.text, text);
    }
    // 300 is 2 * 128 + 44. The low part 44 is 0x2C, which becomes 0xAC with the high bit set to
    // say that more follows; then comes 2.
    EXPECT_EQ(varLength(300), "\xAC\x02");
}

TEST(LegacyContainerTest, NullValueMeansNoText) {
    for (char record : {'\x0A', '\x0B'}) {
        const LegacyText r = unpackLegacyText(header() + record + '\x0B');
        EXPECT_TRUE(r.ok);
        // A null value reads successfully but leaves the text unset, unlike the empty text above,
        // which comes back as a present, empty string.
        EXPECT_FALSE(r.text.has_value());
    }
}

TEST(LegacyContainerTest, DamagedContainersAreRefusedWithoutReadingPastTheBytes) {
    const std::string good = container("{\"nickname\":\"old\"}");
    std::string longerThanStream = header() + '\x06';
    int32le(longerThanStream, 1);
    // The record claims 1000 bytes but only 5 follow.
    longerThanStream += varLength(1000) + "short";
    std::string oversizeLength = header() + '\x06';
    int32le(oversizeLength, 1);
    // Five bytes in a row say that more follows, so the length runs into a sixth byte, beyond what
    // a 32-bit length can take.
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
