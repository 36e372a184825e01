// Ctrl+E on the real window: the image export dialog, OK, the files and the
// closing message; the snapshot cache follows the open project.
#include "MainWindowFixture.h"
#include "ScopedLanguage.h"
#include "../editor/PageXmlHelpers.h"
#include "ExportChoices.h"
#include "UprightMarks.h"

#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvProjectManager.h>
#include <export/pictures/FormExportSettingDlg.h>
#include <export/snapshots/UZorvCache.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvaneOptions.h>
#include <components/UZorvComShape.h>
#include <editor/UZorvPageWorker.h>
#include <panels/UZorvTreeView.h>
#include <shell/UProgramCommandServices.h>

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <functional>

namespace {

// Exports pictures with the keyboard shortcut and checks the files on disk against the dialog's
// preview, against one another and against pixel measurements. TScriptedFolder answers the folder
// question with a preset path. The fixture installs it with a snapshot cache and puts back the old
// dialogs and runtime options afterwards. A test writes its choices straight into the shared
// export data, then ExportByKeys opens the dialog, confirms it and returns when the export is
// over. The parameterised sweep adds its own ExportWith, which resets those choices before each
// run so that outputs can be compared.
class TScriptedFolder : public IExportFileDialogs
{
public:
    QString ChooseFolder(QWidget *, const QString &, const QString &) override { return Answer; }
    QString ChooseSaveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString Answer;
};

class MainExportImagesTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterProgramCommands();
        FOldDialogs = SetExportFileDialogs(&Folder);
        // The runtime options are process-wide, so the whole set is saved and later restored,
        // whatever a test changes in it.
        FRuntime = TAppRuntimeOptions::Values();
        ASSERT_TRUE(CreateZorvCacheManager(Dir.filePath(QStringLiteral("cache"))));
    }
    void TearDown() override
    {
        // Closing the project takes its adapter off the cache, so this has to come before the
        // cache is released.
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
        ReleaseZorvCacheManager();
        TAppRuntimeOptions::SetValues(FRuntime);
        SetExportFileDialogs(FOldDialogs);
        UnregisterProgramCommands();
        MainWindowFixture::TearDown();
    }

    TScriptedFolder Folder;

    /** Ctrl+E on the editor; in the dialog the folder is chosen, AStep acts, OK. False when no dialog came. */
    bool ExportByKeys(TFrm_Main &AWindow, const QString &AFolder,
                      const std::function<void(TExportSettingDlg &)> &AStep = {})
    {
        // Has to be set before the key press, because the dialog asks for the folder while that
        // call is still running.
        Folder.Answer = AFolder;
        bool seen = false;
        // Queued before the key press: the dialog's event loop picks it up once the dialog is
        // open. It fires a single time, so a dialog that is not yet the active modal widget by
        // then counts as not seen.
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TExportSettingDlg *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            seen = true;
            QTest::mouseClick(dlg->btn_OpenFile, Qt::LeftButton);
            if (AStep)
                AStep(*dlg);
            QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
        });
        // Returns after the dialog has closed and the export started by OK is done.
        QTest::keyClick(static_cast<QWidget *>(AWindow.PageWorker()), Qt::Key_E, Qt::ControlModifier);
        // If no dialog came, the queued call is still pending; it has to run here, while the
        // variables it captures by reference exist.
        QApplication::processEvents();
        return seen;
    }

private:
    IExportFileDialogs *FOldDialogs = nullptr;
    QVariantMap FRuntime;
};

} // namespace

