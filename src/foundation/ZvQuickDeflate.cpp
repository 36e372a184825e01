#include "ZvQuickDeflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace zvpictures {
namespace {

constexpr quint32 AdlerBase = 65521;
constexpr int LitLenCodes = 286;
constexpr int MaxCodeBits = 15;
constexpr int MaxLengthCodeBits = 7;

/** A repeat's length (3 to 258) as its length code, extra bits and their value. */
struct TLengthCode
{
    quint16 Code;
    quint8 ExtraBits;
    quint8 Extra;
};

const std::array<TLengthCode, 259> &LengthCodes()
{
    static const std::array<TLengthCode, 259> table = [] {
        static constexpr int base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr int extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        std::array<TLengthCode, 259> t{};
        for (int c = 0; c < 28; ++c)
            for (int e = 0; e < (1 << extra[c]) && base[c] + e < 258; ++e)
                t[size_t(base[c] + e)] = {quint16(257 + c), quint8(extra[c]), quint8(e)};
        t[258] = {285, 0, 0};
        return t;
    }();
    return table;
}

/** Huffman code lengths of at most AMaxBits for ACount symbols of the given frequencies
 *  (0: not used). With AComplete a code of one used symbol gets a second one, since a
 *  decoder refuses an incomplete code there. */
void CodeLengths(const quint32 *AFreq, int ACount, int AMaxBits, bool AComplete, uchar *ALengths)
{
    struct TSym
    {
        quint32 Freq;
        quint16 Sym;
    };
    std::array<TSym, LitLenCodes> syms;
    int m = 0;
    for (int s = 0; s < ACount; ++s) {
        ALengths[s] = 0;
        if (AFreq[s] > 0)
            syms[size_t(m++)] = {AFreq[s], quint16(s)};
    }
    if (m == 0)
        return;
    if (m == 1) {
        ALengths[syms[0].Sym] = 1;
        if (AComplete)
            ALengths[syms[0].Sym == 0 ? 1 : 0] = 1;
        return;
    }
    std::sort(syms.begin(), syms.begin() + m, [](const TSym &A, const TSym &B) { return A.Freq < B.Freq; });
    // Two queues: the leaves in order of weight, and the inner nodes, made in order of weight.
    std::array<quint64, 2 * LitLenCodes> weight;
    std::array<int, 2 * LitLenCodes> parent;
    for (int i = 0; i < m; ++i)
        weight[size_t(i)] = syms[size_t(i)].Freq;
    int leaf = 0;
    int inner = m;
    const auto lightest = [&](int ANext) {
        if (leaf < m && (inner >= ANext || weight[size_t(leaf)] <= weight[size_t(inner)]))
            return leaf++;
        return inner++;
    };
    for (int next = m; next < 2 * m - 1; ++next) {
        const int a = lightest(next);
        const int b = lightest(next);
        weight[size_t(next)] = weight[size_t(a)] + weight[size_t(b)];
        parent[size_t(a)] = parent[size_t(b)] = next;
    }
    // Depths from the root down; weight now holds them.
    std::array<int, LitLenCodes + 2> counts{};
    weight[size_t(2 * m - 2)] = 0;
    for (int k = 2 * m - 3; k >= 0; --k)
        weight[size_t(k)] = weight[size_t(parent[size_t(k)])] + 1;
    for (int i = 0; i < m; ++i)
        ++counts[size_t(std::min<quint64>(weight[size_t(i)], LitLenCodes + 1))];
    // Deeper codes are pulled up to the limit, then shorter ones split until the code is
    // exactly complete again.
    for (int len = AMaxBits + 1; len <= LitLenCodes + 1; ++len) {
        counts[size_t(AMaxBits)] += counts[size_t(len)];
        counts[size_t(len)] = 0;
    }
    quint32 total = 0;
    for (int len = AMaxBits; len > 0; --len)
        total += quint32(counts[size_t(len)]) << (AMaxBits - len);
    while (total != (1u << AMaxBits)) {
        --counts[size_t(AMaxBits)];
        for (int len = AMaxBits - 1; len > 0; --len)
            if (counts[size_t(len)] > 0) {
                --counts[size_t(len)];
                counts[size_t(len + 1)] += 2;
                break;
            }
        --total;
    }
    // The most frequent symbols take the shortest codes.
    int j = m;
    for (int len = 1; len <= AMaxBits; ++len)
        for (int c = counts[size_t(len)]; c > 0; --c)
            ALengths[syms[size_t(--j)].Sym] = uchar(len);
}

/** Canonical codes of the lengths, bit-reversed as deflate sends them. */
void CanonicalCodes(const uchar *ALengths, int ACount, quint16 *ACodes)
{
    std::array<int, MaxCodeBits + 1> count{};
    for (int s = 0; s < ACount; ++s)
        ++count[ALengths[s]];
    count[0] = 0;
    std::array<quint32, MaxCodeBits + 2> next{};
    quint32 code = 0;
    for (int len = 1; len <= MaxCodeBits; ++len) {
        code = (code + quint32(count[size_t(len - 1)])) << 1;
        next[size_t(len)] = code;
    }
    for (int s = 0; s < ACount; ++s) {
        const int len = ALengths[s];
        if (len == 0) {
            ACodes[s] = 0;
            continue;
        }
        quint32 c = next[size_t(len)]++;
        quint32 reversed = 0;
        for (int b = 0; b < len; ++b, c >>= 1)
            reversed = (reversed << 1) | (c & 1);
        ACodes[s] = quint16(reversed);
    }
}

/** How many bytes from AFrom on equal AByte, up to AEnd. */
inline const uchar *RunEnd(const uchar *AFrom, const uchar *AEnd, uchar AByte)
{
    const quint64 pattern = 0x0101010101010101ull * AByte;
    const uchar *p = AFrom;
    while (AEnd - p >= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        if (const quint64 diff = w ^ pattern)
            return p + (std::countr_zero(diff) >> 3);
        p += 8;
    }
    while (p < AEnd && *p == AByte)
        ++p;
    return p;
}

} // namespace

