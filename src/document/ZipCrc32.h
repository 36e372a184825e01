#pragma once

#include <cstddef>
#include <cstdint>

/** CRC-32 of the ZIP format (the same values as zlib's crc32): continues from
 *  crc, 0 to start. Uses carry-less multiplication where the CPU has it, since
 *  every entry read whole is checked and the plain table method would cost more
 *  than a tenth of an inflate. */
uint32_t ZipCrc32(uint32_t crc, const void *data, size_t length);

/** The same CRC as ZipCrc32 by the method it picks on a CPU without the wide
 *  (512-bit) carry-less multiply, whatever this CPU has: each method can then
 *  be checked on one machine. */
uint32_t ZipCrc32Narrow(uint32_t crc, const void *data, size_t length);