// The basic run over a whole project, followed by a check that closing the project detaches it
// from the snapshot cache.
TEST_F(MainExportImagesTest, CtrlEExportsThePagesChosenInTheDialog)
{
    const QString file = MakeProject("export.zv", {"Home", "Second"}, {}, MtMobile);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    EXPECT_NE(ZorvCacheManager().CacheAdapter(), nullptr); // the cache renders this project's pages
    TExportData &h = *GetAppOption()->ExportData();
    h.IsPicAllProject = true;
    h.IsPicAfterOpenFolder = false;
    h.IsPicAddPageNumber = false;
    h.PicTargetDir.clear();
    const QString out = Dir.filePath(QStringLiteral("out"));
    // The scripted chooser hands out an existing folder, so it is created up front.
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(ExportByKeys(w, out));
    // An export of the whole project goes into a subfolder named after the main module, not
    // straight into the chosen folder.
    const QString folder = QDir(out).filePath(w.ProjectManager()->Document()->MainModule()->Title());
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("Home.png"))) << folder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("Second.png")));
    EXPECT_EQ(Boxes.Texts.value(Boxes.Texts.size() - 1), MessageTable[msgExportPictureDone]);
    // The export visits the other pages too, and the page that was open has to be the current one
    // afterwards.
    EXPECT_EQ(w.PageWorker()->CurrentPage()->Title(), "Home");
    // At least one snapshot for each of the two pages.
    EXPECT_GE(ZorvCacheManager().Count(), 2);

    w.CloseProject(false);
    EXPECT_EQ(ZorvCacheManager().CacheAdapter(), nullptr);
}

// Goes through four combinations, two pages with and without the device frame. For each it takes
// the dialog's preview and the written file and compares how they stand and their proportions.
TEST_F(MainExportImagesTest, EveryPageOrientationIsExportedStandingAsTheDialogsPreviewShowsIt)
{
    // A phone page standing and one turned, each with a bar along its top edge.
    const QString file = MakeProject(
        "turns.zv", {"Standing", "Turned"},
        [](TZorvDocument *D) {
            for (TZorvPage *page : D->GetAllPages()) {
                const bool turned = page->Title() == QLatin1String("Turned");
                // The same phone size with its sides swapped for the turned page.
                const QSize size = turned ? QSize(667, 375) : QSize(375, 667);
                if (turned)
                    page->PageDocument()->SetScreenOrientation(MoLandscape);
                page->PageDocument()->SetPageSize(size);
                page->PageDocument()->SetBackgroundColor(0xFFFFFFFF);
                pugi::xml_node controls = page->PageDocument()->ControlsData();
                // Controls already on the page are removed, so that the marks are the only thing
                // the picture checks can find.
                XmlClearNode(controls);
                pagexml::AppendControls(controls, zvtest::UprightMarkedPage(size));
            }
        },
        MtMobile);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    auto *tree = w.ProjectTreeHost()->findChild<TZorvTreeView *>();
    ASSERT_NE(tree, nullptr);
    int run = 0;
    for (const char *title : {"Standing", "Turned"}) {
        QTreeWidgetItem *row = nullptr;
        // Walks through the tree's rows and compares the title of the page behind each; rows
        // without a data source are skipped.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (auto *item = static_cast<TZorvTreeViewItem *>(*it);
                item->DataSource() && item->DataSource()->Title() == QLatin1String(title))
                row = item;
        ASSERT_NE(row, nullptr);
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the tree widget. Choosing the row makes its page current, which matters because the
        // export below covers the current page.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
        QApplication::processEvents();
        ASSERT_EQ(w.PageWorker()->CurrentPage()->Title(), QLatin1String(title));
        for (bool frame : {false, true}) {
            const std::string name = std::string(title) + (frame ? " in its frame" : " alone");
            TExportData &h = *GetAppOption()->ExportData();
            h.PicTargetDir.clear();
            // Written without scaling, so that picture and page sizes can be compared directly
            // further down.
            h.PicZoomScale = 1;
            h.IsPicAllProject = h.IsPicAfterOpenFolder = h.IsPicAddPageNumber = h.IsPicIncludeChildPage = false;
            h.IsPicDisplayEquipment = frame;
            h.IsPicTransparent = h.IsPicAddBorder = false;
            h.PicPictureExtension = QStringLiteral(".png");
            // A folder for each run, because the frame and no-frame pictures of a page share one
            // file name.
            const QString out = Dir.filePath(QStringLiteral("turns/%1").arg(++run));
            ASSERT_TRUE(QDir().mkpath(out));
            QImage shown;
            ASSERT_TRUE(ExportByKeys(w, out, [&](TExportSettingDlg &dlg) {
                EXPECT_EQ(dlg.Chk_ShowFrame->isChecked(), frame) << name;
                // Copied into an image while the dialog exists; the label and its pixmap go away
                // with it.
                shown = dlg.Img_Preview->pixmap().toImage();
            })) << name;
            ASSERT_FALSE(shown.isNull()) << name;
            // A single page is written directly into the chosen folder, without the module's
            // subfolder.
            const QImage written(QDir(out).filePath(QString::fromLatin1(title) + QStringLiteral(".png")));
            ASSERT_FALSE(written.isNull()) << name;
            // The picture and the page in it stand as the preview shows them, of the same proportions.
            EXPECT_TRUE(zvtest::StandsUpright(shown)) << name;
            EXPECT_TRUE(zvtest::StandsUpright(written)) << name;
            // The preview has its own scale, so the ratios of width to height are compared and not
            // the sizes. The tolerance takes up the rounding to whole pixels.
            EXPECT_NEAR(double(written.width()) / written.height(), double(shown.width()) / shown.height(), 0.03) << name;
            // The page is located by its marks in both images, so that the page inside a frame can
            // be judged apart from the frame.
            const QRect pageShown = zvtest::MarkedPage(shown), pageWritten = zvtest::MarkedPage(written);
            EXPECT_NEAR(double(pageWritten.width()) / pageWritten.height(), double(pageShown.width()) / pageShown.height(),
                        0.05)
                << name;
            // Wider than tall for "Turned" and for no other title.
            EXPECT_EQ(pageWritten.width() > pageWritten.height(), QLatin1String(title) == QLatin1String("Turned")) << name;
            // With its frame the picture is the frame's, larger than the page; alone, the page's.
            EXPECT_EQ(written.size() == pageWritten.size(), !frame) << name;
        }
    }
}

