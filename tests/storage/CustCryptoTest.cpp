// The local-data cipher against published AES-128 vectors, Base64, and the save-file cipher codes.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "storage/CustCrypto.h"
#include "storage/SaveFiles.h"
#include "support/GameTestFixture.h"

namespace {

// Turns pairs of hex digits into raw bytes, so "2b7e" becomes the two bytes 0x2B and 0x7E. A
// single digit left at the end is ignored, and an empty string gives no bytes.
std::string hex(const std::string& h) {
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(CustCryptoTest, MatchesPublishedAes128CbcVectors) {
    struct Vector {
        const char* key;
        const char* iv;
        const char* plain;
        const char* cipher;
    } vectors[] = {
        // AESAVS GFSbox and KeySbox (zero vector, as the game uses).
        {"00000000000000000000000000000000", "00000000000000000000000000000000",
         "f34481ec3cc627bacd5dc3fb08f273e6", "0336763e966d92595a567cc9ce537f5e"},
        {"00000000000000000000000000000000", "00000000000000000000000000000000",
         "9798c4640bad75c7c3227db910174e72", "a9a1631bf4996954ebc093957b234589"},
        {"10a58869d74be5a374cf867cfb473859", "00000000000000000000000000000000",
         "00000000000000000000000000000000", "6d251e6944b051e04eaa6fb4dbf78465"},
        // SP 800-38A F.2.1, four chained blocks.
        {"2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
         "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52ef"
         "f69f2445df4f9b17ad2b417be66c3710",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e22229516"
         "3ff1caa1681fac09120eca307586e1a7"},
    };
    for (const auto& v : vectors) {
        const std::string key = hex(v.key), iv = hex(v.iv), plain = hex(v.plain), cipher = hex(v.cipher);
        CustCrypto::Result enc = CustCrypto::encrypt(key, plain, iv);
        // The result holds either bytes or a description of the failure, so the test must stop
        // here before the bytes are dereferenced.
        ASSERT_TRUE(enc.bytes) << enc.description;
        // Whole blocks are followed by one block of PKCS#7 padding.
        ASSERT_EQ(enc.bytes->size(), plain.size() + 16);
        // The published ciphertexts carry no padding, so only the leading bytes are compared. The
        // padding block comes last and in CBC mode cannot alter the blocks before it. The
        // four-block vector has 64 bytes and encrypts to 80.
        EXPECT_EQ(enc.bytes->substr(0, cipher.size()), cipher) << v.plain;
        // Decryption is given the whole output, padding block included, since it needs that block
        // to find where the text ends.
        CustCrypto::Result dec = CustCrypto::decrypt(key, *enc.bytes, iv);
        ASSERT_TRUE(dec.bytes) << dec.description;
        EXPECT_EQ(*dec.bytes, plain);
    }
}

TEST(CustCryptoTest, PaddingFillsTheLastBlockAndDecryptionChecksIt) {
    const std::string key = hex("2b7e151628aed2a6abf7158809cf4f3c");
    // The lengths lie just below, on and just above block boundaries, with the empty text and a
    // long one added.
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 1000u}) {
        const std::string plain(n, 'x');
        auto enc = CustCrypto::encrypt(key, plain);
        ASSERT_TRUE(enc.bytes);
        // Padding is added even when the text already fills its blocks: 15 bytes give 16, 16 give
        // 32, 17 give 32 and 1000 give 1008.
        EXPECT_EQ(enc.bytes->size(), (n / 16 + 1) * 16) << n;
        // Neither call passes an initialisation vector, so this also needs both defaults to agree.
        EXPECT_EQ(*CustCrypto::decrypt(key, *enc.bytes).bytes, plain);
    }
    const std::string good = *CustCrypto::encrypt(key, "hello").bytes;
    // The cases are no data at all, 15 and 17 bytes, which are not whole blocks, a key of the
    // right length but the wrong value, and a key of 9 bytes. The wrong key shows only through
    // padding that no longer reads, so the key and text are fixed to keep the outcome repeatable.
    struct Bad {
        std::string bytes;
        std::string key;
    } bad[] = {
        {"", key},           {good.substr(0, 15), key},
        {good + "x", key},   {good, hex("000102030405060708090a0b0c0d0e0f")},
        {good, "short key"},
    };
    for (const auto& b : bad) {
        auto dec = CustCrypto::decrypt(b.key, b.bytes);
        EXPECT_FALSE(dec.bytes.has_value());
        // The colon matters because failureMessage, tested below, splits the description there.
        EXPECT_NE(dec.description.find(':'), std::string::npos) << dec.description;
    }
}

