// The main window keeps the program's icon libraries while it is open: the
// icon kinds find their pictures and glyphs through it.
#include "MainWindowFixture.h"

#include "../assets/IconLibTestSupport.h"
#include "EnglishMessageTexts.h"
#include "TestSupport.h"
#include "../editor/PageXmlHelpers.h"

#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UZorvaneOptions.h>

#include <assets/UIconManager.h>
#include <components/UZorvGroup.h>
#include <controls/VaskListBox.h>
#include <controls/VaskSearchEdit.h>
#include <panels/FrameIconPanel.h>
#include <shell/FrameLibButtonBar.h>
#include <document/UIconLibraryService.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvDataDirs.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QtTest/QTest>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <cmath>
#include <cstdlib>

// Fixture for tests of the window's icon libraries. A test that needs its own library folder
// redirects the icon base before ShowWindow() and TearDown() puts it back. The first test builds a
// tiny set of libraries with WriteLibraries(), the second names a folder that does not exist, and
// the others run on the libraries under the base the run has set, so those must contain the icons
// looked up by ID, such as zvLine_E905.svg.
class MainIconLibraryTest : public zvtest::MainWindowFixture
{
protected:
    void TearDown() override
    {
        // The fixture's own teardown runs while the test's base is still set; after it the base is
        // switched back. The two XML files in the configuration folder are then removed so that
        // icon state from one test does not reach the next. QFile::remove just returns false when
        // a file is not there, so tests that wrote none are fine.
        zvtest::MainWindowFixture::TearDown();
        SetIconLibBaseDir(OldIconBase);
        QFile::remove(GetConfigDir() + QStringLiteral("/png_icon.xml"));
        QFile::remove(GetConfigDir() + QStringLiteral("/svg_icon.xml"));
    }
    /** The program's two library folders with one icon per required file. */
    void WriteLibraries()
    {
        using namespace icontest;
        // The base has to change before GetIconsDir() is asked, because the path it returns
        // depends on it. In the other order the small libraries would be written into the run's
        // own icons folder.
        SetIconLibBaseDir(Libs.path());
        const QString icons = GetIconsDir();
        QDir().mkpath(icons + QStringLiteral("/wireframe"));
        QDir().mkpath(icons + QStringLiteral("/svg"));
        WritePngLibrary(icons + QStringLiteral("/wireframe/free.zvi2"), QString(), {{QStringLiteral("Emoticon.png")}});
        WritePngLibrary(icons + QStringLiteral("/wireframe/charge.zvi2"), QString(), {{QStringLiteral("Bold.png")}});
        // Each vector library gets one glyph, and the code goes up by one per file: the first
        // holds E900.svg, the second E901.svg, the eighth E907.svg. Glyph IDs that a test looks up
        // in these libraries therefore depend on the order of VectorLibraryFiles().
        int code = 0xE900;
        for (const QString &name : TIconManager::VectorLibraryFiles())
            WriteSvgLibrary(icons + QStringLiteral("/svg/") + name + QStringLiteral(".zvi2"),
                            QStringLiteral("Name=\"%1\"").arg(name), {{QString::number(code++, 16).toUpper() + QStringLiteral(".svg")}});
    }
    // Holds the libraries a test writes. It is deleted with the test object, after TearDown() has
    // already moved the icon base away from it.
    QTemporaryDir Libs;
    // The base the run set (GetIconsDir() is its "icons" folder), put back afterwards.
    const QString OldIconBase = QFileInfo(GetIconsDir()).path();
};

// Follows the icon manager through the life of a window: taken before, looked up while the window
// is open, and compared again once the window is gone.
TEST_F(MainIconLibraryTest, TheOpenWindowLendsItsLibrariesToTheIconKinds)
{
    WriteLibraries();
    // Whatever is registered now, null included, is what must be registered again after the window
    // closes.
    IIconManager *before = IconManager();
    ShowWindow();
    ASSERT_NE(IconManager(), nullptr);
    IZorvIconAsset *emoticon = IconManager()->FindPngAsset(QStringLiteral("Emoticon.png"));
    ASSERT_NE(emoticon, nullptr);
    EXPECT_FALSE(emoticon->GetBitmap().isNull());
    // The ID joins library name and file name with an underscore. E907 is 0xE900 + 7, so this
    // lookup needs hkiconfontB to be the eighth entry of VectorLibraryFiles().
    ASSERT_NE(IconManager()->FindSvgAsset(QStringLiteral("hkiconfontB_E907.svg")), nullptr);
    // Destroying the window must take back the manager it lent, or the icon kinds would keep a
    // pointer to libraries that went with the window.
    Window.reset();
    EXPECT_EQ(IconManager(), before);
}

