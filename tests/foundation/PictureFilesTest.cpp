// The one reader of pictures from outside: which files are taken, and the reason given
// for each file that is not, in the interface's language.
#include "PictureFiles.h"
#include "ScopedMessageTexts.h"
#include "TestSupport.h"

#include <foundation/UMessageTable.h>
#include <foundation/ZvPictureFiles.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Written(const QTemporaryDir &ADir, const QString &AName, const QByteArray &AData)
{
    const QString path = ADir.filePath(AName);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
    return path;
}

TPictureDecode Expected(const zvtest::TPictureFileCase &ACase)
{
    if (ACase.Taken)
        return TPictureDecode::Decoded;
    const QByteArray reason(ACase.Reason);
    return reason == "damaged" ? TPictureDecode::Damaged
           : reason == "toolarge" ? TPictureDecode::TooLarge
                                  : TPictureDecode::NotAPicture;
}

} // namespace

TEST(PictureFiles, EveryKindTakenIsReadAndEveryOtherFileIsRefusedForItsReason)
{
    QTemporaryDir dir;
    const TScopedMessageTexts texts({{msgPictureUnreadable, QStringLiteral("not a picture: %s")},
                                     {msgPictureDamaged, QStringLiteral("damaged: %s")},
                                     {msgPictureTooLarge, QStringLiteral("too large: %s")}});
    for (const zvtest::TPictureFileCase &c : zvtest::PictureFileCases(QColor(40, 140, 200))) {
        SCOPED_TRACE(std::string(c.Name) + " " + c.FileName.toStdString());
        const QString path = Written(dir, c.FileName, c.Data);
        const TPictureDecode expected = Expected(c);
        EXPECT_EQ(CheckPicture(c.Data), expected);
        QImage image;
        EXPECT_EQ(DecodePicture(c.Data, image), expected);
        const QString said = ReadPictureFile(path, image);
        EXPECT_EQ(CheckPictureFile(path), said) << "the check without a decode says what the read says";
        if (c.Taken) {
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
            ASSERT_EQ(image.size(), QSize(60, 40));
            // The colour of the top left pixel survives every kind (JPEG within its loss).
            const QColor top = image.pixelColor(2, 2);
            EXPECT_NEAR(top.red(), 40, 6);
            EXPECT_NEAR(top.green(), 140, 6);
            EXPECT_NEAR(top.blue(), 200, 6);
        } else {
            EXPECT_TRUE(image.isNull());
            const QString reason = expected == TPictureDecode::Damaged    ? QStringLiteral("damaged: ")
                                   : expected == TPictureDecode::TooLarge ? QStringLiteral("too large: ")
                                                                          : QStringLiteral("not a picture: ");
            EXPECT_EQ(said, reason + c.FileName);
        }
    }
}

TEST(PictureFiles, APictureCutAnywhereBeforeItsEndIsDamaged)
{
    // Decoders fill in what is missing of a JPEG or a BMP and call it a picture: wherever a
    // file is cut, the reader says it is damaged. What may follow a whole picture (a GIF's
    // closing byte, the line after an SVG's last element) may be missing.
    for (const char *kind : {"png", "jpg", "bmp", "gif", "svg"}) {
        const QByteArray whole = zvtest::PictureOf(kind, QSize(60, 40), QColor(200, 90, 30));
        qsizetype end = whole.size();
        if (QByteArray(kind) == "gif")
            end -= 1;
        if (QByteArray(kind) == "svg")
            end = whole.indexOf("</svg>") + 6;
        ASSERT_GT(end, 16) << kind;
        QImage image;
        ASSERT_EQ(DecodePicture(whole.left(end), image), TPictureDecode::Decoded) << kind;
        for (qsizetype cut = 1; cut < end; ++cut) {
            const TPictureDecode result = DecodePicture(whole.left(cut), image);
            ASSERT_NE(result, TPictureDecode::Decoded) << kind << " cut at " << cut << " of " << whole.size();
            ASSERT_TRUE(image.isNull());
        }
    }
}

TEST(PictureFiles, KindsTheProgramDoesNotTakeAreNoPicturesAndOnlyTakenKindsAreOffered)
{
    // The image reader knows more kinds than the program takes.
    const QByteArray others[] = {
        QByteArray("/* XPM */\nstatic char * x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n"),
        QByteArray("P1\n2 2\n0 1\n1 0\n"),
        QByteArray("<html><body>no picture</body></html>"),
        QByteArray(),
    };
    for (const QByteArray &data : others) {
        QImage image;
        EXPECT_EQ(DecodePicture(data, image), TPictureDecode::NotAPicture) << data.constData();
    }
    EXPECT_EQ(PictureFileFilter(QStringLiteral("Pictures")),
              QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.svg)"));
}

TEST(PictureFiles, AFileTheSystemCannotReadIsSaidAsSuch)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("album.png"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const TScopedMessageTexts texts({{msgFileIsFolder, QStringLiteral("folder: %s")}});
    QImage image;
    EXPECT_EQ(ReadPictureFile(folder, image), QStringLiteral("folder: ") + QDir::toNativeSeparators(folder));
    EXPECT_EQ(CheckPictureFile(folder), QStringLiteral("folder: ") + QDir::toNativeSeparators(folder));
}
