// Every way a picture file enters a project through the real window, against every kind of
// file a user hands it: the image's import dialog, the carousel's pictures, a file
// manager's copy pasted onto the page, and the launcher icon of the HTML package. Each
// file gives a picture, or one box that stays until it is closed and names the file and
// why it cannot be used; none is passed over, and none becomes the text of its address.
#include "ClipboardGuard.h"
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"
#include "../panels/ImportImageTestSupport.h"

#include "PictureFiles.h"
#include "ScopedLanguage.h"
#include "TestSupport.h"

#include <cloud/publish/FrameHtmlOptions.h>
#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UZorvPageWorker.h>
#include <export/html/FormExportHtml.h>
#include <export/html/UExportHtml.h>
#include <export/snapshots/UZorvCache.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvServices.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/ZvPictureFiles.h>
#include <foundation/ZvPictureWrites.h>
#include <kinds/FormMultiImgSelect.h>
#include <kinds/UZorvComImageCarousel.h>
#include <kinds/ZvKindsRegistration.h>
#include <shell/UProgramCommandServices.h>

#include <QClipboard>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <functional>
#include <iostream>

namespace {

using pagexml::SizedControl;

/** What one way in made of one file: a picture (its top left colour), or the boxes said. */
struct TOutcome {
    bool Picture = false;
    QColor Colour;
    QStringList Boxes;
};

class PictureEntries : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds(); // the carousel among the program's kinds, as at its start
        RegisterProgramCommands(); // the export commands, as at the program's start
        SetTempBaseDir(Temp.path());
        // The exports' page pictures go to a cache of the test's own, not the user's.
        ASSERT_TRUE(CreateZorvCacheManager(Temp.filePath(QStringLiteral("cache"))));
        FOldIcon = GetAppOption()->ExportData()->HtmlBrowserIcon;
        FOldMethod = GetAppOption()->Worker()->ImportImageMethod;
    }
    void TearDown() override
    {
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
        zvpictures::WaitForAllPictureFiles();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReleaseZorvCacheManager();
        SetTempBaseDir(QString());
        UnregisterProgramCommands();
        GetAppOption()->ExportData()->HtmlBrowserIcon = FOldIcon;
        GetAppOption()->Worker()->ImportImageMethod = FOldMethod;
        MainWindowFixture::TearDown();
    }

    TZorvRootGroup *Root() const { return Window->PageWorker()->RootGroup(); }

    /** A click on the component and its centre in the view. */
    QPoint Select(TZorvComponent *ACom)
    {
        TZorvPageWorker *w = Window->PageWorker();
        const QPoint at = w->mapFromScene(ACom->mapToScene(QPointF(ACom->Width() / 2, ACom->Height() / 2)));
        QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        EXPECT_EQ(Root()->SelItems(), QList<TZorvComponent *>{ACom});
        return at;
    }

    /** The image's "insert picture" command, the local file chosen in its dialog, OK. */
    TOutcome ImportIntoImage(const QString &AFile)
    {
        auto *image = qobject_cast<TZorvImage *>(Root()->GetComByID(QStringLiteral("I"), true));
        EXPECT_NE(image, nullptr);
        if (!image)
            return {};
        const QString before = image->URL();
        Select(image);
        Boxes.Texts.clear();
        zvtest::TModalAnswer<TFrm_ImportImage> answer([&](TFrm_ImportImage &D) {
            zvtest::ChooseSource(D, TFrm_ImportImage::SrcLocal);
            D.OnBrowseFile = [AFile](QWidget *) { return AFile; };
            QTest::mouseClick(zvtest::Child<QPushButton>(&D, "Btn_Local_Folder"), Qt::LeftButton);
            QTest::mouseClick(D.ButtonOK(), Qt::LeftButton);
        });
        Window->Action(QStringLiteral("Act_ImageComInsertPicture"))->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(answer.Shown, 1);
        TOutcome out;
        out.Boxes = Boxes.Texts;
        if (image->URL() != before && image->SourceBmp2()) {
            out.Picture = true;
            out.Colour = image->SourceBmp2()->pixelColor(2, 2);
        }
        return out;
    }

    /** A double click on the carousel, the file added by its add tile, OK. */
    TOutcome AddToCarousel(const QString &AFile)
    {
        auto *carousel = qobject_cast<TZorvImageCarousel *>(Root()->GetComByID(QStringLiteral("C"), true));
        EXPECT_NE(carousel, nullptr);
        if (!carousel)
            return {};
        const int before = int(carousel->Images().size());
        const QPoint at = Select(carousel);
        Boxes.Texts.clear();
        zvtest::TModalAnswer<TForm_MultiImgSelected> answer([&](TForm_MultiImgSelected &D) {
            D.OnBrowseFiles = [AFile](QWidget *) { return QStringList{AFile}; };
            QTest::mouseClick(D.AddTile(), Qt::LeftButton, {}, D.AddTile()->rect().center());
            QTest::mouseClick(D.ButtonOK(), Qt::LeftButton, {}, D.ButtonOK()->rect().center());
        });
        QTest::mouseDClick(Window->PageWorker()->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        EXPECT_EQ(answer.Shown, 1);
        TOutcome out;
        out.Boxes = Boxes.Texts;
        carousel = qobject_cast<TZorvImageCarousel *>(Root()->GetComByID(QStringLiteral("C"), true));
        if (carousel && carousel->Images().size() == before + 1) {
            EXPECT_TRUE(zvpictures::WaitForAllPictureFiles());
            const QImage shown(carousel->Images().last()->URL());
            out.Picture = !shown.isNull();
            // The page's copy is shrunk to the carousel's page: its corner keeps the colour.
            if (out.Picture)
                out.Colour = shown.pixelColor(1, 1);
        }
        return out;
    }

    /** The file copied as a file manager copies it, pasted by Ctrl+V on the page. */
    TOutcome Paste(const QString &AFile)
    {
        Root()->SelNone(false);
        const int before = Root()->GetComCount();
        zvtest::TClipboardGuard clip;
        auto *mime = new QMimeData;
        const QUrl url = QUrl::fromLocalFile(AFile);
        mime->setUrls({url});
        mime->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
        mime->setText(url.toString());
        QApplication::clipboard()->setMimeData(mime);
        Boxes.Texts.clear();
        TZorvPageWorker *w = Window->PageWorker();
        // The window the user works in again after the dialogs before.
        Window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        w->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(w->viewport(), Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        TOutcome out;
        out.Boxes = Boxes.Texts;
        const QList<TZorvComponent *> sel = Root()->SelItems();
        if (Root()->GetComCount() == before + 1 && sel.size() == 1) {
            auto *image = qobject_cast<TZorvImage *>(sel.first());
            EXPECT_NE(image, nullptr) << "a pasted file is a picture or nothing: "
                                      << sel.first()->TypeID().toStdString();
            if (image && image->SourceBmp2()) {
                out.Picture = true;
                out.Colour = image->SourceBmp2()->pixelColor(2, 2);
            }
            // Taken back, so that the next way in finds the page as it was.
            QTest::keyClick(w->viewport(), Qt::Key_Z, Qt::ControlModifier);
            QCoreApplication::processEvents();
            EXPECT_EQ(Root()->GetComCount(), before);
        } else {
            EXPECT_EQ(Root()->GetComCount(), before) << "nothing is placed for a file refused";
        }
        return out;
    }

    /** The HTML package's dialog, the file chosen as its launcher icon, then cancelled. */
    TOutcome ChooseLauncherIcon(const QString &AFile)
    {
        GetAppOption()->ExportData()->HtmlBrowserIcon.clear();
        Root()->SelNone(false);
        Boxes.Texts.clear();
        TOutcome out;
        zvtest::TModalAnswer<TFrm_ExportHtml> answer([&](TFrm_ExportHtml &D) {
            D.Frame_HtmlOptions->AskIconFile = [AFile](QWidget *, const QString &AFilter) {
                EXPECT_TRUE(AFilter.endsWith(QStringLiteral("(*.png *.jpg *.jpeg *.bmp *.gif *.svg)")))
                    << AFilter.toStdString();
                return AFile;
            };
            QTest::mouseClick(D.Frame_HtmlOptions->FIconControl, Qt::LeftButton);
            out.Boxes = Boxes.Texts;
            const QString icon = D.Frame_HtmlOptions->GetHtmlOptions().BrowserIcon;
            const QImage picture = icon.isEmpty() ? QImage() : QImage(icon);
            // The frame's square of the 60 x 40 picture, never enlarged: its top part is the colour.
            if (!icon.isEmpty() && !picture.isNull()) {
                out.Picture = picture.size() == QSize(60, 60);
                out.Colour = picture.pixelColor(30, 14);
            }
            D.reject();
        });
        Window->Action(QStringLiteral("Act_ExportHtml"))->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(answer.Shown, 1);
        return out;
    }

    QTemporaryDir Temp;

private:
    QString FOldIcon;
    int FOldMethod = 0;
};

/** The box a refused file gets: its reason, naming it. */
QString Refusal(const zvtest::TPictureFileCase &ACase)
{
    const QByteArray reason(ACase.Reason);
    const TPictureDecode result = reason == "damaged"    ? TPictureDecode::Damaged
                                  : reason == "toolarge" ? TPictureDecode::TooLarge
                                                         : TPictureDecode::NotAPicture;
    return PictureDecodeFailure(result, ACase.FileName);
}

} // namespace

