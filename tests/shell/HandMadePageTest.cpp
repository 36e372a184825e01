// A page made by hand, opened in the real window: what a designer does without
// editing it leaves its entry in the file as stored, and the canvas still shows
// a popup above the components stored after it.
#include "MainWindowFixture.h"

#include "TestSupport.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <controls/VaskTabButtons.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UAppRuntimeOptions.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvProjectTree.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using zvtest::MainWindowFixture;

// These IDs tie three places together: the page elements in the project text, the names of the
// entries in the archive, and the lookup of tree rows. The first page carries the controls under
// test, the second exists to be switched to and edited.
const char *const kPageID = "C7510000-0000-4000-8000-000000000001";
const char *const kOtherID = "C7510000-0000-4000-8000-000000000002";

/** A popup stored below two components (a hand-made page, or one another program
 *  wrote), a label whose font family is left empty and whose line spacing is
 *  not the one its font measures. */
const char *const kControls =
    R"(<controls>)"
    R"(<control controlID="B" controlTypeID="Button" x="40" y="100" w="120" h="40" zOrder="0"/>)"
    R"(<control controlID="POP" controlTypeID="PopupPanel" x="300" y="100" w="200" h="150" zOrder="1"><controlProperties><groupChildrenDescriptors><control controlID="POP_C" controlTypeID="PopupPanelContent" x="0" y="0" w="200" h="150" zOrder="0"/></groupChildrenDescriptors></controlProperties></control>)"
    R"(<control controlID="L" controlTypeID="Label" x="40" y="200" w="200" h="24" zOrder="2"><controlProperties><basic/><textSet textSize="14" lineSpacing="18" useDefaultTextSize="False"><font family=""/><text>Hello</text></textSet></controlProperties></control>)"
    R"(<control controlID="N" controlTypeID="Button" x="600" y="400" w="120" h="40" zOrder="3"/>)"
    R"(</controls>)";

// Missing parent folders are created first, because QFile does not make them. A failed assertion
// returns from this helper alone, so the caller carries on after it.
void WriteText(const QString &APath, const QString &AText)
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AText.toUtf8());
}

// Gives the raw bytes of one archive entry, or an empty array when the archive has no entry of
// that name.
QByteArray FileEntry(const QString &AFile, const QString &AName)
{
    TZipFileEx zip;
    zip.Open(AFile, zmRead);
    QByteArray bytes;
    if (zip.FileNames().contains(AName))
        zip.Read(AName, bytes);
    zip.Close();
    return bytes;
}

