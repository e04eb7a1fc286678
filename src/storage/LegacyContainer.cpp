// Reader of the legacy save files' container.
#include "storage/LegacyContainer.h"

#include <cstdint>

namespace {

// Walks once through a decrypted container and hands back the single text it may hold.
// `unpackLegacyText` drives a `Reader`, whose methods each take the next piece and move the
// position on, so the calls must follow the stored order. The first read that fails or finds an
// unexpected value ends the walk through `broken`, with `ok` left false and no text.
constexpr uint8_t kHeaderRecord = 0;
constexpr uint8_t kTextRecord = 6;
constexpr uint8_t kNullRecord = 10;
constexpr uint8_t kEndRecord = 11;

class Reader {
  public:
    explicit Reader(std::string_view b) : bytes_(b) {}
    bool byte(uint8_t& out) {
        if (pos_ >= bytes_.size()) return false;
        out = static_cast<uint8_t>(bytes_[pos_++]);
        return true;
    }
    bool int32(int32_t& out) {
        if (bytes_.size() - pos_ < 4) return false;
        // Each byte is made unsigned before it is widened; otherwise a byte of 0x80 or more could
        // spread its sign into the higher bytes.
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        out = static_cast<int32_t>(v);
        return true;
    }
    // Low seven-bit groups first; at most five bytes for a 31-bit length.
    bool length(uint32_t& out) {
        // 64 bits, because five groups carry 35. Bytes AC 02 give 0x2C + (2 << 7) = 300; a fifth
        // byte that still has its high bit set fails.
        uint64_t v = 0;
        for (int i = 0; i < 5; ++i) {
            uint8_t b;
            if (!byte(b)) return false;
            v |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) {
                if (v > INT32_MAX) return false;
                out = static_cast<uint32_t>(v);
                return true;
            }
        }
        return false;
    }
    bool take(size_t n, std::string& out) {
        if (bytes_.size() - pos_ < n) return false;
        out.assign(bytes_.substr(pos_, n));
        pos_ += n;
        return true;
    }

  private:
    std::string_view bytes_;
    // Every read checks what is left before moving this on, so it cannot pass the end and `size()
    // - pos_` cannot wrap.
    size_t pos_ = 0;
};

LegacyText broken(const char* what) {
    LegacyText r;
    r.description = std::string("SerializationException: ") + what;
    return r;
}

}  // namespace

LegacyText unpackLegacyText(std::string_view bytes) {
    Reader in(bytes);
    uint8_t type = 0;
    int32_t rootId = 0, headerId = 0, major = 0, minor = 0;
    if (!in.byte(type) || type != kHeaderRecord) return broken("The stream does not start with a header.");
    if (!in.int32(rootId) || !in.int32(headerId) || !in.int32(major) || !in.int32(minor))
        return broken("The header is cut short.");
    if (major != 1 || minor != 0) return broken("The header names an unknown format version.");

    if (!in.byte(type)) return broken("End of stream before the value.");
    LegacyText r;
    // Success without a text: `ok` is true while `text` stays absent, so callers must test both.
    if (type == kNullRecord || type == kEndRecord) {
        r.ok = true;
        return r;
    }
    if (type != kTextRecord) return broken("The value is not a text.");
    int32_t objectId = 0;
    uint32_t length = 0;
    std::string text;
    if (!in.int32(objectId)) return broken("The text record is cut short.");
    if (!in.length(length)) return broken("The text length is malformed.");
    if (!in.take(length, text)) return broken("The text is longer than the stream.");
    if (!in.byte(type) || type != kEndRecord) return broken("The stream has no end record.");
    r.ok = true;
    r.text = std::move(text);
    return r;
}