TEST_F(MainIconLibraryTest, AWindowWithoutLibraryFolderEndsTheStartWithItsMessage)
{
    // This path lies inside the temporary folder but is not created, so the start of the window
    // finds no icon folder there.
    SetIconLibBaseDir(Libs.filePath(QStringLiteral("none")));
    // The child process runs this test again from the start, so it sees the same folder.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In the threadsafe style the child starts the test program anew instead of going on from a
    // bare fork, which matters in a Qt process with other threads. The flag is global to the run,
    // so the earlier value is restored at the end.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child ends without its destructors: the folders its fixture makes go into
    // one this process removes.
    QTemporaryDir childTemp;
    ASSERT_TRUE(childTemp.isValid());
    // qgetenv returns an empty array both for an unset and for an empty variable. The separate
    // flag tells the two apart, so that an unset TMPDIR is unset again below rather than left as
    // an empty string.
    const QByteArray tempWas = qgetenv("TMPDIR");
    const bool tempWasSet = qEnvironmentVariableIsSet("TMPDIR");
    // Set in this process because the child inherits the environment. EXPECT_EXIT does not leave
    // the test on a mismatch, so the restoring lines below run then too.
    qputenv("TMPDIR", childTemp.path().toUtf8());
    // The message table of the child holds the English text, or only the key when no language was loaded.
    EXPECT_EXIT(ShowWindow(), ::testing::ExitedWithCode(1),
                "cannot be set up: (Icon resource directory lost\\.|AssetIconDirectoryNotExist)");
    if (tempWasSet)
        qputenv("TMPDIR", tempWas);
    else
        qunsetenv("TMPDIR");
    GTEST_FLAG_SET(death_test_style, style);
}

namespace {

/** Pixels unlike the ground (the rectangle's corner) inside a rectangle of the view (page coordinates). */
int InkedPixels(TZorvPageWorker *AWorker, const QRectF &ARect)
{
    // The rectangle goes from page content to scene to view pixels, so the count depends on the
    // current zoom and scroll position. Counts are comparable only between squares of equal size
    // measured in the same view state.
    const QRect r = AWorker->mapFromScene(AWorker->Content()->mapToScene(ARect)).boundingRect();
    const QImage shown = AWorker->viewport()->grab(r).toImage();
    // An empty grab gives -1, which differs from a square without ink (0) and keeps a wait for a
    // minimum count going.
    if (shown.isNull())
        return -1;
    // The top left pixel stands for the background. The rectangle must therefore start on an
    // uninked spot, or the background itself would be counted as ink.
    const int ground = qGray(shown.pixel(0, 0));
    int inked = 0;
    // The comparison adds 0 or 1 for each pixel. The grey value must differ by more than 32 of
    // 255: on a white ground (255) a pixel of 222 counts and one of 223 does not, which leaves out
    // faint antialiased edges.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            inked += std::abs(qGray(shown.pixel(x, y)) - ground) > 32;
    return inked;
}

// Builds the page XML of a 64 by 64 icon control at height 100. A picture is given by its ID with
// code -1 and no font, a glyph by font and code with an empty ID. The code is written in decimal,
// so 0xE900 becomes 59648 in the XML.
QString IconControl(const QString &AID, int AZ, int AX, const QString &APngID, int ACode, const QString &AFont)
{
    return pagexml::ControlWith(AID, QStringLiteral("Icon"), AZ, AX, 100, 64, 64,
                                QStringLiteral("<controlProperties><icon><ID>%1</ID><iconFontName>%2</iconFontName>"
                                               "<iconCode>%3</iconCode></icon></controlProperties>")
                                    .arg(APngID, AFont)
                                    .arg(ACode));
}

} // namespace

// Draws four icons side by side and compares their ink. The left edges are 100 apart and each
// square is 64 wide, so the 36 units between them keep one icon's ink out of its neighbour's
// count.
TEST_F(MainIconLibraryTest, AProjectsIconsAreDrawnFromTheBuiltLibraries)
{
    // A picture and a glyph the libraries hold, and the same two under names no library knows.
    const QString xml = IconControl(QStringLiteral("P"), 0, 100, QStringLiteral("Emoticon.png"), -1, QString()) +
                        IconControl(QStringLiteral("G"), 1, 200, QString(), 0xE900, QStringLiteral("zvLine")) +
                        IconControl(QStringLiteral("NP"), 2, 300, QStringLiteral("NoSuchIcon.png"), -1, QString()) +
                        IconControl(QStringLiteral("NG"), 3, 400, QString(), 0xF8FF, QStringLiteral("zvLine"));
    // The callback fills the controls of the first page while the project is made, so the icons
    // are already part of the file when the window opens it.
    const QString file = MakeProject(QStringLiteral("icons.zv"), {"Home"}, [xml](TZorvDocument *D) {
        pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(), xml);
    });
    TFrm_Main &w = ShowWindow();
    w.resize(1800, 1000); // the page's top left in view beside the side panels
    w.OpenProjectFromFile(file, true);
    // Resizing and opening lead to further layout and paint events. A few rounds with short waits
    // let them run before the page worker is used.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    ASSERT_EQ(ShownPage(), QStringLiteral("Home"));
    // Drawn once the page has settled in the view.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Both known icons must show ink in the same pass. The 200 pixels are a floor well above
        // stray differences, and the wait fails after ten seconds instead of hanging.
        return InkedPixels(worker, QRectF(100, 100, 64, 64)) > 200 && InkedPixels(worker, QRectF(200, 100, 64, 64)) > 200;
    }, 10000));
    const int picture = InkedPixels(worker, QRectF(100, 100, 64, 64));
    const int glyph = InkedPixels(worker, QRectF(200, 100, 64, 64));
    const int unknownPicture = InkedPixels(worker, QRectF(300, 100, 64, 64));
    const int unknownGlyph = InkedPixels(worker, QRectF(400, 100, 64, 64));
    // An outline icon inks a good share of its square (each ground is the square's corner); a
    // name no library knows inks none of it.
    EXPECT_GT(picture, 200);
    EXPECT_GT(glyph, 200);
    // The limit is relative to the known icon, since both are seen at the same zoom: with 1000
    // inked pixels in the picture, the unknown one must stay below 250.
    EXPECT_LT(unknownPicture, picture / 4);
    EXPECT_LT(unknownGlyph, glyph / 4);
}