TEST_F(PictureEntries, EveryKindOfFileGivesAPictureOrABoxNamingItAndItsReasonAtEveryWayIn)
{
    TScopedLanguage chinese(QStringLiteral("Chinese"));
    ASSERT_TRUE(chinese.Loaded);
    const QString project = MakeProject(QStringLiteral("pictures.zv"), {QStringLiteral("P")}, [](TZorvDocument *D) {
        pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(),
                                SizedControl(QStringLiteral("I"), QStringLiteral("Image"), 0, 20, 20, 150, 150) +
                                    SizedControl(QStringLiteral("C"), QStringLiteral("ImageCarousel"), 1, 300, 40, 400, 200));
        D->GetFirstPage()->SetIsModified(true);
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(project, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    QCoreApplication::processEvents();
    TImportImageDialogService dialogService;

    const QColor colour(40, 140, 200);
    const struct {
        const char *Name;
        std::function<TOutcome(const QString &)> Enter;
    } ways[] = {
        {"image import", [&](const QString &F) { return ImportIntoImage(F); }},
        {"carousel pictures", [&](const QString &F) { return AddToCarousel(F); }},
        {"paste of a copied file", [&](const QString &F) { return Paste(F); }},
        {"launcher icon", [&](const QString &F) { return ChooseLauncherIcon(F); }},
    };
    QStringList table;
    for (const zvtest::TPictureFileCase &c : zvtest::PictureFileCases(colour)) {
        const QString folder = Dir.filePath(QStringLiteral("case%1").arg(table.size()));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(c.FileName);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Data);
        }
        QStringList row{c.FileName};
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(way.Name) + ": " + c.Name + " " + c.FileName.toStdString());
            const TOutcome out = way.Enter(file);
            row << (out.Picture ? QStringLiteral("picture") : out.Boxes.join(QLatin1Char('|')));
            if (c.Taken) {
                EXPECT_TRUE(out.Picture);
                EXPECT_TRUE(out.Boxes.isEmpty()) << out.Boxes.join(QLatin1Char('|')).toStdString();
                if (out.Picture) {
                    EXPECT_NEAR(out.Colour.red(), colour.red(), 8);
                    EXPECT_NEAR(out.Colour.green(), colour.green(), 8);
                    EXPECT_NEAR(out.Colour.blue(), colour.blue(), 8);
                }
            } else {
                EXPECT_FALSE(out.Picture);
                EXPECT_EQ(out.Boxes, QStringList{Refusal(c)});
            }
        }
        table << row.join(QStringLiteral(" ; "));
    }
    // The table as the program answered it, for the record of the run.
    std::cout << table.join(QLatin1Char('\n')).toStdString() << std::endl;
}