namespace {

/** A shape of one colour; a comment component when asked. */
QString Box(const QString &AID, int AX, int AY, int AW, int AH, quint32 AColour, bool AComment = false)
{
    // The colour is written as a decimal number: 0xFF2060C0 becomes 4280312000 in the XML.
    return pagexml::ControlWith(
        AID, QStringLiteral("Shape"), 0, AX, AY, AW, AH,
        QStringLiteral(R"(<controlProperties><basic color="%1" borderVisible="False" isAutoSize="False" )"
                       R"(status="MsEnabled" opacity="1" isCommentCom="%2" canMove="True" alias="" rotation="0"/>)"
                       R"(<shapeBorderType>SbRectangle</shapeBorderType></controlProperties>)")
            .arg(AColour)
            .arg(AComment ? QStringLiteral("True") : QStringLiteral("False")));
}

// Runs the sweep once for each platform given at the instantiation below, on top of the same
// fixture. ExportWith hands back the content of the output folder as a map from file name to
// bytes, so two exports are compared with a plain ==.
class MainExportImagesSweep : public MainExportImagesTest, public ::testing::WithParamInterface<TZorvPlatform>
{
protected:
    /** Ctrl+E, the choices taken in order, OK; what was written. AOffered: the choices offered after them. */
    QMap<QString, QByteArray> ExportWith(TFrm_Main &AWindow, const QStringList &AChoices, QStringList *AOffered = nullptr)
    {
        // Every export starts from the same remembered choices.
        TExportData &h = *GetAppOption()->ExportData();
        // The settings outlive a run, so a choice left on by one export would distort the next. An
        // option added to the dialog needs its reset here as well.
        h.PicTargetDir.clear();
        h.PicZoomScale = 1;
        h.IsPicTransparent = h.IsPicAfterOpenFolder = h.IsPicDisplayEquipment = h.IsPicAddPageNumber = false;
        h.IsPicAllProject = h.IsPicAddBorder = h.IsPicIncludeOutComs = h.IsPicIncludeCommentComs = false;
        h.PicPictureExtension = QStringLiteral(".png");
        h.PicPictureQuality = 80;
        h.IsPicIncludeChildPage = h.IsPicOverrideSavePicture = h.IsPicEffectiveArea = false;
        h.PicMarginLeft = h.PicMarginTop = h.PicMarginRight = h.PicMarginBottom = 0;
        // A fresh folder for each run, so the returned map holds this export's files and the
        // planted one, nothing older.
        const QString out = Dir.filePath(QStringLiteral("runs/%1").arg(++FRun));
        QDir().mkpath(out);
        {
            // A file where the open page's picture goes: only overwriting replaces it.
            QFile stale(QDir(out).filePath(QStringLiteral("Home.png")));
            // Without overwriting, this file stays and the picture gets another name; with it, the
            // content is replaced. The overwrite option would otherwise make no difference in an
            // empty folder.
            stale.open(QIODevice::WriteOnly);
            stale.write("stale");
        }
        Folder.Answer = out;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TExportSettingDlg *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            seen = true;
            QTest::mouseClick(dlg->btn_OpenFile, Qt::LeftButton);
            // The order matters: a later choice may be available only after an earlier one has
            // been taken.
            for (const QString &c : AChoices)
                zvtest::Choose(dlg, c);
            // Read after the choices and before OK, so it includes the options those choices have
            // opened up.
            if (AOffered)
                *AOffered = zvtest::Offered(dlg, {QStringLiteral("chk_OpenFolder")});
            QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
        });
        QTest::keyClick(static_cast<QWidget *>(AWindow.PageWorker()), Qt::Key_E, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_TRUE(seen);
        // The closing message is required for each combination, so an export that stopped halfway
        // is not mistaken for a different output.
        EXPECT_EQ(Boxes.Texts.value(Boxes.Texts.size() - 1), MessageTable[msgExportPictureDone]) << AChoices.join(u',').toStdString();
        return zvtest::Written(out);
    }

private:
    int FRun = 0;
};

} // namespace