// Marks a glyph as recent, switches the skin through the menu action, and looks for the mark in
// the manager that is current afterwards.
TEST_F(MainIconLibraryTest, ASkinSwitchFromTheMenuReloadsTheLibrariesAndKeepsTheRecentIcons)
{
    TFrm_Main &w = ShowWindow();
    ASSERT_NE(GetIconManager(), nullptr);
    TZorvSvgAsset *glyph = GetIconManager()->FindSvgIcon(QStringLiteral("zvLine_E905.svg"));
    ASSERT_NE(glyph, nullptr);
    glyph->AddRecent();
    // The action is chosen against the current skin, so triggering it is a real change whichever
    // skin the run starts with.
    const bool sketch = GetAppOption()->ComponentSkinType == McSketch;
    QAction *other = w.Action(sketch ? QStringLiteral("Act_Wireframe") : QStringLiteral("Act_Sketch"));
    ASSERT_NE(other, nullptr);
    other->trigger();
    QCoreApplication::processEvents();
    // The manager is asked for again because the switch may have replaced it along with its
    // assets. For the same reason the recent icon is compared by ID below and the earlier glyph
    // pointer is not used any more.
    TIconManager *reloaded = GetIconManager();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded->FindPngAsset(QStringLiteral("Emoticon.png")), nullptr);
    const QList<TZorvBaseIconAsset *> &recent = reloaded->SvgLibrary()->GetIconTags()->GetRecent()->List;
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(recent.first()->ID(), QStringLiteral("zvLine_E905.svg"));
    // Back to the first skin, so the next test starts as this one did.
    w.Action(sketch ? QStringLiteral("Act_Sketch") : QStringLiteral("Act_Wireframe"))->trigger();
    QCoreApplication::processEvents();
}

