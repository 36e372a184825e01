// The image import dialog driven through its own widgets against our local service:
// web addresses (names, content types, caps), local previews, compressing and the
// photo search with its grid.
#include "ImportImageTestSupport.h"

#include "ScriptedAlerts.h"
#include "ZvLocalService.h"

#include <assets/UImportPicture.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

namespace {

using namespace zvtest;

// The import options belong to the whole application, so each test saves them in SetUp and puts
// them back in TearDown. Files go to a temporary folder of the test's own, which is deleted with
// the fixture.
class ImportImageDialog : public LocalServiceSuite
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Service && Service->IsRunning());
        SetTempBaseDir(Temp.path());
        TWorkerData *o = GetAppOption()->Worker();
        FOld = {o->ImportImageMethod, o->IsImportImageComIsOriginSize, o->IsImportImageComIsCompress};
    }
    void TearDown() override
    {
        // Requests are settled first, while the temporary folder and the options are still those
        // of the test that started them.
        SettleRequests();
        SetTempBaseDir(QString());
        TWorkerData *o = GetAppOption()->Worker();
        o->ImportImageMethod = std::get<0>(FOld);
        o->IsImportImageComIsOriginSize = std::get<1>(FOld);
        o->IsImportImageComIsCompress = std::get<2>(FOld);
    }
    // Builds the address of a generated picture. Without AType the query names no content type and
    // leaves it to the service. The query is fully encoded because a type may contain a space, as
    // in "image/jpeg; charset=binary".
    static QString Picture(int AWidth, int AHeight, const QString &AType = QString(), const QString &AFormat = QStringLiteral("png"))
    {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("width"), QString::number(AWidth));
        q.addQueryItem(QStringLiteral("height"), QString::number(AHeight));
        q.addQueryItem(QStringLiteral("format"), AFormat);
        if (!AType.isEmpty())
            q.addQueryItem(QStringLiteral("type"), AType);
        return Service->Api(QStringLiteral("/test/picture?") + q.toString(QUrl::FullyEncoded));
    }
    // AText goes into the address unescaped and before the later arg calls, so keep it to plain
    // letters: a percent sign or an ampersand would change the query.
    static void Seed(const QString &AText, int ACount, int AWidth = 64, int AHeight = 48)
    {
        FetchJson(Service->Api(QStringLiteral("/test/seed/photos?text=%1&count=%2&width=%3&height=%4")
                                   .arg(AText).arg(ACount).arg(AWidth).arg(AHeight)));
    }
    /** A dialog shown (not modal) on the given source. */
    std::unique_ptr<TFrm_ImportImage> Open(int ASource, bool AMobile = false)
    {
        auto dialog = std::make_unique<TFrm_ImportImage>(nullptr);
        dialog->SetIsMoilbeProject(AMobile);
        dialog->show();
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), zvtest::WaitCeilingMs));
        ChooseSource(*dialog, ASource);
        return dialog;
    }
    /** Runs the modal import, with ADrive working the dialog once it shows. */
    bool RunModal(const std::function<void(TFrm_ImportImage &)> &ADrive, TImportImageResult &AResult,
                  bool AMobile = false, QSizeF ASize = QSizeF(200, 200))
    {
        // Queued before the modal call, which blocks; the timer fires in the dialog's own event
        // loop. ADrive has to end the dialog by OK, a double click or Escape, or the call below
        // does not return. Capturing by reference works because this frame lives until then.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<TFrm_ImportImage *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            ADrive(*d);
        });
        return TFrm_ImportImage::ShowImportImageDialog(AMobile, ASize, AMobile, nullptr, AResult);
    }
    QTemporaryDir Temp;

private:
    // Method, original size, compress: TearDown reads the values by position, so the order must
    // match SetUp.
    std::tuple<int, bool, bool> FOld;
};