// A baseline export is compared with one export for each offered choice, then with each further
// option that choice opens. The project is laid out so that the options have something to act on.
TEST_P(MainExportImagesSweep, EveryChoiceTheDialogOffersWritesSomethingElse)
{
    // Home holds a shape, one half outside the page and a markup; a page below it and one beside it.
    const TZorvPlatform platform = GetParam();
    const QString file = MakeProject("sweep.zv", {"Home", "Beside"}, [](TZorvDocument *D) {
        TZorvPage *home = D->GetFirstPage();
        const int w = D->ProjectParam().Params.FDefaultPageSize.width();
        // "Out" begins 40 short of the default page width and is 120 wide, so 80 of it lie beyond
        // the right edge. "Note" is a comment component. They give the options for outside and
        // comment components something to show.
        pagexml::AppendControls(home->PageDocument()->ControlsData(),
                                Box("A", 40, 40, 120, 80, 0xFF2060C0) + Box("Out", w - 40, 120, 120, 60, 0xFFC02020) +
                                    Box("Note", 60, 200, 100, 40, 0xFFE0C020, true));
        // A child of Home, so that including child pages adds a picture.
        D->AddPage(home, QStringLiteral("Below"));
        // Pages of their own colour, as a new project's are white.
        for (TZorvPage *page : D->GetAllPages())
            page->PageDocument()->SetBackgroundColor(0xFFF4F0E0);
    }, platform);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.PageWorker(), nullptr);

    QStringList offered;
    // No choices are taken here, so the list holds what the dialog offers at the start.
    const QMap<QString, QByteArray> plain = ExportWith(w, {}, &offered);
    ASSERT_GT(plain.size(), 1); // a picture beside the file that was there
    ASSERT_FALSE(offered.isEmpty());
    // Two equal runs must give equal bytes; otherwise each difference found below would prove
    // nothing.
    ASSERT_TRUE(ExportWith(w, {}) == plain) << "the same choices write the same";
    for (const QString &choice : std::as_const(offered)) {
        QStringList then;
        const QMap<QString, QByteArray> chosen = ExportWith(w, {choice}, &then);
        EXPECT_TRUE(chosen != plain) << choice.toStdString() << " writes what the dialog wrote without it: "
                                     << QStringList(chosen.keys()).join(u',').toStdString();
        // The choices this one opens: each writes something else again.
        for (const QString &next : std::as_const(then)) {
            // Options in the first list are tried on their own anyway. Those that appear only
            // after this choice are compared with its own output, not with the baseline.
            if (!offered.contains(next)) {
                EXPECT_TRUE(ExportWith(w, {choice, next}) != chosen)
                    << next.toStdString() << " after " << choice.toStdString() << " writes what was written without it";
            }
        }
    }
}

// Supplies the readable suffix of each test's name. The table is indexed by the numeric value of
// the enum, so its order must follow TZorvPlatform, and a value added there needs an entry here.
// Test names must be unique and alphanumeric.
std::string PlatformName(const ::testing::TestParamInfo<TZorvPlatform> &AInfo)
{
    static const char *const names[] = {"Mobile", "Pad", "Web", "Desktop", "Blank", "Custom"};
    return names[int(AInfo.param)];
}