TEST(CustCryptoTest, Base64FollowsRfc4648AndRejectsMalformedText) {
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(CustCrypto::toBase64(c.plain), c.encoded);
        // The decoder returns an optional, so the empty text must come back as a present, empty
        // string and not as a failure.
        EXPECT_EQ(CustCrypto::fromBase64(c.encoded), std::string(c.plain));
    }
    // The length 3 is given explicitly because the data starts with a zero byte, which would
    // otherwise end the string at once.
    EXPECT_EQ(CustCrypto::fromBase64(CustCrypto::toBase64(std::string("\0\xff\x10", 3))),
              std::string("\0\xff\x10", 3));
    // In order: missing padding, padding inside a group, padding in front, a character outside the
    // alphabet, too much padding, and a trailing line break, which is not skipped.
    for (const char* bad : {"Zm9", "Zm=v", "=Zm9", "Zm9v!A==", "Z===", "Zm9v\n"})
        EXPECT_FALSE(CustCrypto::fromBase64(bad).has_value()) << bad;
}

TEST(CustCryptoTest, StringRoutinesRoundTripUnderTheKeyText) {
    const std::string keyText = "0123456789abcdef";
    const std::string sealed = CustCrypto::EncryptString(keyText, "Grüße, Vantoril!");
    EXPECT_EQ(sealed.size() % 4, 0u);
    EXPECT_EQ(CustCrypto::DecryptString(keyText, sealed), "Grüße, Vantoril!");
    // These routines report failure as an empty string instead of an optional. The wrong key, text
    // that is not Base64 and a key of unfit length all end this way.
    EXPECT_EQ(CustCrypto::DecryptString("fedcba9876543210", sealed), "");
    EXPECT_EQ(CustCrypto::DecryptString(keyText, "not base64"), "");
    EXPECT_EQ(CustCrypto::EncryptString("too short", "x"), "");
}

TEST(CustCryptoTest, FailureMessageDropsTheKindBeforeTheFirstColon) {
    // The expected message starts two characters after the first colon, whatever the character
    // between is: in "a:bc" the colon is at 1, so the result starts at 3 and is "c". Later colons
    // stay. When nothing would be left, as with "Kind:" and "Kind: ", the description is returned
    // whole.
    struct Case {
        const char* description;
        const char* message;
    } cases[] = {
        {"CryptographicException: Padding is invalid.", "Padding is invalid."},
        {"no colon here", "no colon here"},
        {"Kind: a: b", "a: b"},
        {"Kind:", "Kind:"},
        {"Kind: ", "Kind: "},
        {"a:bc", "c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(savefiles::failureMessage(c.description), c.message) << c.description;
}

class SaveCipherTest : public GameTest {};

TEST_F(SaveCipherTest, SaveFileCipherCodesAndTexts) {
    engine::LogCapture log;
    // Empty text is refused with code 6, and the bytes that come with it are a single zero byte,
    // not an empty string.
    auto [emptyCode, emptyBytes] = GameModel::EncryptDataV2("");
    EXPECT_EQ(emptyCode, 6);
    EXPECT_EQ(emptyBytes, std::string(1, '\0'));
    EXPECT_TRUE(log.containsError("EncrpytData - String to bytes resulted in nothing"));

    auto [code, bytes] = GameModel::EncryptDataV2("{\"nickname\":\"Zoë\"}");
    ASSERT_EQ(code, 0);
    EXPECT_EQ(bytes.size() % 16, 0u);
    EXPECT_EQ(GameModel::DecryptDataV2(bytes), std::make_pair(0, std::string("{\"nickname\":\"Zoë\"}")));

    // A byte-order mark in front of the text is not part of it.
    EXPECT_EQ(GameModel::DecryptDataV2(sealed("\xEF\xBB\xBF{}")), std::make_pair(0, std::string("{}")));

    // This key also has 16 bytes, so encryption succeeds and the failure appears only when the
    // game's own key is used to decrypt.
    const std::string otherKey = *CustCrypto::encrypt("another key 16by", "{\"a\":1}").bytes;
    // The second case swaps the last block for a single x: 32 bytes would become 17, which is not
    // a whole number of blocks. The third is empty input.
    for (const std::string& bad :
         {otherKey, bytes.substr(0, 16 * (bytes.size() / 16 - 1)) + "x", std::string()}) {
        auto [c, message] = GameModel::DecryptDataV2(bad);
        EXPECT_EQ(c, 1);
        EXPECT_FALSE(message.empty());
        // Searching with rfind from position 0 tests only the start of the message, so this checks
        // that the kind in front of the colon was removed.
        EXPECT_EQ(message.rfind("CryptographicException", 0), std::string::npos) << message;
    }
}

}  // namespace