TEST_F(ImportImageDialog, AWebAddressIsSavedUnderItsOwnNameEveryTime)
{
    const QString url = Picture(30, 20);
    // The expected name is worked out here by hand instead of calling WebPictureFileName, so a
    // change of the naming rule shows up.
    QString expected = url;
    for (QChar c : QStringLiteral("/:\\?<>|*\""))
        expected.replace(c, QLatin1Char('_'));
    expected += QStringLiteral(".png");
    for (int run = 0; run < 2; ++run) {
        TImportImageResult result;
        const bool ok = RunModal([&](TFrm_ImportImage &d) {
            ChooseSource(d, TFrm_ImportImage::SrcWeb);
            TypeAnd(d, "Edt_Web", url, "Btn_Web_Download");
            // OK is clicked only after the download has ended, since the picture is not there
            // before.
            ASSERT_TRUE(WebEnded(d));
            QTest::mouseClick(d.ButtonOK(), Qt::LeftButton);
        }, result);
        ASSERT_TRUE(ok) << run;
        EXPECT_EQ(result.FilePath, QDir(GetAppTempDir()).filePath(expected)) << run;
        EXPECT_TRUE(QFileInfo::exists(result.FilePath));
        EXPECT_EQ(result.Bitmap.size(), QSize(30, 20));
        EXPECT_EQ(QImage(result.FilePath).size(), QSize(30, 20));
    }
    // Both runs share one folder, so a single file shows that the second import used the same name
    // again and added no numbered copy.
    EXPECT_EQ(QDir(GetAppTempDir()).entryList(QDir::Files).size(), 1);
}

TEST_F(ImportImageDialog, ALongAddressIsNamedByItsDigest)
{
    // The padding makes the address longer than 300 characters. Its name is then the MD5 of the
    // UTF-8 address, 32 hex digits, plus ".png".
    const QString url = Picture(8, 8) + QStringLiteral("&pad=") + QString(300, QLatin1Char('x'));
    EXPECT_EQ(WebPictureFileName(url),
              QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex()) + ".png");
    // A short address keeps its text: the colon, both slashes, the next slash and the question
    // mark each become one underscore.
    EXPECT_EQ(WebPictureFileName(QStringLiteral("http://a/b?c")), QStringLiteral("http___a_b_c.png"));
}

TEST_F(ImportImageDialog, WhatTheWebImportTakesAndRefuses)
{
    // ByEnter picks the way the download starts, and the two ways differ. The button refuses a
    // content type with a parameter and calls text a failed download; Enter loads the first and
    // reports the second as unreadable. Rows that load never use Says.
    struct Case {
        const char *Name;
        QString URL;
        bool ByEnter;
        bool Loads;
        // What the refusal says: the download's failure, or why what came is no picture to use.
        TZorvMessageID Says = msgImportDesignDownloadImageError;
    };
    // 62914560 bytes are 60 x 1024 x 1024. The 60,000 x 60,000 picture would need 3.6 billion
    // pixels and is refused as too large, not as a failed download.
    const Case cases[] = {
        {"png by the button", Picture(40, 30), false, true},
        {"jpeg with a parameter by the button", Picture(40, 30, "image/jpeg; charset=binary", "jpg"), false, false},
        {"jpeg with a parameter by Enter", Picture(40, 30, "image/jpeg; charset=binary", "jpg"), true, true},
        {"ftp", QStringLiteral("ftp://127.0.0.1/x.png"), true, false},
        {"60 MB by Enter", Service->Api(QStringLiteral("/test/download?size=62914560")), true, false},
        {"a PNG declaring 60,000 x 60,000", Picture(60000, 60000), false, false, msgPictureTooLarge},
        {"text by Enter", Service->Api(QStringLiteral("/test/text?body=hello")), true, false, msgPictureUnreadable},
        {"text by the button", Service->Api(QStringLiteral("/test/text?body=hello")), false, false},
    };
    // One dialog serves all rows on purpose: a refusal that follows a loaded picture must also
    // clear the address and bitmap of that picture.
    auto dialog = Open(TFrm_ImportImage::SrcWeb);
    auto *info = Child<QLabel>(dialog.get(), "Lab_Web_info");
    for (const Case &c : cases) {
        TypeAnd(*dialog, "Edt_Web", c.URL, c.ByEnter ? nullptr : "Btn_Web_Download");
        // Checked before waiting for the result, so an Enter that also pressed the dialog's OK
        // button would be noticed here.
        EXPECT_TRUE(dialog->isVisible()) << c.Name << ": Enter never ends the dialog";
        EXPECT_EQ(WebEnded(*dialog), c.Loads) << c.Name;
        if (!c.Loads) {
            EXPECT_FALSE(info->isHidden()) << c.Name;
            EXPECT_EQ(info->text(), FormatMsg(c.Says, {c.URL})) << c.Name;
            EXPECT_TRUE(dialog->GetImageURL().isEmpty()) << c.Name;
            EXPECT_TRUE(dialog->GetImageBitmap().isNull()) << c.Name;
        } else {
            EXPECT_EQ(dialog->GetImageURL(), c.URL) << c.Name;
        }
    }
}

