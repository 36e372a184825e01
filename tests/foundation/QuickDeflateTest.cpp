#include <foundation/ZvQuickDeflate.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtEndian>

#include <random>
#include <vector>

namespace {

/** AData packed in pieces of the given sizes (cycled), then inflated by zlib (which also
 *  checks the stream's checksum). */
QByteArray PackedAndInflated(const std::vector<uchar> &AData, const std::vector<size_t> &APieces, size_t *APackedSize)
{
    zvpictures::TQuickDeflate deflate;
    deflate.Begin();
    size_t at = 0;
    for (size_t k = 0; at < AData.size(); ++k) {
        const size_t n = std::min(AData.size() - at, APieces[k % APieces.size()]);
        deflate.Add(AData.data() + at, n);
        at += n;
    }
    deflate.Finish();
    *APackedSize = deflate.Size();
    // qUncompress wants the size of what it inflates ahead of the stream.
    QByteArray framed(4, '\0');
    qToBigEndian(quint32(AData.size()), framed.data());
    framed.append(reinterpret_cast<const char *>(deflate.Data()), qsizetype(deflate.Size()));
    return qUncompress(framed);
}

} // namespace

// The packer's streams inflate to exactly what was packed, whatever the data: runs of
// every length around the repeat's limits, bytes so unevenly frequent that their codes
// would grow past deflate's fifteen bits, data spread over many blocks and added in
// uneven pieces.
TEST(QuickDeflate, StreamsInflateToWhatWasPacked)
{
    std::mt19937 random(7);
    std::vector<uchar> noise(300000);
    for (uchar &b : noise)
        b = uchar(random());
    // Frequencies along the Fibonacci numbers: the most lopsided a Huffman code gets.
    std::vector<double> weights;
    for (double a = 1, b = 1; weights.size() < 40; std::swap(a, b), b += a)
        weights.push_back(a);
    std::discrete_distribution<int> lopsided(weights.begin(), weights.end());
    std::vector<uchar> skewed(400000);
    for (uchar &b : skewed)
        b = uchar(lopsided(random));
    std::vector<uchar> runs;
    for (int length = 1; length <= 600; ++length)
        runs.insert(runs.end(), size_t(length), uchar(length));
    std::vector<uchar> mixed;
    for (int i = 0; i < 60000; ++i)
        mixed.insert(mixed.end(), size_t(random() % 9), uchar(random() % 3));
    std::vector<uchar> alternating(50000);
    for (size_t i = 0; i < alternating.size(); ++i)
        alternating[i] = i % 2 ? 0 : 255;

    struct TCase
    {
        const char *Name;
        std::vector<uchar> Data;
        std::vector<size_t> Pieces;
        double MostPacked; // packed size / data size at most (0: not checked)
    };
    const TCase cases[] = {
        {"nothing", {}, {1}, 0},
        {"one byte", {42}, {1}, 0},
        {"zeros over several blocks", std::vector<uchar>(1000000, 0), {1000000}, 0.01},
        {"zeros in odd pieces", std::vector<uchar>(333333, 0), {1, 2, 3, 257, 65536}, 0.05},
        {"noise", noise, {100000, 77}, 1.01},
        {"lopsided", skewed, {400000}, 0.5},
        {"every run length", runs, {180300}, 0.05},
        {"short runs", mixed, {4096, 5}, 0},
        {"alternating", alternating, {50000}, 0.25},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        size_t packed = 0;
        const QByteArray back = PackedAndInflated(c.Data, c.Pieces, &packed);
        ASSERT_EQ(size_t(back.size()), c.Data.size());
        EXPECT_TRUE(std::equal(c.Data.begin(), c.Data.end(), reinterpret_cast<const uchar *>(back.constData())));
        if (c.MostPacked > 0) {
            EXPECT_LE(double(packed), c.MostPacked * double(c.Data.size()));
        }
    }
}
