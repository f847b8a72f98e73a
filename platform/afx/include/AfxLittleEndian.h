// The numbers of the icon file format, which stores them little-endian whatever the host's
// order: the framework reads the icon group's directory, a port the images it decodes.
#pragma once

#include <cstdint>

namespace tallyvane::afx {

inline std::uint16_t ReadLittleEndian16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t ReadLittleEndian32(const unsigned char* p) {
    return static_cast<std::uint32_t>(ReadLittleEndian16(p)) |
           static_cast<std::uint32_t>(ReadLittleEndian16(p + 2)) << 16;
}

inline void WriteLittleEndian32(unsigned char* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace tallyvane::afx
