#include "ZipCrc32.h"

#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZV_CRC_CLMUL 1
#endif

namespace {

#ifdef ZV_CRC_CLMUL

// Folding constants of the reflected polynomial 0xEDB88320: x^(4*128+32),
// x^(4*128-32), x^(128+32), x^(128-32), x^64 mod P, then P and its Barrett
// quotient, each as the bit-reflected 33-bit value the folding works with.
alignas(16) const uint64_t kFold4[2] = {0x0154442bd4ULL, 0x01c6e41596ULL};
alignas(16) const uint64_t kFold1[2] = {0x01751997d0ULL, 0x00ccaa009eULL};
alignas(16) const uint64_t kFold64[2] = {0x0163cd6124ULL, 0};
alignas(16) const uint64_t kBarrett[2] = {0x01db710641ULL, 0x01f7011641ULL};

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold128(__m128i acc, __m128i next, __m128i k)
{
    const __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

// Takes and returns the inverted register; length is a multiple of 16, at least 64.
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldCrc(const unsigned char *p, size_t length, uint32_t crc)
{
    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 0));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 48));
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i *>(kFold4));
    p += 64;
    length -= 64;

    // Four lanes of 128 bits, each folded 512 bits ahead per round.
    while (length >= 64) {
        const __m128i l1 = _mm_clmulepi64_si128(x1, k, 0x00), h1 = _mm_clmulepi64_si128(x1, k, 0x11);
        const __m128i l2 = _mm_clmulepi64_si128(x2, k, 0x00), h2 = _mm_clmulepi64_si128(x2, k, 0x11);
        const __m128i l3 = _mm_clmulepi64_si128(x3, k, 0x00), h3 = _mm_clmulepi64_si128(x3, k, 0x11);
        const __m128i l4 = _mm_clmulepi64_si128(x4, k, 0x00), h4 = _mm_clmulepi64_si128(x4, k, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(l1, h1), _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 0)));
        x2 = _mm_xor_si128(_mm_xor_si128(l2, h2), _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16)));
        x3 = _mm_xor_si128(_mm_xor_si128(l3, h3), _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32)));
        x4 = _mm_xor_si128(_mm_xor_si128(l4, h4), _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 48)));
        p += 64;
        length -= 64;
    }

    // The four lanes into one.
    k = _mm_load_si128(reinterpret_cast<const __m128i *>(kFold1));
    x1 = Fold128(x1, x2, k);
    x1 = Fold128(x1, x3, k);
    x1 = Fold128(x1, x4, k);
    while (length >= 16) {
        x1 = Fold128(x1, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), k);
        p += 16;
        length -= 16;
    }

    // 128 bits to 64, then to 32 by Barrett reduction.
    const __m128i mask32 = _mm_setr_epi32(-1, 0, -1, 0);
    __m128i t = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(kFold64));
    t = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, mask32);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k, 0x00), t);

    k = _mm_load_si128(reinterpret_cast<const __m128i *>(kBarrett));
    t = _mm_and_si128(x1, mask32);
    t = _mm_clmulepi64_si128(t, k, 0x10);
    t = _mm_and_si128(t, mask32);
    t = _mm_clmulepi64_si128(t, k, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool HaveClmul()
{
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return have;
}

#endif

} // namespace

uint32_t ZipCrc32(uint32_t crc, const void *data, size_t length)
{
    auto *p = static_cast<const unsigned char *>(data);
#ifdef ZV_CRC_CLMUL
    if (length >= 64 && HaveClmul()) {
        const size_t bulk = length & ~size_t(15);
        crc = ~FoldCrc(p, bulk, ~crc);
        p += bulk;
        length -= bulk;
    }
#endif
    return length ? static_cast<uint32_t>(crc32_z(crc, p, length)) : crc;
}
