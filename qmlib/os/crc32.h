// CRC-32 (IEEE 802.3, as zlib computes it), for checksums of the files the
// system writes for itself (the session, the posting log).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm {

uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0);

}  // namespace qm