// The name table also has "Pad", which is not among the platforms run here.
INSTANTIATE_TEST_SUITE_P(Platforms, MainExportImagesSweep,
                         ::testing::Values(MtMobile, MtDesktop, MtWeb, MtBlank, MtCustom), PlatformName);

namespace {

/** A white rectangle with a blue border of APen on every side. */
QString BorderedBox(const QString &AID, int AX, int AY, int AW, int AH, double APen)
{
    // Both colours go in as decimal numbers, 4294967295 for the opaque white fill and 4278190335
    // for the opaque blue border. The thickness may be fractional, such as 1.5.
    return pagexml::ControlWith(
        AID, QStringLiteral("Shape"), 0, AX, AY, AW, AH,
        QStringLiteral(R"(<controlProperties><basic color="%1" borderVisible="True" borderColor="%2" isAutoSize="False" )"
                       R"(status="MsEnabled" opacity="1" isCommentCom="False" canMove="True" alias="" rotation="0"/>)"
                       R"(<shapeBorderType>SbRectangle</shapeBorderType><thickness>%3</thickness></controlProperties>)")
            .arg(0xFFFFFFFFu)
            .arg(0xFF0000FFu)
            .arg(APen));
}

/** How much of the blue pen a pixel over white holds, 0 to 1. */
double Ink(QRgb APixel)
{
    // White gives (255 - 255) / 255 = 0 and pure blue (255 - 0) / 255 = 1. A pixel half covered by
    // the pen is about (127, 127, 255) and gives 0.5. The clamp turns pixels with more red than
    // blue into 0.
    return std::clamp((qBlue(APixel) - qRed(APixel)) / 255.0, 0.0, 1.0);
}

} // namespace

