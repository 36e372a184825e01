// The QR code control: its picture holds the encoder's modules with the quiet
// zone, a phone reading it gets the text back, and without a text it shows a phone.

#include <controls/VaskQRCode.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kAddress = QStringLiteral("http://192.168.1.20:6568/Ab3dEf7hIj9kLm1nOp5qRs/mobilepreview");

TEST(QRCodeTest, ThePictureHoldsTheEncodersModulesWithAQuietZone)
{
    TVaskQRCode code;
    code.resize(140, 140);
    code.SetText(kAddress);
    const auto modules = TVaskQRCode::Modules(kAddress);
    ASSERT_FALSE(modules.empty());
    const int count = static_cast<int>(modules.size());
    // An address of this length needs version 4 (33 modules) at level M; plus two quiet modules a side.
    EXPECT_EQ(count, 33 + 2 * TVaskQRCode::QuietZone);
    const int module = 140 / count;
    EXPECT_EQ(code.Bitmap().size(), QSize(count * module, count * module));

    const QImage shot = code.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double scale = 140.0 / (count * module);
    int mismatches = 0;
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < count; ++c) {
            const QPoint centre(int((c + 0.5) * module * scale), int((r + 0.5) * module * scale));
            const bool dark = qGray(shot.pixel(centre)) < 128;
            const bool quiet = r < 2 || c < 2 || r >= count - 2 || c >= count - 2;
            if (quiet)
                EXPECT_FALSE(modules[r][c]);
            mismatches += dark != modules[r][c];
        }
    EXPECT_EQ(mismatches, 0);
    // The finder pattern's corner is where every reader looks first.
    EXPECT_TRUE(modules[2][2]);
    EXPECT_TRUE(modules[2][count - 3]);
    EXPECT_TRUE(modules[count - 3][2]);
    EXPECT_FALSE(modules[count - 3][count - 3] && modules[count - 4][count - 4] && modules[count - 5][count - 5]);
}

TEST(QRCodeTest, APhoneReadsTheAddressBack)
{
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    TVaskQRCode code;
    code.resize(140, 140);
    code.SetText(kAddress);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    ASSERT_TRUE(code.grab().toImage().save(file));
    QProcess p;
    p.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), kAddress);
}

TEST(QRCodeTest, WithoutATextAPhoneOutlineShows)
{
    TVaskQRCode code;
    EXPECT_EQ(code.size(), QSize(128, 128));
    code.resize(140, 140);
    code.SetText(kAddress);
    ASSERT_FALSE(code.Bitmap().isNull());
    code.SetText(QString());
    EXPECT_TRUE(code.Bitmap().isNull());

    const QImage shot = code.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int black = 0, stroke = 0;
    for (int y = 2; y < shot.height() - 2; ++y)
        for (int x = 2; x < shot.width() - 2; ++x) {
            const int g = qGray(shot.pixel(x, y));
            black += g < 20;
            stroke += g >= 20 && g < 160;
        }
    EXPECT_EQ(black, 0) << "no code modules";
    EXPECT_GT(stroke, 200) << "the outline is drawn";
    // The phone's body: 120 high, 60 wide, centred; the screen inside is empty.
    EXPECT_LT(qGray(shot.pixel(40, 70)), 200) << "left edge of the body";
    EXPECT_EQ(qGray(shot.pixel(70, 70)), 255) << "middle of the screen";
    EXPECT_EQ(qGray(shot.pixel(20, 70)), 255) << "outside the body";

    // A control too small for one pixel per module shows the phone as well.
    code.resize(20, 20);
    code.SetText(kAddress);
    EXPECT_TRUE(code.Bitmap().isNull());
}

} // namespace
