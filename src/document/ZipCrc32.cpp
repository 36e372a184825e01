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
// x^(16*128+32) and x^(16*128-32) mod P: sixteen lanes folded 256 bytes ahead.
alignas(16) const uint64_t kFold16[2] = {0x011542778aULL, 0x01322d1430ULL};

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold128(__m128i acc, __m128i next, __m128i k)
{
    const __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

// Four lanes holding the 64 bytes before p, folded over the rest (a multiple
// of 16 bytes) and reduced; returns the inverted register.
__attribute__((target("pclmul,sse4.1"))) inline uint32_t FoldLanes(__m128i x1, __m128i x2, __m128i x3, __m128i x4,
                                                                   const unsigned char *p, size_t length)
{
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i *>(kFold4));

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

// Takes and returns the inverted register; length is a multiple of 16, at least 64.
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldCrc(const unsigned char *p, size_t length, uint32_t crc)
{
    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 0));
    const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
    const __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32));
    const __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 48));
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
    return FoldLanes(x1, x2, x3, x4, p + 64, length - 64);
}

#define ZV_CRC_WIDE_TARGET __attribute__((target("avx512f,vpclmulqdq,pclmul,sse4.1")))

// The pair of constants in every 128-bit lane (spelled out: the broadcast
// intrinsics trip a false uninitialised warning in GCC 12's headers).
ZV_CRC_WIDE_TARGET inline __m512i Wide(const uint64_t k[2])
{
    const long long lo = static_cast<long long>(k[0]), hi = static_cast<long long>(k[1]);
    return _mm512_set_epi64(hi, lo, hi, lo, hi, lo, hi, lo);
}

// One 128-bit lane, by the zeroing form for the same reason.
#define ZV_CRC_LANE(z, i) _mm512_maskz_extracti32x4_epi32(__mmask8(0xF), z, i)

ZV_CRC_WIDE_TARGET inline __m512i Fold512(__m512i acc, __m512i next, __m512i k)
{
    const __m512i lo = _mm512_clmulepi64_epi128(acc, k, 0x00);
    const __m512i hi = _mm512_clmulepi64_epi128(acc, k, 0x11);
    return _mm512_ternarylogic_epi64(lo, hi, next, 0x96); // lo ^ hi ^ next
}

// The same with sixteen lanes in four 512-bit registers, 256 bytes a round,
// down to the four lanes of FoldLanes. Length is a multiple of 16, at least 256.
ZV_CRC_WIDE_TARGET uint32_t FoldCrcWide(const unsigned char *p, size_t length, uint32_t crc)
{
    __m512i z0 = _mm512_loadu_si512(p + 0);
    __m512i z1 = _mm512_loadu_si512(p + 64);
    __m512i z2 = _mm512_loadu_si512(p + 128);
    __m512i z3 = _mm512_loadu_si512(p + 192);
    z0 = _mm512_xor_si512(z0, _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(crc))));
    p += 256;
    length -= 256;
    const __m512i k16 = Wide(kFold16);
    while (length >= 256) {
        z0 = Fold512(z0, _mm512_loadu_si512(p + 0), k16);
        z1 = Fold512(z1, _mm512_loadu_si512(p + 64), k16);
        z2 = Fold512(z2, _mm512_loadu_si512(p + 128), k16);
        z3 = Fold512(z3, _mm512_loadu_si512(p + 192), k16);
        p += 256;
        length -= 256;
    }
    // Each register 64 bytes ahead of the one before it.
    const __m512i k4 = Wide(kFold4);
    z1 = Fold512(z0, z1, k4);
    z2 = Fold512(z1, z2, k4);
    z3 = Fold512(z2, z3, k4);
    return FoldLanes(ZV_CRC_LANE(z3, 0), ZV_CRC_LANE(z3, 1), ZV_CRC_LANE(z3, 2), ZV_CRC_LANE(z3, 3), p, length);
}

bool HaveClmul()
{
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return have;
}

bool HaveWideClmul()
{
    static const bool have = HaveClmul() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq");
    return have;
}

#endif

} // namespace

namespace {

uint32_t Crc32(uint32_t crc, const void *data, size_t length, bool allowWide)
{
    auto *p = static_cast<const unsigned char *>(data);
#ifdef ZV_CRC_CLMUL
    if (length >= 64 && HaveClmul()) {
        const size_t bulk = length & ~size_t(15);
        crc = ~(allowWide && bulk >= 256 && HaveWideClmul() ? FoldCrcWide(p, bulk, ~crc) : FoldCrc(p, bulk, ~crc));
        p += bulk;
        length -= bulk;
    }
#else
    (void)allowWide;
#endif
    return length ? static_cast<uint32_t>(crc32_z(crc, p, length)) : crc;
}

} // namespace

uint32_t ZipCrc32(uint32_t crc, const void *data, size_t length)
{
    return Crc32(crc, data, length, true);
}

uint32_t ZipCrc32Narrow(uint32_t crc, const void *data, size_t length)
{
    return Crc32(crc, data, length, false);
}