TEST_F(ImportImageDialog, ALocalPictureIsCentredWhenSmallAndFittedWhenLarge)
{
    auto dialog = Open(TFrm_ImportImage::SrcLocal);
    QWidget *area = Child<QWidget>(dialog.get(), "Rect_Local");
    QWidget *preview = Child<QWidget>(dialog.get(), "Img_Local");
    // Larger than the area in both directions, whatever size the area has on this platform.
    const QSize big = area->size() + QSize(100, 100);
    for (QSize size : {QSize(50, 40), big}) {
        const QString file = Temp.filePath(QStringLiteral("p%1.png").arg(size.width()));
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(file));
        // Takes the place of the file chooser, so the click on the folder button gets this path at
        // once.
        dialog->OnBrowseFile = [file](QWidget *) { return file; };
        QTest::mouseClick(Child<QPushButton>(dialog.get(), "Btn_Local_Folder"), Qt::LeftButton);
        // A large picture gets the whole area less 10 on each side. A small one keeps its size in
        // the middle: in an area of 400 x 300, 50 x 40 would sit at (175, 130).
        if (size == big)
            EXPECT_EQ(preview->geometry(), area->rect().adjusted(10, 10, -10, -10));
        else
            EXPECT_EQ(preview->geometry(), QRect(QPoint((area->width() - 50) / 2, (area->height() - 40) / 2), size));
        EXPECT_EQ(dialog->GetImageURL(), file);
        EXPECT_TRUE(Child<QPushButton>(dialog.get(), "Btn_OpenFile")->isHidden());
    }
}

TEST_F(ImportImageDialog, ALocalFileThatGivesNoPictureSaysWhyNotThatADownloadFailed)
{
    // A file on the disk was never downloaded: the box names it and says what is wrong with it.
    // A good picture's file, cut in half below.
    const QByteArray png = FetchRaw(Picture(40, 30));
    struct Case {
        const char *Name;
        QByteArray Bytes;
        TZorvMessageID Says;
    };
    const Case cases[] = {
        {"broken.png", png.left(png.size() / 2), msgPictureDamaged},
        {"notes.png", QByteArray("these are notes, no picture"), msgPictureUnreadable},
        {"huge.png", FetchRaw(Picture(20000, 20000)), msgPictureTooLarge},
    };
    TScriptedAlerts alerts;
    auto dialog = Open(TFrm_ImportImage::SrcLocal);
    for (const Case &c : cases) {
        const QString file = Temp.filePath(QString::fromLatin1(c.Name));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.Bytes);
        // Closing writes out the buffered bytes before the dialog reads the file.
        f.close();
        alerts.Texts.clear();
        dialog->OnBrowseFile = [file](QWidget *) { return file; };
        QTest::mouseClick(Child<QPushButton>(dialog.get(), "Btn_Local_Folder"), Qt::LeftButton);
        // Comparing the whole list also checks that there was exactly one message, with the bare
        // file name and not the path.
        EXPECT_EQ(alerts.Texts, QStringList{FormatMsg(c.Says, {QString::fromLatin1(c.Name)})}) << c.Name;
        EXPECT_TRUE(dialog->GetImageURL().isEmpty()) << c.Name;
        EXPECT_FALSE(Child<QPushButton>(dialog.get(), "Btn_OpenFile")->isHidden()) << c.Name;
    }
}

TEST_F(ImportImageDialog, CompressingShrinksOnlyLargerPictures)
{
    struct Case {
        QSize Picture;
        QSize Returned;
    };
    // With a target of 150 x 150, a picture of 300 x 200 is halved to 150 x 100, keeping its
    // proportions. 80 x 50 already fits and is not enlarged.
    for (const Case &c : {Case{QSize(300, 200), QSize(150, 100)}, Case{QSize(80, 50), QSize(80, 50)}}) {
        const QString file = Temp.filePath(QStringLiteral("c%1.png").arg(c.Picture.width()));
        QImage image(c.Picture, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(file));
        TImportImageResult result;
        const bool ok = RunModal([&](TFrm_ImportImage &d) {
            d.OnBrowseFile = [file](QWidget *) { return file; };
            ChooseSource(d, TFrm_ImportImage::SrcLocal);
            auto *compress = Child<QCheckBox>(&d, "Chk_IsCompress");
            EXPECT_TRUE(compress->isVisible());
            // The starting state can come from the saved options, so click only when the box is
            // unchecked; a blind click could turn compressing off.
            if (!compress->isChecked())
                QTest::mouseClick(compress, Qt::LeftButton);
            QTest::mouseClick(Child<QPushButton>(&d, "Btn_Local_Folder"), Qt::LeftButton);
            QTest::mouseClick(d.ButtonOK(), Qt::LeftButton);
        }, result, true, QSizeF(150, 150));
        ASSERT_TRUE(ok);
        EXPECT_EQ(result.Bitmap.size(), c.Returned) << c.Picture.width();
        // The file is the chosen one, not the shrunk picture.
        EXPECT_EQ(QImage(result.FilePath).size(), c.Picture);
        EXPECT_TRUE(result.FilePath.startsWith(GetAppTempDir()));
    }
}