// Selects a picture icon and a glyph icon, sends one glyph through the manager's event and
// compares the saved page XML before, after, after undo and after redo.
TEST_F(MainIconLibraryTest, AGlyphChosenForTwoSelectedIconsIsOneStepAndLeadsTheRecentIcons)
{
    const QString xml = IconControl(QStringLiteral("P"), 0, 100, QStringLiteral("Emoticon.png"), -1, QString()) +
                        IconControl(QStringLiteral("G"), 1, 300, QString(), 0xE900, QStringLiteral("zvLine"));
    const QString file = MakeProject(QStringLiteral("choose.zv"), {"Home"}, [xml](TZorvDocument *D) {
        pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(), xml);
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    QCoreApplication::processEvents();
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    // The live components are first written into the page's document, then that document is turned
    // into text. Reading the XML without the save would show the state of the last save and miss
    // what is on screen.
    auto saved = [worker] {
        worker->SavePageComsData(false);
        return pagexml::NodeXml(worker->CurrentPage()->PageDocument()->ControlsData());
    };
    // Gives the middle of a component in viewport coordinates, going from its own coordinates to
    // the scene and then to the view. The ID must exist on the page, since the result of the
    // lookup is used directly.
    auto centre = [worker](const char *AID) {
        TZorvComponent *c = worker->RootGroup()->GetComByID(QLatin1String(AID), false);
        return worker->mapFromScene(c->mapToScene(c->boundingRect().center()));
    };
    QTest::mouseClick(worker->viewport(), Qt::LeftButton, {}, centre("P"));
    // Shift adds the second icon to the selection; a plain click would replace the first one and
    // leave only one icon to receive the glyph.
    QTest::mouseClick(worker->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre("G"));
    QCoreApplication::processEvents();
    ASSERT_EQ(worker->RootGroup()->SelItems().size(), 2);
    const QString before = saved();

    // The font zvFill is used by neither icon at the start, so finding it twice later proves that
    // both were changed.
    TZorvSvgAsset *glyph = GetIconManager()->FindSvgIcon(QStringLiteral("zvFill_E903.svg"));
    ASSERT_NE(glyph, nullptr);
    // What the icon panel does when the user picks an icon.
    GetIconManager()->Event().DispatchSearchEvent(glyph);
    QCoreApplication::processEvents();
    const QString after = saved();
    EXPECT_EQ(after.count(QStringLiteral("<iconFontName>zvFill</iconFontName>")), 2) << after.toStdString();
    // 59651 is 0xE903 in decimal, the form in which the page stores the code.
    EXPECT_EQ(after.count(QStringLiteral("<iconCode>59651</iconCode>")), 2);
    EXPECT_EQ(worker->RootGroup()->GetComCount(), 2) << "no icon was added";
    const QList<TZorvBaseIconAsset *> &recent = GetIconManager()->SvgLibrary()->GetIconTags()->GetRecent()->List;
    ASSERT_FALSE(recent.isEmpty());
    // Pointers can be compared here, because the manager has not been reloaded since the glyph was
    // looked up.
    EXPECT_EQ(recent.first(), glyph);

    // One step: Ctrl+Z gives back both icons, Ctrl+Y both glyphs.
    QTest::keyClick(worker, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // Comparing the whole saved text shows that a single undo restores the picture ID of one icon
    // as well as the font and code of the other. Two separate steps would leave one of them
    // changed.
    EXPECT_EQ(saved(), before) << pagexml::Difference(saved(), before);
    QTest::keyClick(worker, Qt::Key_Y, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(saved(), after) << pagexml::Difference(saved(), after);
}

namespace {

/** The window with the program's icon panel in its icons tab, on the built libraries. */
class MainIconPanelTest : public MainIconLibraryTest
{
protected:
    // Installs the panel factory before a test calls ShowWindow(). SetLibPanelFactory() hands back
    // the factory it replaces, which is kept so that TearDown() can restore it for later tests.
    void SetUp() override
    {
        MainIconLibraryTest::SetUp();
        FOldFactory = TIconManager::SetLibPanelFactory({});
        ZvRegisterIconPanel();
    }
    void TearDown() override
    {
        // The window fixture is torn down first, so the factory stays in place until that has
        // finished.
        MainIconLibraryTest::TearDown();
        TIconManager::SetLibPanelFactory(FOldFactory);
    }

    /** The icons tab clicked; its panel. */
    TFrame_IconPanel *OpenIconsTab(TFrm_Main &AWindow)
    {
        // The click goes to a fixed point near the tab's corner. The panel is then searched for
        // among the children of Pnl_Icons; the result is null when there is none, so callers check
        // it before use.
        QTest::mouseClick(AWindow.LibsButtonBar()->Tab(LtIcon), Qt::LeftButton, {}, QPoint(10, 10));
        QCoreApplication::processEvents();
        return AWindow.Pnl_Icons->findChild<TFrame_IconPanel *>();
    }

    // Linear search for the row whose asset has this ID; -1 when no row has it. Each row visited
    // must carry an asset, because its ID is read without a check.
    static int RowOf(TVaskGridView *AList, const QString &AID)
    {
        for (int i = 0; i < AList->count(); ++i)
            if (TIconFrameBase::ItemAsset(AList->Row(i))->ID() == AID)
                return i;
        return -1;
    }

    // Makes a one-page project and opens it in a window that is already shown. With AXml the page
    // starts with those controls, otherwise it has none. The returned path can be ignored.
    QString OpenEmptyPage(TFrm_Main &AWindow, const QString &AXml = QString())
    {
        const QString file = MakeProject(QStringLiteral("panel.zv"), {"Home"}, [AXml](TZorvDocument *D) {
            if (!AXml.isEmpty())
                pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(), AXml);
        });
        AWindow.OpenProjectFromFile(file, true);
        QCoreApplication::processEvents();
        return file;
    }

    // Writes the live components into the page's document before reading it, so the text reflects
    // the screen at the time of the call.
    QString Saved(TZorvPageWorker *AWorker) const
    {
        AWorker->SavePageComsData(false);
        return pagexml::NodeXml(AWorker->CurrentPage()->PageDocument()->ControlsData());
    }

private:
    // The factory that was installed before SetUp(), valid from there until TearDown() gives it
    // back.
    TIconManager::TLibPanelFactory FOldFactory;
};

} // namespace

TEST_F(MainIconPanelTest, TheIconsTabShowsTheVectorIconsUnderTheirTitle)
{
    TFrm_Main &w = ShowWindow();
    OpenEmptyPage(w);
    EXPECT_FALSE(w.Pnl_Icons->isVisible());
    TFrame_IconPanel *panel = OpenIconsTab(w);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The expected title comes from the message table, so the check holds in whichever language is
    // loaded.
    EXPECT_EQ(panel->Title()->text(), MessageTable[msgIcon]);
    TVaskGridView *all = panel->VectorIcons()->AllList();
    EXPECT_TRUE(all->isVisible());
    // The unfiltered list must have one row for each asset of the vector library. The width below
    // shows that the layout gave the list real room, which visibility alone would not.
    EXPECT_EQ(all->count(), GetIconManager()->SvgLibrary()->GetAllAssets().size());
    EXPECT_GT(all->width(), 150);
}

TEST_F(MainIconPanelTest, AWordTypedAndTheFirstResultPickedPlacesAnIconThatLeadsTheRecentIcons)
{
    TFrm_Main &w = ShowWindow();
    OpenEmptyPage(w);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    TFrame_IconPanel *panel = OpenIconsTab(w);
    ASSERT_NE(panel, nullptr);
    TVaskSearchEdit *edit = panel->VectorIcons()->SearchEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, QStringLiteral("arrow"));
    // Results arrive some time after the typing, once the search has run, so the test waits for
    // them instead of reading them at once.
    ASSERT_TRUE(QTest::qWaitFor([edit] { return !edit->SearchResults().isEmpty(); }, 10000));
    TZorvBaseIconAsset *first = static_cast<TIconSearchData *>(edit->SearchResults().first())->GetAsset();
    // The asset comes as the base type. The cast yields null for anything other than a vector
    // glyph, and the font and code checks below need a glyph.
    auto *glyph = dynamic_cast<TZorvSvgAsset *>(first);
    ASSERT_NE(glyph, nullptr);
    // Return without any arrow key takes the first result. Nothing is selected on the empty page,
    // so the pick adds a new icon instead of changing one.
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();

    TZorvGroup *root = worker->RootGroup();
    ASSERT_EQ(root->GetComCount(), 1);
    EXPECT_EQ(root->Items().first()->TypeID(), QStringLiteral("Icon"));
    const QString after = Saved(worker);
    EXPECT_TRUE(after.contains(QStringLiteral("<iconFontName>%1</iconFontName>").arg(glyph->GetLibName()))) << after.toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("<iconCode>%1</iconCode>").arg(glyph->Code())));
    const QList<TZorvBaseIconAsset *> &recent = GetIconManager()->SvgLibrary()->GetIconTags()->GetRecent()->List;
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(recent.first(), first);

    // One step.
    QTest::keyClick(worker, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // A single undo must empty the page again, so placing the icon and giving it its glyph count
    // as one step.
    EXPECT_EQ(root->GetComCount(), 0);
}

