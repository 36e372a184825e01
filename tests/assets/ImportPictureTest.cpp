// Pictures and photo answers from outside: what is decoded, what is refused, and which
// addresses an answer of the photo search may give.
#include <assets/UImportPicture.h>

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

QByteArray Png(QSize ASize)
{
    QImage image(ASize, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// The checksum PNG puts after each chunk: CRC-32 computed bit by bit, lowest bit first, starting
// from all ones and inverted at the end.
quint32 Crc32(const char *AData, int ASize)
{
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < ASize; ++i) {
        crc ^= quint8(AData[i]);
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when the bit shifted out is 1.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/** A 1 x 1 PNG whose header (with a sound checksum) claims another size. */
QByteArray Declaring(quint32 AWidth, quint32 AHeight)
{
    QByteArray png = Png(QSize(1, 1));
    // The signature takes 8 bytes and the first chunk's length and type 4 each, so the width lies
    // at 16 and the height at 20, both big-endian.
    qToBigEndian(AWidth, png.data() + 16);
    qToBigEndian(AHeight, png.data() + 20);
    // Must come after both sizes are written. The checksum covers the 4 type bytes and 13 data
    // bytes from offset 12, hence 17 bytes, and is stored right behind them at 29.
    qToBigEndian(Crc32(png.constData() + 12, 17), png.data() + 29);
    return png;
}

TEST(ImportPicture, OnlyPicturesWithinTheLimitsAreDecoded)
{
    struct Case {
        const char *Name;
        QByteArray Data;
        TPictureDecode Result;
    };
    // The two side-limit cases differ by one pixel and hold equally little data, so the different
    // results show that the declared size is judged before the pixels. At 16384 × 16384 each side
    // is allowed, but 4 bytes a pixel make 1 GB.
    const Case cases[] = {
        {"small", Png(QSize(30, 20)), TPictureDecode::Decoded},
        // Within the limits, but its few bytes hold no such picture.
        {"at the side limit", Declaring(16384, 1), TPictureDecode::Damaged},
        {"past the side limit", Declaring(16385, 1), TPictureDecode::TooLarge},
        {"60,000 square", Declaring(60000, 60000), TPictureDecode::TooLarge},
        {"past 256 MB decoded", Declaring(16384, 16384), TPictureDecode::TooLarge},
        // A GIF whose header gives the reader 16 x 0 and whose frame decodes to 16 x 29,456.
        {"decoding past what its header says",
         QByteArray::fromHex("4749463839611000107300000" "02c0047000000000000000000"), TPictureDecode::TooLarge},
        {"text", QByteArray("hello"), TPictureDecode::NotAPicture},
        {"empty", QByteArray(), TPictureDecode::NotAPicture},
    };
    for (const Case &c : cases) {
        // Starts as a valid picture, so a null image afterwards shows that a refusal clears what
        // the caller passed in.
        QImage image(5, 5, QImage::Format_RGB32);
        EXPECT_EQ(DecodePicture(c.Data, image), c.Result) << c.Name;
        EXPECT_EQ(image.isNull(), c.Result != TPictureDecode::Decoded) << c.Name;
    }
}

TEST(ImportPicture, OnlyTheListedContentTypesAreTaken)
{
    for (const char *type : {"image/jpeg", "application/x-jpg", "application/x-jpe", "image/png", "application/x-png"})
        EXPECT_TRUE(IsAcceptedPictureType(QString::fromLatin1(type))) << type;
    // The type is compared as a whole and by exact case, so even an accepted type with a parameter
    // behind it is refused.
    for (const char *type : {"image/jpeg; charset=binary", "IMAGE/PNG", "image/gif", "", "text/html"})
        EXPECT_FALSE(IsAcceptedPictureType(QString::fromLatin1(type))) << type;
}

TEST(PhotoImageBean, AnswersGiveAddressesUnderTheImageBase)
{
    const QString base = QStringLiteral("http://127.0.0.1:9/photo/static");
    // Gives base/3/7000/51_ab12.jpg: farm, server, then id and secret joined by an underscore.
    const QString one = QStringLiteral(R"({"id":"51","secret":"ab12","server":"7000","farm":3})");
    struct Case {
        const char *Name;
        QString Answer;
        // No value means that the answer was refused; an empty list is a valid answer without
        // photos.
        std::optional<QStringList> URLs;
    };
    // An id or server may come as text or as a number, the farm only as a number.
    // 9223372036854774784 is 2^63 - 1024, the largest double below 2^63, so it still fits a signed
    // 64-bit integer, while 2^63 itself does not.
    const Case cases[] = {
        {"two photos", "jsonFlickrApi({\"photos\":{\"photo\":[" + one + R"(,{"id":52,"secret":"c","server":"1","farm":1}]}}))",
         QStringList{base + "/3/7000/51_ab12.jpg", base + "/1/1/52_c.jpg"}},
        {"prefix in other case", "JSONFLICKRAPI({\"photos\":{\"photo\":[" + one + "]}})", QStringList{base + "/3/7000/51_ab12.jpg"}},
        {"no photos", "jsonFlickrApi({\"photos\":{\"photo\":[]}})", QStringList{}},
        {"an empty object", "jsonFlickrApi({})", std::nullopt},
        {"not wrapped", "{\"photos\":{\"photo\":[" + one + "]}}", std::nullopt},
        {"cut off", "jsonFlickrApi({\"photos\":{\"photo\":[" + one, std::nullopt},
        {"a path in the id", R"(jsonFlickrApi({"photos":{"photo":[{"id":"../x","secret":"a","server":"1","farm":1}]}}))", std::nullopt},
        {"a host in the server", R"(jsonFlickrApi({"photos":{"photo":[{"id":"1","secret":"a","server":"@evil","farm":1}]}}))", std::nullopt},
        {"farm as text", R"(jsonFlickrApi({"photos":{"photo":[{"id":"1","secret":"a","server":"1","farm":"1"}]}}))", std::nullopt},
        {"a missing secret", R"(jsonFlickrApi({"photos":{"photo":[{"id":"1","server":"1","farm":1}]}}))", std::nullopt},
        {"numbers up to 2^63", R"(jsonFlickrApi({"photos":{"photo":[{"id":9223372036854774784,"secret":"a","server":0,"farm":1}]}}))",
         QStringList{base + "/1/0/9223372036854774784_a.jpg"}},
        {"a number of 2^63", R"(jsonFlickrApi({"photos":{"photo":[{"id":9223372036854775808,"secret":"a","server":"1","farm":1}]}}))", std::nullopt},
        {"a number of 1e300", R"(jsonFlickrApi({"photos":{"photo":[{"id":"1","secret":"a","server":"1","farm":1e300}]}}))", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TZorvPhotoImageBean(c.Answer, base).ImageURLs(), c.URLs) << c.Name;
    // The answer is one that is accepted above, so the refusal comes from the base address, which
    // is a file path here and not a web address.
    EXPECT_EQ(TZorvPhotoImageBean("jsonFlickrApi({\"photos\":{\"photo\":[" + one + "]}})", "file:///tmp").ImageURLs(), std::nullopt);
}

} // namespace
