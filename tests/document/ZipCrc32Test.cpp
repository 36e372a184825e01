/*
 * Runs the same checks on ZipCrc32 and ZipCrc32Narrow, with zlib's crc32_z as the reference. The
 * bool parameter selects the function inside Crc.
 */
#include <document/ZipCrc32.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

class ZipCrc32Method : public ::testing::TestWithParam<bool>
{
protected:
    uint32_t Crc(uint32_t crc, const void *data, size_t length) const
    {
        return GetParam() ? ZipCrc32(crc, data, length) : ZipCrc32Narrow(crc, data, length);
    }
};

INSTANTIATE_TEST_SUITE_P(BothWidths, ZipCrc32Method, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Best" : "Narrow"; });

TEST_P(ZipCrc32Method, MatchesZlibForEveryLengthAndAlignment)
{
    std::vector<unsigned char> data(70000);
    // A fixed seed makes the data the same in each run, so a failure can be repeated.
    uint32_t x = 12345;
    for (auto &b : data) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(x >> 24);
    }
    EXPECT_EQ(Crc(0, data.data(), 0), 0u);
    EXPECT_EQ(Crc(0, "123456789", 9), 0xCBF43926u); // the check value of this CRC
    // The offsets shift the start address to vary alignment; the furthest read ends at 15 + 69000
    // = 69015, inside the 70000 bytes.
    for (size_t offset : {0, 1, 3, 15}) {
        for (size_t len = 0; len < 1100; ++len)
            ASSERT_EQ(Crc(0, data.data() + offset, len), crc32_z(0, data.data() + offset, len)) << offset << " " << len;
        for (size_t len : {1023, 4096, 65536, 69000})
            ASSERT_EQ(Crc(0, data.data() + offset, len), crc32_z(0, data.data() + offset, len)) << len;
    }
    // Continuing over pieces gives the CRC of the whole.
    uint32_t crc = 0;
    // 90 pieces of 777 bytes cover 69930, and min cuts the last piece to the remaining 70.
    for (size_t at = 0; at < data.size(); at += 777)
        crc = Crc(crc, data.data() + at, std::min<size_t>(777, data.size() - at));
    EXPECT_EQ(crc, crc32_z(0, data.data(), data.size()));
}
