#include <document/UZorvDocument.h>
#include <document/UZorvIconAssetData.h>
#include <foundation/UZorvDataDirs.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(IconAssetData, StrippingTakesOnlyTheRootsSizeAttributes)
{
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="red">)"
                           R"(<rect width="10" height="10"/></svg>)";
    const QByteArray out = StripSvgSizeAttributes(svg);
    EXPECT_EQ(out, QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" fill="red"><rect width="10" height="10"/></svg>)"));
    EXPECT_TRUE(StripSvgSizeAttributes("not <xml").isEmpty());
    EXPECT_TRUE(StripSvgSizeAttributes("").isEmpty());
}

TEST(IconAssetData, FontIconNamesItsAssetByFourHexDigitsAtLeast)
{
    TSvgAssetData d;
    EXPECT_TRUE(d.IsEmpty());
    d.SetFontName(QStringLiteral("Zicons"));
    EXPECT_TRUE(d.IsEmpty()); // code -1
    d.SetFontCode(59658);
    EXPECT_FALSE(d.IsEmpty());
    EXPECT_EQ(d.AssetName(), QStringLiteral("Zicons_E90A.svg"));
    d.SetFontCode(0x41);
    EXPECT_EQ(d.AssetName(), QStringLiteral("Zicons_0041.svg"));
    TSvgAssetData copy;
    copy.Assign(d);
    EXPECT_EQ(copy.FontCode(), 0x41);
    copy.Clear();
    EXPECT_EQ(copy.FontCode(), -1);
    EXPECT_TRUE(copy.FontName().isEmpty());
}

// A path from a page is read only inside the program's own picture folders; elsewhere
// nothing is read and the path stays as stored.
TEST(IconAssetData, PictureIsReadOnlyFromAnAllowedFolder)
{
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QDir().mkpath(GetAppTempDir());
    QTemporaryDir inside(GetAppTempDir() + QStringLiteral("/iconXXXXXX"));
    QTemporaryDir outside(QDir(qEnvironmentVariable("ZORVANE_DATA_DIR")).filePath(QStringLiteral("outXXXXXX")));
    ASSERT_TRUE(inside.isValid() && outside.isValid());
    const QString good = inside.filePath(QStringLiteral("i.png")), bad = outside.filePath(QStringLiteral("i.png"));
    ASSERT_TRUE(img.save(good) && img.save(bad));
    ASSERT_FALSE(TZorvDocument::IsAllowedImageSource(bad));

    TIconAssetData d;
    d.SetID(QStringLiteral("id"));
    d.SetURL(bad);
    EXPECT_TRUE(d.Bitmap().isNull());
    EXPECT_EQ(d.URL(), bad);
    d.SetURL(good);
    EXPECT_EQ(d.Bitmap().size(), QSize(4, 4));
    d.Clear();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_TRUE(d.Bitmap().isNull());
}