// Moves, resizes and re-pens a single rectangle in the open editor, exports the content area with
// zero margins for each case, and measures the border in the picture. Whole and fractional
// positions are mixed, since a fractional edge covers its outermost pixel only in part.
TEST_F(MainExportImagesTest, TheContentAreaWithoutMarginsHoldsTheWholeBorderOfTheOutermostComponentOnEverySide)
{
    struct Case
    {
        QRectF Box; // where the rectangle lies on the page, fractions as a move or a resize leaves them
        double Pen;
    };
    // Four pens on whole coordinates, then positions and sizes with fractions.
    const Case cases[] = {
        {QRectF(40, 30, 120, 80), 1},        {QRectF(40, 30, 120, 80), 2},         {QRectF(40, 30, 120, 80), 5},
        {QRectF(40, 30, 120, 80), 1.5},      {QRectF(40.5, 30.5, 120, 80), 1},     {QRectF(40.25, 30.75, 119.5, 80.5), 2},
        {QRectF(40.7, 30.2, 120.6, 80.3), 1}, {QRectF(12.4, 8.6, 60.3, 40.9), 3},
    };
    const QString file = MakeProject(
        "borders.zv", {"Home"},
        [](TZorvDocument *D) {
            TZorvPage *home = D->GetFirstPage();
            home->PageDocument()->SetBackgroundColor(0xFFFFFFFF);
            pagexml::AppendControls(home->PageDocument()->ControlsData(), BorderedBox("Box", 40, 30, 120, 80, 1));
        },
        MtBlank);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    int run = 0;
    for (const Case &c : cases) {
        const std::string name = QStringLiteral("%1,%2 %3x%4 pen %5")
                                     .arg(c.Box.x())
                                     .arg(c.Box.y())
                                     .arg(c.Box.width())
                                     .arg(c.Box.height())
                                     .arg(c.Pen)
                                     .toStdString();
        // The component is changed in the open page and the project is not saved in between, so
        // the export has to draw the live state.
        auto *box = qobject_cast<TZorvShapeBase *>(w.PageWorker()->RootGroup()->GetComByID(QStringLiteral("Box"), true));
        ASSERT_NE(box, nullptr);
        box->SetX(float(c.Box.x()));
        box->SetY(float(c.Box.y()));
        box->SetSize(c.Box.size());
        // Keeps the component's own limits and step and replaces only the value.
        TRange pen(float(c.Pen), box->Thickness()->Min(), box->Thickness()->Max(), box->Thickness()->Frequency());
        box->SetThickness(&pen);
        TExportData &h = *GetAppOption()->ExportData();
        h.PicTargetDir.clear();
        h.PicZoomScale = 1;
        h.IsPicAllProject = h.IsPicAfterOpenFolder = h.IsPicAddPageNumber = h.IsPicIncludeChildPage = false;
        h.IsPicTransparent = false;
        // Crops the picture to the content; with the margins at zero, a border cut off at the edge
        // has nowhere to hide.
        h.IsPicEffectiveArea = true;
        h.PicMarginLeft = h.PicMarginTop = h.PicMarginRight = h.PicMarginBottom = 0;
        h.PicPictureExtension = QStringLiteral(".png");
        const QString out = Dir.filePath(QStringLiteral("borders/%1").arg(++run));
        ASSERT_TRUE(QDir().mkpath(out));
        ASSERT_TRUE(ExportByKeys(w, out, [&](TExportSettingDlg &dlg) {
            EXPECT_TRUE(dlg.Chk_ExportEffectiveArea->isChecked()) << name;
        })) << name;
        const QImage picture =
            QImage(QDir(out).filePath(QStringLiteral("Home.png"))).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(picture.isNull()) << name;
        // The picture is the rectangle to the pixels its edges reach, no more.
        EXPECT_EQ(picture.width(), int(std::ceil(c.Box.right()) - std::floor(c.Box.left()))) << name;
        EXPECT_EQ(picture.height(), int(std::ceil(c.Box.bottom()) - std::floor(c.Box.top()))) << name;
        // Across each side, in its middle, the pen's whole width is inked into the picture.
        const int midX = picture.width() / 2, midY = picture.height() / 2, reach = int(std::ceil(c.Pen)) + 2;
        double left = 0, right = 0, top = 0, bottom = 0;
        for (int i = 0; i < reach; ++i) {
            // Adds up partial coverage from the edge inwards. A pen of 1 starting at 40.5 inks
            // half of pixel 40 and half of pixel 41, and the sum is again 1; a clipped border
            // would come out lower.
            left += Ink(picture.pixel(i, midY));
            right += Ink(picture.pixel(picture.width() - 1 - i, midY));
            top += Ink(picture.pixel(midX, i));
            bottom += Ink(picture.pixel(midX, picture.height() - 1 - i));
        }
        // The 0.15 allows for colour rounding and blending, and is still well below the half pixel
        // that a clipped edge would typically lose.
        EXPECT_NEAR(left, c.Pen, 0.15) << name << " left";
        EXPECT_NEAR(right, c.Pen, 0.15) << name << " right";
        EXPECT_NEAR(top, c.Pen, 0.15) << name << " top";
        EXPECT_NEAR(bottom, c.Pen, 0.15) << name << " bottom";
    }
}

