// Builds the bytes of a legacy save file's container, as the old run time laid them out.
#pragma once

#include <cstdint>
#include <string>

namespace legacyfixture {

inline void int32le(std::string& out, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}

// Record type 0, root id 1, header id -1, then the format version.
inline std::string header(int32_t major = 1, int32_t minor = 0) {
    std::string h(1, '\0');
    int32le(h, 1);
    int32le(h, -1);
    int32le(h, major);
    int32le(h, minor);
    return h;
}

// Seven bits at a time, low groups first, high bit on all but the last byte.
inline std::string varLength(uint32_t n) {
    std::string out;
    do {
        uint8_t b = n & 0x7F;
        n >>= 7;
        if (n) b |= 0x80;
        out.push_back(static_cast<char>(b));
    } while (n);
    return out;
}

// Header, text record (type 6, object id 1, length, UTF-8 bytes) and end record (type 11).
inline std::string container(const std::string& text) {
    std::string c = header();
    c.push_back(6);
    int32le(c, 1);
    c += varLength(static_cast<uint32_t>(text.size()));
    c += text;
    c.push_back(11);
    return c;
}

}  // namespace legacyfixture
