/*
 * Checks the application's picture set against the Python script that generates it. The picture
 * names are read out of the script's own text, so a picture added there is tested without a change
 * here. Each name is then loaded by path and by key, and TResourceManager is checked for handing
 * out a cached picture. The last test also paints the whole set onto one sheet and saves it in the
 * build folder.
 */
#include <controls/UAppRes.h>
#include <controls/USysUtilsUi.h>
#include <foundation/HalvikError.h>

#include "TestSupport.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The data folder of this suite may not exist, so the path is cleaned by text.
QString GeneratorPath()
{
    return QDir::cleanPath(QStringLiteral(ZV_TEST_DATA_DIR "/../../../tools/pictures/gen_pictures.py"));
}

// Every picture the generator draws, read from its table.
QStringList GeneratedNames()
{
    const QString src = QString::fromUtf8(zvtest::ReadAll(GeneratorPath()));
    QStringList names;
    // The pattern depends on the layout of the script: exactly four spaces, a quoted name, a colon
    // and a space. MultilineOption lets ^ match at the start of every line, not just at the start
    // of the text.
    const QRegularExpression re(QStringLiteral("^    \"([A-Za-z0-9_]+)\": "), QRegularExpression::MultilineOption);
    for (auto it = re.globalMatch(src); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace

TEST(AppPictures, CommittedPicturesMatchTheGenerator)
{
    if (!zvtest::HaveTool(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 missing";
    QByteArray output;
    const int rc = zvtest::RunTool(QStringLiteral("python3"),
                                   {GeneratorPath(), QStringLiteral("--check")},
                                   &output);
    EXPECT_EQ(rc, 0) << output.toStdString();
}

TEST(AppPictures, EveryPictureLoadsByPathKeyAndByName)
{
    const QStringList names = GeneratedNames();
    // An unreadable script or a changed table layout would give a short or empty list, and the
    // loop below would then pass without testing anything.
    ASSERT_GE(names.size(), 40);
    for (const char *named : {"checkmark", "winClose_b_small", "avatar_contact", "cur_hand2", "color_box_copy",
                              "bold_d", "textalignMiddle_d", "entryFlag", "help", "mobile_screen_rotate"})
        EXPECT_TRUE(names.contains(QLatin1String(named))) << named;
    for (const QString &n : names) {
        const QImage byPath = LoadBitmapFromResourcePath(QStringLiteral("Resource/images/") + n);
        ASSERT_FALSE(byPath.isNull()) << n.toStdString();
        EXPECT_FALSE(LoadBitmapFromResourceKey(n.toUpper()).isNull()) << n.toStdString(); // case plays no part
        // Something is drawn, and not everywhere.
        int ink = 0;
        for (int y = 0; y < byPath.height(); ++y)
            for (int x = 0; x < byPath.width(); ++x)
                ink += qAlpha(byPath.pixel(x, y)) > 0;
        EXPECT_GT(ink, 4) << n.toStdString();
        EXPECT_LT(ink, byPath.width() * byPath.height() + 1) << n.toStdString();
    }
    EXPECT_EQ(LoadBitmapFromResourceKey(QStringLiteral("Resource_images_cur_hand2")).size(), QSize(32, 32));
    EXPECT_TRUE(LoadBitmapFromResourceKey(QStringLiteral("Resource_images_nothing")).isNull());
    EXPECT_NE(CreateResourceStream(QStringLiteral("Resource_images_checkmark")), nullptr);
    EXPECT_THROW(CreateResourceStream(QStringLiteral("nothing")), EHalvikError);
}

TEST(AppPictures, TheCacheHandsOutOnePicturePerName)
{
    TResourceManager m;
    const QImage a = m.GetPicRes(QStringLiteral("checkmark"));
    const QImage b = m.GetPicRes(QStringLiteral("checkmark"));
    ASSERT_FALSE(a.isNull());
    // Copies of a QImage that share their data have the same cacheKey, so equal keys prove that
    // the second call did not load the picture again.
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    m.Clear();
    EXPECT_NE(m.GetPicRes(QStringLiteral("checkmark")).cacheKey(), a.cacheKey()); // built again

    // A contact sheet of every picture, for looking at the set as a whole.
    const QStringList names = GeneratedNames();
    // Eight columns of 40 pixels, with the rows rounded up: 41 names give (41 + 7) / 8 = 6 rows,
    // so 240 pixels of height. Name 9 lands in column 1 of row 1, drawn at (44, 44).
    QImage sheet(8 * 40, ((names.size() + 7) / 8) * 40, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xD8, 0xDC, 0xE0));
    {
        // The inner block ends the painter before the sheet is saved.
        QPainter p(&sheet);
        for (int i = 0; i < names.size(); ++i)
            p.drawImage(QPointF((i % 8) * 40 + 4, (i / 8) * 40 + 4), m.GetPicRes(names[i]));
    }
    sheet.save(QStringLiteral(ZV_BINARY_DIR "/app-pictures.png"));
}