TEST_F(ImportImageDialog, UncheckingCompressAndAnsweringNoKeepsItChecked)
{
    TScriptedAlerts alerts;
    auto dialog = Open(TFrm_ImportImage::SrcLocal, true);
    auto *compress = Child<QCheckBox>(dialog.get(), "Chk_IsCompress");
    if (!compress->isChecked())
        QTest::mouseClick(compress, Qt::LeftButton);
    ASSERT_TRUE(compress->isChecked());
    // Used in order: the first click to uncheck is answered no and changes neither the box nor the
    // option, the second is answered yes and goes through.
    alerts.Answers = {arNo, arYes};
    QTest::mouseClick(compress, Qt::LeftButton);
    EXPECT_TRUE(compress->isChecked());
    EXPECT_TRUE(GetAppOption()->Worker()->IsImportImageComIsCompress);
    // Counted before the second click, so only the first question is in the list.
    ASSERT_EQ(alerts.Texts.size(), 1);
    EXPECT_EQ(alerts.Titles.value(0), MessageTable[msgWaring]);
    QTest::mouseClick(compress, Qt::LeftButton);
    EXPECT_FALSE(compress->isChecked());
    EXPECT_EQ(Child<QCheckBox>(dialog.get(), "Chk_IsOriginSize")->text(), MessageTable[msgImportDesignOriginSize]);
}

TEST_F(ImportImageDialog, WithoutAKeyThereIsNoPhotoSource)
{
    for (const QString &key : {QString(), QStringLiteral("k")}) {
        // The settings must be in place before the dialog is built, because the source list is
        // checked right after construction, without showing the dialog.
        TPhotoSettings settings(*Service, key);
        TFrm_ImportImage dialog(nullptr);
        EXPECT_EQ(Child<QListWidget>(&dialog, "ListBox1")->item(TFrm_ImportImage::SrcPhoto)->isHidden(), key.isEmpty());
    }
}

TEST_F(ImportImageDialog, AnAnswerWithoutPhotosShowsTheErrorLabel)
{
    TPhotoSettings settings(*Service, QStringLiteral("test-key"));
    // The body decodes to jsonFlickrApi({}): the usual wrapper is there, but the object in it has
    // no photos. The search has to end with the error label and an empty grid, not keep loading.
    FetchJson(Service->Api(QStringLiteral("/test/seed/photoreply?text=empty&body=jsonFlickrApi(%7B%7D)")));
    auto dialog = Open(TFrm_ImportImage::SrcPhoto);
    TypeAnd(*dialog, "Edt_Photo", QStringLiteral("empty"));
    ASSERT_TRUE(WaitFor([&] { return !dialog->IsPhotoLoading(); }));
    EXPECT_FALSE(Child<QLabel>(dialog.get(), "Lab_Photo_Info")->isHidden());
    EXPECT_TRUE(dialog->PhotoGrid()->Items().isEmpty());
    EXPECT_TRUE(Child<QPushButton>(dialog.get(), "Btn_Photo_NextPage")->isEnabled());
}

TEST_F(ImportImageDialog, FourPhotosFillFourCellsAndPagesFollow)
{
    TPhotoSettings settings(*Service, QStringLiteral("test-key"));
    // Ten photos at six a page leave four for the second page. Its grid still has six cells, and
    // the last two stay without address or picture.
    Seed(QStringLiteral("cat"), 10, 80, 60);
    auto dialog = Open(TFrm_ImportImage::SrcPhoto);
    TypeAnd(*dialog, "Edt_Photo", QStringLiteral("cat"));
    ASSERT_TRUE(WaitFor([&] { return !dialog->IsPhotoLoading(); }));
    const auto &items = dialog->PhotoGrid()->Items();
    ASSERT_EQ(items.size(), 6);
    // The end of the search only means that the list has arrived; each cell then loads its own
    // picture, so that needs a separate wait.
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(items.begin(), items.end(), [](auto *i) { return i->Status() == LsSuccess; });
    }, 20000));
    auto *next = Child<QPushButton>(dialog.get(), "Btn_Photo_NextPage");
    auto *previous = Child<QPushButton>(dialog.get(), "Btn_Photo_PrePage");
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());
    // Kept as a copy, because the cells show other photos after the page changes.
    const QString firstPageFirst = items.at(0)->URL();
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !dialog->IsPhotoLoading(); }));
    EXPECT_EQ(dialog->PageIndex(), 1);
    EXPECT_TRUE(previous->isEnabled());
    const auto &page = dialog->PhotoGrid()->Items();
    ASSERT_EQ(page.size(), 6);
    // Cell 3 holds the last photo of this page; cells 4 and 5 never load, so waiting for all six
    // to succeed would time out.
    ASSERT_TRUE(WaitFor([&] { return page.at(3)->Status() == LsSuccess; }, 20000));
    EXPECT_NE(page.at(0)->URL(), firstPageFirst);
    EXPECT_EQ(page.at(4)->Status(), LsNone);
    EXPECT_EQ(page.at(5)->Status(), LsNone);
    EXPECT_TRUE(page.at(4)->URL().isEmpty());
    for (auto *item : page.mid(0, 4))
        EXPECT_TRUE(item->URL().startsWith(Service->Root() + QStringLiteral("/photo/static/")));
}