TEST_F(MainIconPanelTest, EnterOnAGlyphAppliesItToBothSelectedIconsInOneStep)
{
    const QString xml = IconControl(QStringLiteral("P"), 0, 100, QStringLiteral("Emoticon.png"), -1, QString()) +
                        IconControl(QStringLiteral("G"), 1, 300, QString(), 0xE900, QStringLiteral("zvLine"));
    TFrm_Main &w = ShowWindow();
    OpenEmptyPage(w, xml);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    auto centre = [worker](const char *AID) {
        TZorvComponent *c = worker->RootGroup()->GetComByID(QLatin1String(AID), false);
        return worker->mapFromScene(c->mapToScene(c->boundingRect().center()));
    };
    QTest::mouseClick(worker->viewport(), Qt::LeftButton, {}, centre("P"));
    QTest::mouseClick(worker->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre("G"));
    QCoreApplication::processEvents();
    ASSERT_EQ(worker->RootGroup()->SelItems().size(), 2);
    const QString before = Saved(worker);

    // The tab is opened after the icons were selected, so this also relies on the selection
    // surviving the click into the side panel.
    TFrame_IconPanel *panel = OpenIconsTab(w);
    ASSERT_NE(panel, nullptr);
    TVaskGridView *all = panel->VectorIcons()->AllList();
    const int row = RowOf(all, QStringLiteral("zvFill_E903.svg"));
    ASSERT_GE(row, 0);
    // Focus and current row are set directly instead of by a click, so that Return alone is what
    // applies the glyph.
    all->setFocus();
    all->setCurrentIndex(all->Row(row));
    QTest::keyClick(all, Qt::Key_Return);
    QCoreApplication::processEvents();

    const QString after = Saved(worker);
    EXPECT_EQ(after.count(QStringLiteral("<iconFontName>zvFill</iconFontName>")), 2) << after.toStdString();
    EXPECT_EQ(after.count(QStringLiteral("<iconCode>59651</iconCode>")), 2);
    EXPECT_EQ(worker->RootGroup()->GetComCount(), 2);
    QTest::keyClick(worker, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(Saved(worker), before) << pagexml::Difference(Saved(worker), before);
}

// Plays a drag as single mouse events: press on the row, a short move that starts the drag, then a
// move and a release on the page.
TEST_F(MainIconPanelTest, AGlyphDraggedOntoThePageLandsAtTheDropPointWithItsFile)
{
    TFrm_Main &w = ShowWindow();
    OpenEmptyPage(w);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    TFrame_IconPanel *panel = OpenIconsTab(w);
    ASSERT_NE(panel, nullptr);
    TVaskGridView *all = panel->VectorIcons()->AllList();
    const int row = RowOf(all, QStringLiteral("zvLine_E905.svg"));
    ASSERT_GE(row, 0);
    // The row may lie far down the list. Without scrolling, its visual rectangle could be outside
    // the viewport and the press would miss it.
    all->scrollTo(all->Row(row));
    QWidget *lv = all->viewport();
    const QPoint p = all->visualRect(all->Row(row)).center();
    QTest::mousePress(lv, Qt::LeftButton, {}, p);
    EXPECT_TRUE(w.IsPageDropLayerVisible());
    // Built by hand so that the move carries the left button as held while naming no button as its
    // cause, as a real drag does. The 10 pixels to the right are what turns the press into a drag.
    QMouseEvent start(QEvent::MouseMove, QPointF(p + QPoint(10, 0)), lv->mapToGlobal(QPointF(p + QPoint(10, 0))),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(lv, &start);
    ASSERT_TRUE(w.IsDragDrop());
    QWidget *vp = worker->viewport();
    // The target is given in the active group's coordinates and converted to viewport pixels, so
    // the expected position below can be stated as plain page units.
    const QPoint at = worker->mapFromScene(worker->ActiveGroup()->mapToScene(QPointF(80, 90)));
    // The two events differ in their button fields: the move has no causing button and the left
    // one held, the release has the left one as cause and none held any more.
    for (QEvent::Type t : {QEvent::MouseMove, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, QPointF(at), vp->mapToGlobal(QPointF(at)), t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      t == QEvent::MouseMove ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    TZorvGroup *root = worker->RootGroup();
    ASSERT_EQ(root->GetComCount(), 1);
    EXPECT_EQ(root->Items().first()->TypeID(), QStringLiteral("Icon"));
    // The icon's origin lies on the drop point itself; it is not centred on it.
    EXPECT_EQ(root->Items().first()->pos(), QPointF(80, 90));
    const QString after = Saved(worker);
    EXPECT_TRUE(after.contains(QStringLiteral("<iconCode>%1</iconCode>").arg(0xE905))) << after.toStdString();
    // The glyph's file is written now that it is used.
    TZorvSvgAsset *glyph = GetIconManager()->FindSvgIcon(QStringLiteral("zvLine_E905.svg"));
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(QFileInfo::exists(glyph->GetURL()));
    const QList<TZorvBaseIconAsset *> &recent = GetIconManager()->SvgLibrary()->GetIconTags()->GetRecent()->List;
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(recent.first(), glyph);
}

namespace {

/** The window's own path for a click: through the window that shows the widget. */
void WindowClick(QWidget *AWidget, QPoint APos)
{
    // Sending the events to the window lets Qt choose the receiving widget and move the focus as
    // it does for a real click. Events sent straight to a widget would skip that. The widget's
    // window must already be shown, as there is no window handle before.
    QWidget *top = AWidget->window();
    QTest::mouseMove(top->windowHandle(), AWidget->mapTo(top, APos));
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, AWidget->mapTo(top, APos));
    QCoreApplication::processEvents();
}

/** Keys typed where the program's keys go now. */
void WindowType(TFrm_Main &AWindow, const QString &AText)
{
    // The focus window is asked for anew at each letter, because typing can open the result list
    // and change where keys go. The main window is used when no window has the focus. Characters
    // are sent as Latin-1, so the text must stay within that range.
    for (QChar c : AText) {
        QWindow *focus = QGuiApplication::focusWindow();
        QTest::keyClick(focus ? focus : AWindow.windowHandle(), c.toLatin1());
    }
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(MainIconPanelTest, TheResultListClosesWhenThePageIsClickedAndAddsNoIconThere)
{
    // A search's list open, then a click on the page's empty space (the box
    // loses the focus, the selection goes): nothing of the list stays, Escape and a click where
    // it stood place nothing.
    TFrm_Main &w = ShowWindow();
    OpenEmptyPage(w, IconControl(QStringLiteral("G"), 0, 100, QString(), 0xE900, QStringLiteral("zvLine")));
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    TFrame_IconPanel *panel = OpenIconsTab(w);
    ASSERT_NE(panel, nullptr);
    TVaskSearchEdit *edit = panel->VectorIcons()->SearchEdit();
    WindowClick(edit, edit->rect().center());
    WindowType(w, QStringLiteral("user"));
    // An open list is not enough, since it could still show an earlier search. The stopped timer
    // means that no further search is waiting.
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->IsDropDownOpen() && !edit->SearchTimer()->isActive(); }, 10000));
    TSearchListView *rows = edit->ListView();
    // Kept in screen coordinates while the list is open, so the same spot can be clicked after the
    // list has gone.
    const QPoint where = rows->mapToGlobal(rows->ItemRect(0).center());
    // Thirty pixels in from the lower right corner, far from the icon near the top left, so the
    // click hits empty page.
    WindowClick(worker->viewport(), QPoint(worker->viewport()->width() - 30, worker->viewport()->height() - 30));
    EXPECT_FALSE(edit->IsDropDownOpen()) << "the list outlives the click on the page";
    QTest::keyClick(w.windowHandle(), Qt::Key_Escape);
    // If the list were still open, the click has to go to it so that a wrong pick shows up in the
    // icon count. Otherwise the main window gets the click at that spot.
    QWidget *there = edit->IsDropDownOpen() ? static_cast<QWidget *>(rows) : &w;
    WindowClick(there, there->mapFromGlobal(where));
    EXPECT_FALSE(edit->IsDropDownOpen());
    EXPECT_EQ(worker->RootGroup()->GetComCount(), 1) << "no icon is added at the page's corner";
}

TEST_F(MainIconPanelTest, AResultPickedWhileTheNextSearchWaitsLeavesTheListClosedForGood)
{
    TFrm_Main &w = ShowWindow();
    OpenEmptyPage(w, IconControl(QStringLiteral("G"), 0, 100, QString(), 0xE900, QStringLiteral("zvLine")));
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    TZorvComponent *icon = worker->RootGroup()->GetComByID(QStringLiteral("G"), false);
    ASSERT_NE(icon, nullptr);
    // With the icon selected, the picked result changes it and the count stays at one. Without a
    // selection a pick would add a second icon.
    WindowClick(worker->viewport(), worker->mapFromScene(icon->mapToScene(icon->boundingRect().center())));
    ASSERT_EQ(worker->RootGroup()->SelItems().size(), 1);
    TFrame_IconPanel *panel = OpenIconsTab(w);
    ASSERT_NE(panel, nullptr);
    TVaskSearchEdit *edit = panel->VectorIcons()->SearchEdit();
    WindowClick(edit, edit->rect().center());
    WindowType(w, QStringLiteral("use"));
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->IsDropDownOpen() && !edit->SearchTimer()->isActive(); }, 10000));
    // The last letter's search waits for its pause while the first result is clicked (the
    // pause made long, so that no busy machine ends it before the click).
    QTimer *pause = edit->SearchTimer();
    const int shortPause = pause->interval();
    // Changed while the timer is idle, so it takes effect when the next letter starts it.
    pause->setInterval(60000);
    WindowType(w, QStringLiteral("r"));
    ASSERT_TRUE(pause->isActive());
    // These are still the results for "use", as the search for "user" has not run. The glyph is
    // read before the click, because picking may clear the results.
    auto *glyph = dynamic_cast<TZorvSvgAsset *>(static_cast<TIconSearchData *>(edit->SearchResults().first())->GetAsset());
    ASSERT_NE(glyph, nullptr);
    TSearchListView *rows = edit->ListView();
    const QRect firstRow = rows->ItemRect(0);
    WindowClick(rows, firstRow.center());
    const QString applied = Saved(worker);
    EXPECT_TRUE(applied.contains(QStringLiteral("<iconCode>%1</iconCode>").arg(glyph->Code()))) << applied.toStdString();
    // The pause ends as it would have: a search still waiting does not bring the list back.
    pause->setInterval(shortPause);
    // Changing the interval of a running QTimer restarts it, so a search that is still waiting
    // ends soon after. If the pick stopped the timer, this wait returns at once; the list must
    // stay closed in both cases.
    EXPECT_TRUE(QTest::qWaitFor([edit] { return !edit->SearchTimer()->isActive(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(edit->IsDropDownOpen());
    // A click on the page's empty space, then one where the list was: nothing stands there,
    // no icon is added.
    const QPoint where = rows->mapToGlobal(firstRow.center());
    WindowClick(worker->viewport(), QPoint(worker->viewport()->width() - 30, worker->viewport()->height() - 30));
    // The empty selection shows that the click reached the page. From here on a pick would add an
    // icon, which makes the unchanged count below meaningful.
    EXPECT_TRUE(worker->RootGroup()->SelItems().isEmpty());
    QWidget *there = edit->IsDropDownOpen() ? static_cast<QWidget *>(rows) : &w;
    WindowClick(there, there->mapFromGlobal(where));
    EXPECT_FALSE(edit->IsDropDownOpen());
    EXPECT_EQ(worker->RootGroup()->GetComCount(), 1);
}

// Drags through the window of the result list, so the page does not receive the events itself: the
// list has to pass the drop on to the page.
TEST_F(MainIconPanelTest, AGlyphDraggedOutOfTheResultListLandsWhereItIsDropped)
{
    TFrm_Main &w = ShowWindow();
    OpenEmptyPage(w);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    TFrame_IconPanel *panel = OpenIconsTab(w);
    ASSERT_NE(panel, nullptr);
    TVaskSearchEdit *edit = panel->VectorIcons()->SearchEdit();
    WindowClick(edit, edit->rect().center());
    WindowType(w, QStringLiteral("arrow"));
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->IsDropDownOpen() && !edit->SearchTimer()->isActive(); }, 10000));
    auto *glyph = dynamic_cast<TZorvSvgAsset *>(static_cast<TIconSearchData *>(edit->SearchResults().first())->GetAsset());
    ASSERT_NE(glyph, nullptr);

    // Pressed on the first row, moved out of the list and released over the page: the list holds
    // the mouse all the while, as a pressed list does.
    TSearchListView *rows = edit->ListView();
    QWidget *list = rows->window();
    QWindow *listWindow = list->windowHandle();
    const QPoint press = rows->mapTo(list, rows->ItemRect(0).center());
    // The drop point: the middle of the work area.
    const QPoint onView(worker->viewport()->width() / 2, worker->viewport()->height() / 2);
    // The drop point is computed backwards, from view pixels to scene to group. The result is
    // rounded because the icon is expected on whole units: 412.4 becomes 412 and 412.5 becomes
    // 413.
    const QPointF inGroup = worker->ActiveGroup()->mapFromScene(worker->mapToScene(onView));
    const QPointF landing(std::round(inGroup.x()), std::round(inGroup.y()));
    const QPoint global = worker->viewport()->mapToGlobal(onView);
    // If the list covered the drop point, the release would fall inside the list and the test
    // would prove nothing about leaving it.
    ASSERT_FALSE(QRect(list->mapToGlobal(QPoint(0, 0)), list->size()).contains(global)) << "the drop point is in sight";
    // Expressed in the list window's coordinates, as its events require. The point lies outside
    // the window, so it may be negative or larger than the window's size.
    const QPoint drop = list->mapFromGlobal(global);
    QTest::mousePress(listWindow, Qt::LeftButton, {}, press);
    // The first move stays short and starts the drag; both states are checked here, before the
    // pointer goes on to the page.
    QTest::mouseMove(listWindow, press + QPoint(24, 0));
    EXPECT_TRUE(w.IsDragDrop());
    EXPECT_TRUE(w.IsPageDropLayerVisible());
    QTest::mouseMove(listWindow, drop);
    QTest::mouseRelease(listWindow, Qt::LeftButton, {}, drop);
    QCoreApplication::processEvents();

    TZorvGroup *root = worker->RootGroup();
    ASSERT_EQ(root->GetComCount(), 1);
    EXPECT_EQ(root->Items().first()->TypeID(), QStringLiteral("Icon"));
    EXPECT_EQ(root->Items().first()->pos(), landing);
    const QString after = Saved(worker);
    EXPECT_TRUE(after.contains(QStringLiteral("<iconCode>%1</iconCode>").arg(glyph->Code()))) << after.toStdString();
    EXPECT_FALSE(edit->IsDropDownOpen()) << "a result used closes the list";
    EXPECT_FALSE(w.IsPageDropLayerVisible());
    EXPECT_FALSE(w.IsDragDrop());
}