// Gives each page its own background colour, so the middle pixel of a picture tells which page it
// came from. The export is run twice into the same folder, to check that numbers are handed out in
// the same way and the files replaced.
TEST_F(MainExportImagesTest, PagesOfOneTitleEachKeepAPictureAndTheNumberedOnesAreNamed)
{
    // The closing message is compared with its Chinese wording below, so that language table must
    // be loaded for the whole test.
    TScopedLanguage chinese(QStringLiteral("Chinese"));
    ASSERT_TRUE(chinese.Loaded);
    // Two pages "Dup" side by side, each of its own colour, and a third of another title; a
    // folder's pages named alike as well.
    const QString file = MakeProject(
        "dup.zv", {"Dup", "Dup", "Other"},
        [](TZorvDocument *D) {
            // Taken before the folder's pages are added, so positions 0 to 2 are the three pages
            // named in MakeProject.
            const QList<TZorvPage *> pages = D->GetAllPages();
            // Named alike afterwards, as a rename does (a page added gets a title of its own).
            pages.at(1)->SetTitle(QStringLiteral("Dup"));
            pages.at(0)->PageDocument()->SetBackgroundColor(0xFFC02020);
            pages.at(1)->PageDocument()->SetBackgroundColor(0xFF20A040);
            pages.at(2)->PageDocument()->SetBackgroundColor(0xFF2040C0);
            TZorvAbstractNode *folder = D->AddModule(D->MainModule(), QStringLiteral("Folder"));
            D->AddPage(folder, QStringLiteral("Inner"))->PageDocument()->SetBackgroundColor(0xFFE0C020);
            TZorvPage *second = D->AddPage(folder, QStringLiteral("Inner"));
            // Renamed after it was added, for the same reason as the second "Dup" above.
            second->SetTitle(QStringLiteral("Inner"));
            second->PageDocument()->SetBackgroundColor(0xFF808080);
        },
        MtMobile);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    TExportData &h = *GetAppOption()->ExportData();
    h.PicTargetDir.clear();
    h.PicZoomScale = 1;
    // The whole project is exported, which brings the pages of equal title together in one folder.
    h.IsPicAllProject = true;
    h.IsPicAfterOpenFolder = h.IsPicAddPageNumber = h.IsPicDisplayEquipment = h.IsPicTransparent = false;
    h.IsPicOverrideSavePicture = true; // the dialog's default
    h.PicPictureExtension = QStringLiteral(".png");
    const QString out = Dir.filePath(QStringLiteral("dup"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QString project = QDir(out).filePath(w.ProjectManager()->Document()->MainModule()->Title());
    // A missing picture gives 0, which equals none of the opaque colours expected below. The alpha
    // bits are set so that the comparison depends on the colour alone.
    const auto colour = [&](const QString &AName) {
        const QImage img(QDir(project).filePath(AName));
        return img.isNull() ? QRgb(0) : img.pixel(img.width() / 2, img.height() / 2) | 0xFF000000;
    };
    for (int run = 1; run <= 2; ++run) {
        const std::string name = run == 1 ? "first export" : "the same export again, over the first";
        // Cleared so that the message read at the end of the round belongs to this export.
        Boxes.Texts.clear();
        ASSERT_TRUE(ExportByKeys(w, out, [](TExportSettingDlg &dlg) {
            // The dialog has to show the options set above: overwriting on, and the page numbers
            // off that would change the file names.
            EXPECT_TRUE(dlg.Chk_OverrideSave->isChecked());
            EXPECT_FALSE(dlg.chk_AutoSort->isChecked());
        })) << name;
        // Every page has its picture; overwriting replaces the pictures of the export before, and
        // numbers are given again in the same order, so nothing piles up.
        EXPECT_EQ(QDir(project).entryList(QDir::Files, QDir::Name),
                  (QStringList{QStringLiteral("Dup(1).png"), QStringLiteral("Dup.png"), QStringLiteral("Other.png")}))
            << name;
        // The first page keeps the plain title and the second gets the number. Swapped colours
        // here would mean that the numbering no longer follows the page order.
        EXPECT_EQ(colour(QStringLiteral("Dup.png")), 0xFFC02020u) << name;
        EXPECT_EQ(colour(QStringLiteral("Dup(1).png")), 0xFF20A040u) << name;
        EXPECT_EQ(colour(QStringLiteral("Other.png")), 0xFF2040C0u) << name;
        // Numbering starts anew in each folder. The list is sorted by name, and "(" sorts before
        // ".", so "Inner(1).png" comes first.
        EXPECT_EQ(QDir(QDir(project).filePath(QStringLiteral("Folder"))).entryList(QDir::Files, QDir::Name),
                  (QStringList{QStringLiteral("Inner(1).png"), QStringLiteral("Inner.png")}))
            << name;
        EXPECT_EQ(colour(QStringLiteral("Folder/Inner.png")), 0xFFE0C020u) << name;
        EXPECT_EQ(colour(QStringLiteral("Folder/Inner(1).png")), 0xFF808080u) << name;
        // The closing message says which pages got a number, and where they went.
        const QString said = Boxes.Texts.value(Boxes.Texts.size() - 1);
        // Only the start is compared, as the names of the numbered pages follow in the same
        // message.
        EXPECT_TRUE(said.startsWith(QStringLiteral("图片导出完成。"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Dup(1).png"))) << said.toStdString();
        // A page in a folder is named with its path below the project's folder, which tells it
        // from a page of the same title elsewhere.
        EXPECT_TRUE(said.contains(QStringLiteral("Folder/Inner(1).png"))) << said.toStdString();
        // "Other" kept its own title as file name, so the message has no reason to mention it.
        EXPECT_FALSE(said.contains(QStringLiteral("Other"))) << said.toStdString();
    }
}
