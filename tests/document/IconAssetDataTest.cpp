/*
 * Checks how icon data loads its picture, turns itself into undo text and back, and how size
 * attributes are taken off an SVG. Picture data joins an ID and a path with "#", while glyph data
 * joins a font name, a character code and a path. The folder test places its disallowed picture
 * under the directory named by ZORVANE_DATA_DIR.
 */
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
    // The root loses width, height and viewBox but keeps fill, and the inner rect keeps its own 10
    // by 10. Input that does not parse gives an empty array, not the original bytes, so a caller
    // has to check for that.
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
    // 59658 is E90A in hexadecimal. The smaller code 0x41 is padded with zeros to 0041.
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
    // QTemporaryDir creates only the last folder of its path, so the parent has to exist first.
    QDir().mkpath(GetAppTempDir());
    QTemporaryDir inside(GetAppTempDir() + QStringLiteral("/iconXXXXXX"));
    QTemporaryDir outside(QDir(qEnvironmentVariable("ZORVANE_DATA_DIR")).filePath(QStringLiteral("outXXXXXX")));
    ASSERT_TRUE(inside.isValid() && outside.isValid());
    const QString good = inside.filePath(QStringLiteral("i.png")), bad = outside.filePath(QStringLiteral("i.png"));
    ASSERT_TRUE(img.save(good) && img.save(bad));
    // Both pictures are valid files, so only their folder differs. If the outer folder happened to
    // be allowed, the checks below would prove nothing, hence the stop here.
    ASSERT_FALSE(TZorvDocument::IsAllowedImageSource(bad));

    TIconAssetData d;
    d.SetID(QStringLiteral("id"));
    d.SetURL(bad);
    EXPECT_TRUE(d.Bitmap().isNull());
    EXPECT_EQ(d.URL(), bad);
    // An earlier refusal must not stick: the new path is read afresh.
    d.SetURL(good);
    EXPECT_EQ(d.Bitmap().size(), QSize(4, 4));
    d.Clear();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_TRUE(d.Bitmap().isNull());
}

// What undo keeps of an icon value and reads back: only the first "#" separates.
TEST(IconAssetData, PictureValueTextSplitsAtTheFirstHash)
{
    struct TCase { const char *Text, *ID, *URL; bool Empty; };
    // Text without "#" is taken as a path, not as an ID. Emptiness goes by the ID, so a path alone
    // still counts as empty.
    const TCase cases[] = {
        {"A.png#/data/x.png", "A.png", "/data/x.png", false},
        {"/data/x.png", "", "/data/x.png", true},
        {"A.png#/data/a#b.png", "A.png", "/data/a#b.png", false},
        {"#", "", "", true},
    };
    for (const TCase &c : cases) {
        TIconAssetData d;
        // A picture set beforehand must not make the entries without an ID look filled.
        d.SetBitmap(QImage(2, 2, QImage::Format_ARGB32));
        d.ParseValue(QString::fromUtf8(c.Text));
        EXPECT_EQ(d.ID(), QString::fromUtf8(c.ID)) << c.Text;
        EXPECT_EQ(d.URL(), QString::fromUtf8(c.URL)) << c.Text;
        EXPECT_EQ(d.IsEmpty(), c.Empty) << c.Text;
        // The "#" is written even when the ID is missing, so "/data/x.png" comes back as
        // "#/data/x.png".
        EXPECT_EQ(d.ToValue().toString(), QString::fromUtf8(c.ID) + QLatin1Char('#') + QString::fromUtf8(c.URL));
    }
    TIconAssetData kept;
    kept.ParseValue(QStringLiteral("B.png#/p.png"));
    kept.ParseValue(QVariant());
    EXPECT_EQ(kept.ID(), QStringLiteral("B.png"));
}

TEST(IconAssetData, GlyphValueTextGivesNameCodeAndURL)
{
    struct TCase { const char *Text, *Name; int Code; const char *URL; };
    // Only the first two "#" separate, so a later one belongs to the path. A code that is not a
    // number becomes -1. With a single "#", as in "name#12", the second part is the path and the
    // code stays -1.
    const TCase cases[] = {
        {"zvLine#61440#", "zvLine", 61440, ""},
        {"name#x#p", "name", -1, "p"},
        {"name#12", "name", -1, "12"},
        {"hkiconfontB#59652#/t/a#b.svg", "hkiconfontB", 59652, "/t/a#b.svg"},
        {"##", "", -1, ""},
    };
    for (const TCase &c : cases) {
        TSvgAssetData d;
        d.ParseValue(QString::fromUtf8(c.Text));
        EXPECT_EQ(d.FontName(), QString::fromUtf8(c.Name)) << c.Text;
        EXPECT_EQ(d.FontCode(), c.Code) << c.Text;
        EXPECT_EQ(d.URL(), QString::fromUtf8(c.URL)) << c.Text;
    }
    TSvgAssetData d;
    d.SetFontName(QStringLiteral("hkiconfontB"));
    d.SetFontCode(59652);
    d.SetURL(QStringLiteral("/p"));
    EXPECT_EQ(d.ToValue().toString(), QStringLiteral("hkiconfontB#59652#/p"));
    EXPECT_EQ(d.AssetName(), QStringLiteral("hkiconfontB_E904.svg"));
    TSvgAssetData back;
    back.ParseValue(d.ToValue());
    EXPECT_EQ(back.ToValue(), d.ToValue());
}