class HandMadePage : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
        Boxes.Fallback = arYes;
    }
    void TearDown() override
    {
        // The window is missing if a test stopped before showing it. Otherwise the project is
        // closed while the window and the base fixture still exist.
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        MainWindowFixture::TearDown();
        // Put back last, so that option changes made while the project and the window go away are
        // undone too.
        TAppRuntimeOptions::SetValues(FRunTimeOptions);
    }
    // The initializer runs when the fixture is constructed, before SetUp, so the snapshot holds
    // the options as they were before this test touched anything.
    QVariantMap FRunTimeOptions = TAppRuntimeOptions::Values();

    // For kPageID this gives ZBX/C7510000-0000-4000-8000-000000000001.zbx, the path used both in
    // the folder that is zipped and inside the archive.
    static QString Entry(const char *AID) { return QStringLiteral("ZBX/%1.zbx").arg(QString::fromLatin1(AID)); }

    // Builds the project as a plain folder, zips it, keeps the page's bytes as the baseline, then
    // opens the archive in the real window.
    TFrm_Main &Open()
    {
        const QString dir = Dir.filePath(QStringLiteral("handmade"));
        const QString page = QString::fromLatin1(kPageID), other = QString::fromLatin1(kOtherID);
        // The first page is marked isLastOpen, and the tests look up its components straight after
        // opening, without clicking its row.
        WriteText(dir + QStringLiteral("/Main.zvk"),
                  QStringLiteral("<project version=\"2.4\" name=\"Hand Made\" ID=\"C7510000-0000-4000-8000-0000000000AA\">\n"
                                 "  <params>\n"
                                 "    <pageParam version=\"4.6\" minAllowVersion=\"4.6\" />\n"
                                 "    <projectParam version=\"2.4\" minAllowVersion=\"2.4\" platform=\"MtWeb\" "
                                 "pageSize=\"(1200,800)\" backgroundColor=\"4294967295\" fontSize=\"14\" fontFamily=\"Arial\" "
                                 "projectType=\"ptPersonalProject\" />\n"
                                 "    <previewParam version=\"1.0\" />\n"
                                 "    <colorParam version=\"1.0\" />\n"
                                 "  </params>\n"
                                 "  <pages>\n"
                                 "    <page name=\"Shop\" ID=\"%1\" expanded=\"False\" isLastOpen=\"True\" status=\"psWhite\" "
                                 "isfolder=\"False\" />\n"
                                 "    <page name=\"Other\" ID=\"%2\" expanded=\"False\" status=\"psWhite\" isfolder=\"False\" />\n"
                                 "  </pages>\n"
                                 "</project>\n")
                      .arg(page, other));
        WriteText(dir + QLatin1Char('/') + Entry(kPageID),
                  QStringLiteral("<zizaze version=\"4.6\" minAllowVersion=\"4.6\" ID=\"%1\">\n  %2\n  <param/>\n</zizaze>\n")
                      .arg(page, QString::fromLatin1(kControls)));
        WriteText(dir + QLatin1Char('/') + Entry(kOtherID),
                  QStringLiteral("<zizaze version=\"4.6\" minAllowVersion=\"4.6\" ID=\"%1\">\n  <controls><control "
                                 "controlID=\"O\" controlTypeID=\"Button\" x=\"40\" y=\"40\" w=\"120\" h=\"40\" "
                                 "zOrder=\"0\"/></controls>\n  <param/>\n</zizaze>\n")
                      .arg(other));
        File = Dir.filePath(QStringLiteral("handmade.zv"));
        TZipFileEx::ZipDirectoryContents(File, dir);
        // Read before the window opens the archive, so the later comparisons are against bytes the
        // program has had no chance to rewrite.
        Stored = FileEntry(File, Entry(kPageID));
        TFrm_Main &w = ShowWindow();
        // Key presses sent by the tests, the save shortcut among them, need an active window to be
        // handled as a user's would be.
        QApplication::setActiveWindow(&w);
        w.OpenProjectFromFile(File, true);
        QApplication::processEvents();
        return w;
    }

    // Asked of the window at each use rather than kept, since tests switch pages and reopen the
    // project in between.
    TZorvPageWorker *Worker() const { return Window->PageWorker(); }
    bool IsModified() const { return Window->ProjectManager() && Window->ProjectManager()->CanSave(); }
    // Searches the page now shown, so a component of the other page is found after its row has
    // been clicked.
    TZorvComponent *Com(const char *AID) const
    {
        return Worker()->RootGroup()->GetComByID(QString::fromLatin1(AID), false);
    }
    // Maps a point in the component's own coordinates to the viewport, where mouse events are
    // sent. A null point stands for the centre, so exactly (0, 0) cannot be asked for; a point
    // outside the component is allowed.
    QPoint At(TZorvComponent *ACom, QPointF AInside = {}) const
    {
        const QPointF local = AInside.isNull() ? ACom->LocalRect().center() : AInside;
        return Worker()->mapFromScene(ACom->mapToScene(local));
    }
    void ClickComponent(const char *AID)
    {
        TZorvComponent *c = Com(AID);
        ASSERT_TRUE(c) << AID;
        // Scrolling changes the mapping from scene to viewport, so it has to come before At()
        // works out the click position.
        Worker()->ensureVisible(c, 20, 20);
        QApplication::processEvents();
        QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, At(c));
        QApplication::processEvents();
    }
    void ClickRow(const char *AID, Qt::MouseButton AButton = Qt::LeftButton)
    {
        auto *tree = dynamic_cast<TZorvProjectTree *>(Window->ProjectManager()->Display());
        ASSERT_TRUE(tree);
        TZorvTreeViewItem *item = tree->FindTreeViewItem(Doc()->FindPageByID(QString::fromLatin1(AID)));
        ASSERT_TRUE(item);
        // The row's rectangle is in viewport coordinates, so it is taken after the scroll. The
        // click lands 30 pixels in from the row's left edge, at mid height.
        tree->scrollToItem(item);
        QApplication::processEvents();
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), AButton, {}, QPoint(r.left() + 30, r.center().y()));
        QApplication::processEvents();
    }
    void Save()
    {
        QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
    }

    QString File;
    QByteArray Stored;
};