TEST_F(MainIconPanelTest, ASearchThatFindsNothingSaysSoAndPlacesNothing)
{
    // Created before the window, so the note is built from the English texts, and kept until the
    // test ends.
    TEnglishMessageTexts English;
    TFrm_Main &w = ShowWindow();
    OpenEmptyPage(w);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    TFrame_IconPanel *panel = OpenIconsTab(w);
    ASSERT_NE(panel, nullptr);
    TVaskSearchEdit *edit = panel->VectorIcons()->SearchEdit();
    WindowClick(edit, edit->rect().center());
    WindowType(w, QStringLiteral("qqzzx"));
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->IsDropDownOpen() && !edit->SearchTimer()->isActive(); }, 10000))
        << "the list says what was looked for";
    EXPECT_TRUE(edit->SearchResults().isEmpty());
    EXPECT_EQ(edit->ShownNote(), FormatMsg(msgSearchNothingFound, {QStringLiteral("qqzzx")}));
    EXPECT_TRUE(edit->ShownNote().contains(QStringLiteral("qqzzx")));
    // The note is not counted as a row. ItemRect(0) below still serves as the place to click,
    // where a first row would be.
    EXPECT_EQ(edit->ListView()->ShowCount(), 0);
    zvtest::SaveShot(edit->Popup()->grab().toImage(), QStringLiteral("icon-search-nothing-found.png"));
    // Neither Enter nor a click on the line places anything.
    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    WindowClick(edit->ListView(), edit->ListView()->ItemRect(0).center());
    EXPECT_EQ(worker->RootGroup()->GetComCount(), 0);
    // A text that finds again shows rows, without the line.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(w.windowHandle(), Qt::Key_Backspace);
    WindowType(w, QStringLiteral("arrow"));
    ASSERT_TRUE(QTest::qWaitFor([edit] { return !edit->SearchResults().isEmpty() && !edit->SearchTimer()->isActive(); }, 10000));
    EXPECT_TRUE(edit->ShownNote().isEmpty());
    EXPECT_GT(edit->ListView()->ShowCount(), 0);
}