TEST_F(PictureEntries, APackageWithALauncherIconChosenInItsDialogIsWrittenWithThatIcon)
{
    // The icon the dialog made of the chosen file outlives the dialog: the package is
    // written after it has closed.
    const QString project = MakeProject(QStringLiteral("icon.zv"), {QStringLiteral("P")});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(project, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    const QString file = Dir.filePath(QStringLiteral("icon.png"));
    QImage icon(60, 40, QImage::Format_ARGB32);
    icon.fill(QColor(40, 140, 200));
    ASSERT_TRUE(icon.save(file));
    const QString out = Dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    TExportData &h = *GetAppOption()->ExportData();
    h.HtmlBrowserIcon.clear();
    h.IsHtmlAfterOpenFolder = false;
    h.IsHtmlScopeAll = true;
    h.IsHtmlCompressZip = true;
    Boxes.Texts.clear();
    const QString player = QStringLiteral(ZV_BINARY_DIR "/app/dat/Html.zip");
    ASSERT_TRUE(QFileInfo::exists(player)) << "build zv_html_player first";
    const QString oldTemplate = TZorvExportHtmlResource::SetDefaultTemplatePath(player);
    auto restore = qScopeGuard([&] { TZorvExportHtmlResource::SetDefaultTemplatePath(oldTemplate); });
    zvtest::TModalAnswer<TFrm_ExportHtml> answer([&](TFrm_ExportHtml &D) {
        D.Frame_HtmlOptions->AskIconFile = [file](QWidget *, const QString &) { return file; };
        QTest::mouseClick(D.Frame_HtmlOptions->FIconControl, Qt::LeftButton);
        EXPECT_FALSE(D.Frame_HtmlOptions->GetHtmlOptions().BrowserIcon.isEmpty());
        D.Edt_ExportFolder->setText(out);
        QTest::mouseClick(D.ButtonOK(), Qt::LeftButton);
    });
    w.Action(QStringLiteral("Act_ExportHtml"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(answer.Shown, 1);
    ASSERT_EQ(Boxes.Texts.size(), 1);
    EXPECT_TRUE(Boxes.Texts.first().startsWith(MessageTable[msgExportHtmlSuccess])) << Boxes.Texts.first().toStdString();
    EXPECT_EQ(QDir(out).entryList({QStringLiteral("*.zip")}, QDir::Files).size(), 1);
}