TEST_F(ImportImageDialog, OkAndADoubleClickReturnTheSelectedPhoto)
{
    TPhotoSettings settings(*Service, QStringLiteral("test-key"));
    Seed(QStringLiteral("dog"), 6, 90, 50);
    for (bool doubleClick : {false, true}) {
        TImportImageResult result;
        QString chosen;
        const bool ok = RunModal([&](TFrm_ImportImage &d) {
            ChooseSource(d, TFrm_ImportImage::SrcPhoto);
            TypeAnd(d, "Edt_Photo", QStringLiteral("dog"), "VaskSpeedButton_Photo_Search");
            ASSERT_TRUE(WaitFor([&] { return !d.IsPhotoLoading() && d.PhotoGrid()->Items().size() == 6; }));
            auto *cell = d.PhotoGrid()->Items().at(2);
            // The choice returns the cell's picture, so it must have loaded before the cell is
            // clicked.
            ASSERT_TRUE(WaitFor([&] { return cell->Status() == LsSuccess; }, 20000));
            // Copied out because the dialog and its cells are gone when the result is checked.
            chosen = cell->URL();
            if (doubleClick) {
                // The double click both selects the photo and accepts the dialog, so OK is not
                // clicked on this path.
                QTest::mouseDClick(cell, Qt::LeftButton);
            } else {
                QTest::mouseClick(cell, Qt::LeftButton);
                EXPECT_TRUE(cell->Selected());
                EXPECT_FALSE(d.PhotoGrid()->Items().at(0)->Selected());
                QTest::mouseClick(d.ButtonOK(), Qt::LeftButton);
            }
        }, result);
        ASSERT_TRUE(ok) << doubleClick;
        EXPECT_EQ(result.Bitmap.size(), QSize(90, 50));
        EXPECT_EQ(result.FilePath, QDir(GetAppTempDir()).filePath(WebPictureFileName(chosen)));
        EXPECT_TRUE(QFileInfo::exists(result.FilePath));
    }
}

TEST_F(ImportImageDialog, CancelGivesNothing)
{
    TImportImageResult result;
    // Filled beforehand to show that cancelling clears the caller's result instead of leaving it
    // untouched.
    result.FilePath = QStringLiteral("left over");
    EXPECT_FALSE(RunModal([](TFrm_ImportImage &d) { QTest::keyClick(&d, Qt::Key_Escape); }, result));
    EXPECT_TRUE(result.FilePath.isEmpty());
    EXPECT_TRUE(result.Bitmap.isNull());
}

TEST(ImageGridItem, APictureIsFittedIntoTheInnerBox)
{
    struct Case {
        QSize Picture;
        QRect Inner, Drawn;
    };
    // The smaller of the two ratios sets the scale, and the rest is split evenly. 400 x 100 in 200
    // x 200 is halved to 200 x 50, at y (200 - 50) / 2 = 75. The second box starts at 7, so x is 7
    // + 75 = 82. In the third, 50 x 50 is enlarged to 100 x 100: unlike compressing, fitting also
    // scales up.
    const Case cases[] = {
        {QSize(400, 100), QRect(0, 0, 200, 200), QRect(0, 75, 200, 50)},
        {QSize(100, 400), QRect(7, 7, 200, 200), QRect(82, 7, 50, 200)},
        {QSize(50, 50), QRect(0, 0, 200, 100), QRect(50, 0, 100, 100)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TZorvImageGridItem::FittedRect(c.Picture, c.Inner), c.Drawn) << c.Picture.width();
}

} // namespace