void TQuickDeflate::Begin()
{
    FSize = 0;
    FBits = 0;
    FCount = 0;
    FSum1 = 1;
    FSum2 = 0;
    // Deflate, a 32 KB window, the fastest level; the two bytes are a multiple of 31.
    uchar *out = Room(2);
    out[0] = 0x78;
    out[1] = 0x01;
    FSize += 2;
}

uchar *TQuickDeflate::Room(size_t ABytes)
{
    const size_t need = FSize + ABytes + 8; // the bit writer stores eight bytes at a time
    if (need > FCapacity) {
        const size_t capacity = std::max(need, FCapacity * 2);
        std::unique_ptr<uchar[]> data(new uchar[capacity]);
        if (FSize > 0)
            std::memcpy(data.get(), FData.get(), FSize);
        FData = std::move(data);
        FCapacity = capacity;
    }
    return FData.get() + FSize;
}

void TQuickDeflate::Add(const uchar *AData, size_t ASize)
{
    while (ASize > 0) {
        const size_t n = std::min(ASize, BlockBytes);
        Block(AData, n);
        AData += n;
        ASize -= n;
    }
}

void TQuickDeflate::Block(const uchar *AData, size_t ASize)
{
    const auto &lengthCodes = LengthCodes();
    // Tokens, their frequencies and the checksum in one pass.
    FTokens.resize(ASize);
    quint16 *token = FTokens.data();
    std::array<quint32, LitLenCodes> freq{};
    quint64 s1 = FSum1;
    quint64 s2 = FSum2;
    const uchar *p = AData;
    const uchar *const end = AData + ASize;
    while (p < end) {
        const uchar b = *p;
        if (end - p < 4 || p[1] != b || p[2] != b || p[3] != b) {
            *token++ = b;
            ++freq[b];
            s1 += b;
            s2 += s1;
            ++p;
            continue;
        }
        // A run: its first byte as a literal, the rest as repeats of the byte before.
        const uchar *runEnd = RunEnd(p + 4, end, b);
        const quint64 n = quint64(runEnd - p);
        s2 += n * s1 + quint64(b) * n * (n + 1) / 2;
        s1 += n * b;
        *token++ = b;
        ++freq[b];
        quint64 rest = n - 1;
        while (rest >= 3) {
            quint64 len = std::min<quint64>(rest, 258);
            if (rest - len > 0 && rest - len < 3)
                len = rest - 3; // the last piece must still be a repeat
            *token++ = quint16(256 + len);
            ++freq[lengthCodes[len].Code];
            rest -= len;
        }
        for (; rest > 0; --rest) {
            *token++ = b;
            ++freq[b];
        }
        p = runEnd;
    }
    FSum1 = s1 % AdlerBase;
    FSum2 = s2 % AdlerBase;
    const size_t tokens = size_t(token - FTokens.data());
    ++freq[256];

    // The block's codes.
    std::array<uchar, LitLenCodes + 1> litLengths;
    CodeLengths(freq.data(), LitLenCodes, MaxCodeBits, true, litLengths.data());
    std::array<quint16, LitLenCodes> litCodes;
    CanonicalCodes(litLengths.data(), LitLenCodes, litCodes.data());
    // Every repeat is at distance 1: one distance code of one bit (a lone code may be
    // incomplete).
    const uchar distLength = 1;
    int hlit = LitLenCodes;
    while (hlit > 257 && litLengths[size_t(hlit - 1)] == 0)
        --hlit;

    // The code lengths, run-length coded with 16 (repeat the last 3-6 times), 17 (3-10
    // zeros) and 18 (11-138 zeros).
    std::array<uchar, LitLenCodes + 1> all;
    std::copy(litLengths.begin(), litLengths.begin() + hlit, all.begin());
    all[size_t(hlit)] = distLength;
    const int allCount = hlit + 1;
    struct TLenSym
    {
        uchar Sym, Extra, ExtraBits;
    };
    std::array<TLenSym, LitLenCodes + 1> lenSyms;
    int lenSymCount = 0;
    std::array<quint32, 19> lenFreq{};
    const auto put = [&](uchar ASym, uchar AExtra, uchar AExtraBits) {
        lenSyms[size_t(lenSymCount++)] = {ASym, AExtra, AExtraBits};
        ++lenFreq[ASym];
    };
    for (int i = 0; i < allCount;) {
        const uchar len = all[size_t(i)];
        int run = 1;
        while (i + run < allCount && all[size_t(i + run)] == len)
            ++run;
        i += run;
        if (len == 0) {
            while (run >= 11) {
                const int r = std::min(run, 138);
                put(18, uchar(r - 11), 7);
                run -= r;
            }
            if (run >= 3) {
                put(17, uchar(run - 3), 3);
                run = 0;
            }
        } else {
            put(len, 0, 0);
            --run;
            while (run >= 3) {
                const int r = std::min(run, 6);
                put(16, uchar(r - 3), 2);
                run -= r;
            }
        }
        for (; run > 0; --run)
            put(len, 0, 0);
    }
    std::array<uchar, 19> lenLengths;
    CodeLengths(lenFreq.data(), 19, MaxLengthCodeBits, true, lenLengths.data());
    std::array<quint16, 19> lenCodes;
    CanonicalCodes(lenLengths.data(), 19, lenCodes.data());
    static constexpr uchar order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int hclen = 19;
    while (hclen > 4 && lenLengths[order[hclen - 1]] == 0)
        --hclen;

    // Worst case: fifteen bits a literal, and the header.
    uchar *const start = Room(ASize * 2 + 1024);
    uchar *out = start;
    quint64 bits = FBits;
    int count = FCount;
    const auto send = [&](quint32 AValue, int ABits) {
        bits |= quint64(AValue) << count;
        count += ABits;
        if (count >= 32) {
            std::memcpy(out, &bits, 8); // little-endian: the low four bytes are the ones due
            out += 4;
            bits >>= 32;
            count -= 32;
        }
    };
    send(0, 1);  // not the last block
    send(2, 2);  // own codes
    send(quint32(hlit - 257), 5);
    send(0, 5);  // one distance code
    send(quint32(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i)
        send(lenLengths[order[i]], 3);
    for (int i = 0; i < lenSymCount; ++i) {
        const TLenSym &s = lenSyms[size_t(i)];
        send(lenCodes[s.Sym], lenLengths[s.Sym]);
        if (s.ExtraBits)
            send(s.Extra, s.ExtraBits);
    }
    for (size_t i = 0; i < tokens; ++i) {
        const quint16 t = FTokens[i];
        if (t < 256) {
            send(litCodes[t], litLengths[t]);
        } else {
            const TLengthCode &lc = lengthCodes[t - 256];
            send(litCodes[lc.Code] | (quint32(lc.Extra) << litLengths[lc.Code]), litLengths[lc.Code] + lc.ExtraBits);
            send(0, distLength);
        }
    }
    send(litCodes[256], litLengths[256]);
    FBits = bits;
    FCount = count;
    FSize += size_t(out - start);
}

void TQuickDeflate::Finish()
{
    uchar *const start = Room(16);
    uchar *out = start;
    quint64 bits = FBits;
    int count = FCount;
    // An empty last block of the fixed codes: its end is seven zero bits.
    bits |= quint64(1 | (1 << 1)) << count;
    count += 3 + 7;
    // The bits left, to a whole byte.
    while (count > 0) {
        *out++ = uchar(bits);
        bits >>= 8;
        count -= 8;
    }
    const quint32 adler = quint32(FSum2 << 16 | FSum1);
    *out++ = uchar(adler >> 24);
    *out++ = uchar(adler >> 16);
    *out++ = uchar(adler >> 8);
    *out++ = uchar(adler);
    FSize += size_t(out - start);
    FBits = 0;
    FCount = 0;
}

} // namespace zvpictures