TEST_F(HandMadePage, APopupStoredBelowOthersIsShownOnTopAndTheUneditedPageSavesAsStored)
{
    Open();
    ASSERT_TRUE(Worker());
    // Opening alone, with the popup raised on the canvas, must not count as an edit; otherwise the
    // check after the clicks would say nothing about them.
    ASSERT_FALSE(IsModified());
    // The canvas raises the popup above what was stored after it.
    TZorvComponent *popup = Com("POP");
    ASSERT_TRUE(popup);
    // The popup is stored with zOrder 1 but must hold the last index among the root's items.
    EXPECT_EQ(popup->ZOrder(), int(Worker()->RootGroup()->Items().size()) - 1);
    EXPECT_GT(popup->zValue(), Com("N")->zValue());

    ClickComponent("N");
    ClickComponent("B");
    // With N at (600, 400) the offset gives page point (400, 460), below the popup's lower edge at
    // 250 and left of N.
    QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, At(Com("N"), QPointF(-200, 60))); // the empty page
    QApplication::processEvents();
    ClickRow(kOtherID);
    ClickRow(kPageID);
    EXPECT_FALSE(IsModified());
    // Something else edited, so that the save writes the project.
    ClickRow(kOtherID);
    ClickComponent("O");
    QTest::keyClick(Worker(), Qt::Key_Right);
    QApplication::processEvents();
    // Without a real edit the save might write nothing, and the comparison below would pass on an
    // untouched file.
    ASSERT_TRUE(IsModified());
    Save();
    ASSERT_FALSE(IsModified());
    EXPECT_EQ(FileEntry(File, Entry(kPageID)).toStdString(), Stored.toStdString());
}

// The canvas order and the stored order differ for the popup; an edit to N has the page written
// anew, and the popup must still come second in it.
TEST_F(HandMadePage, AnEditedPageKeepsThePopupWhereItWasStored)
{
    Open();
    ASSERT_TRUE(Worker());
    ClickComponent("N");
    QTest::keyClick(Worker(), Qt::Key_Right);
    QApplication::processEvents();
    Save();
    ASSERT_FALSE(IsModified());
    const QByteArray saved = FileEntry(File, Entry(kPageID));
    // The closing quote in the pattern keeps POP from matching POP_C, the popup's content.
    const qsizetype b = saved.indexOf("controlID=\"B\""), pop = saved.indexOf("controlID=\"POP\""),
                    l = saved.indexOf("controlID=\"L\""), n = saved.indexOf("controlID=\"N\"");
    // indexOf gives -1 for a missing control, which would slip through the order check below as a
    // smallest position.
    ASSERT_TRUE(b >= 0 && pop >= 0 && l >= 0 && n >= 0) << saved.toStdString();
    EXPECT_TRUE(b < pop && pop < l && l < n) << saved.toStdString();
    // Reopened, the popup is on top again.
    Window->CloseProject(false);
    Window->OpenProjectFromFile(File, true);
    QApplication::processEvents();
    ASSERT_TRUE(Worker());
    EXPECT_EQ(Com("POP")->ZOrder(), int(Worker()->RootGroup()->Items().size()) - 1);
    // One press of the right arrow moved N from 600 to 601, so this shows the edit itself reached
    // the file.
    EXPECT_EQ(Com("N")->X(), 601);
}

// The label's empty font family and its line spacing of 18 are values a property panel could fill
// in or recompute merely by showing them. Both would show up as a modified project or as changed
// bytes.
TEST_F(HandMadePage, TheInteractionsTabMarksNothingAndKeepsTheLabelsFont)
{
    TFrm_Main &w = Open();
    ASSERT_TRUE(Worker());
    ClickComponent("L");
    auto *box = w.findChild<TZorvPropPanelContainer *>();
    ASSERT_TRUE(box);
    // Goes to the second tab and back to the first, with the label still selected.
    QTest::mouseClick(box->SwitchBar()->Items()[1], Qt::LeftButton);
    QApplication::processEvents();
    QTest::mouseClick(box->SwitchBar()->Items()[0], Qt::LeftButton);
    QApplication::processEvents();
    // Moves the selection off the label before checking, so that changes made on leaving it are
    // caught as well.
    ClickComponent("B");
    EXPECT_FALSE(IsModified());
    // A save made for another page's edit writes this page as stored.
    ClickRow(kOtherID);
    ClickComponent("O");
    QTest::keyClick(Worker(), Qt::Key_Right);
    QApplication::processEvents();
    Save();
    EXPECT_EQ(FileEntry(File, Entry(kPageID)).toStdString(), Stored.toStdString());
}

} // namespace
