// The masters panel the project manager makes for a saved project with masters.

#include "TreeFixture.h"

#include <panels/UMasterDisplay.h>

#include <components/ZvComponentsRegistration.h>
#include <controls/VaskSearchEdit.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvPageDocument_new.h>

#include "ScopedMessageTexts.h"
#include "TestSupport.h"
#include "ZvLocalService.h"

#include <QLabel>
#include <QLineEdit>
#include <foundation/UZorvLanguage.h>
#include <QMenu>

using namespace zvtest;

namespace {

/** The main window's side of the project events: what the panel asks of it. */
class TMasterEvents : public IProjectEvents
{
public:
    // The records below let a test compare what the panel reported, in order, with what it
    // expected.
    void DoProjectPageChangeEvent(TZorvPage *, TPageChangeMode AMode) override { Modes << AMode; }
    bool DoProjectBeforeSaveAs(const QString &) override { return true; }
    void DoProjectAfterSaveAs(const QString &) override {}
    void DoProjectMasterMouseEvent(QObject *, TMasterMouseEvent AEvent) override { Mouse << AEvent; }
    // Keeps the title and not the pointer, so the record stays readable after the master is gone.
    void DoProjectCreateMasterEvent(TZorvMasterPage *AMaster) override { Placed << AMaster->Title(); }
    void DoProjectPageEvent(TZorvAbstractNode *, TZorvPageEvent) override {}
    void DoProjectSaveEvent(TProjectSaveEvent, TProjectSaveStorageType) override {}
    void DoProjectBuildPageThumbEvent() override {}
    void DoProjectModifiedChangeEvent() override {}
    void DoProjectCloseEvent() override {}
    void DoProjectReloadEvent() override {}
    void DoProjectClearCurrentPageEvent() override {}
    void DoProjectCreateImagePageEvent(TZorvPage *, const QString &) override {}

    QList<TPageChangeMode> Modes;
    QList<TMasterMouseEvent> Mouse;
    QStringList Placed;
};

// Opens projects whose masters panel lives in MastersHost and whose events go to the recorder. The
// panel, masters and rows are looked up afresh by each helper, because closing, reopening and
// refreshing can replace them.
class MasterDisplayTest : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        MastersHost.resize(260, 400);
    }
    void TearDown() override
    {
        // Closing may leave objects waiting in deleteLater. They are deleted here, before the base
        // fixture takes down what they may still use.
        PM->CloseProject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TreeFixture::TearDown();
    }
    /** Masters "Header", "Footer.v2" and "Side"; Header used by P1 and A/a1. */
    void OpenWithMasters()
    {
        // Set inside the lambda, where the references to the two pages are added to it.
        TZorvMasterPage *Header = nullptr;
        Open([&](TZorvDocument *D) {
            TZorvModule *A = D->AddModule(D->GetMainModule(), QStringLiteral("A"));
            TZorvPage *a1 = D->AddPage(A, QStringLiteral("a1"));
            Header = D->AddMaster(QStringLiteral("Header"));
            D->AddMaster(QStringLiteral("Footer.v2"));
            D->AddMaster(QStringLiteral("Side"));
            Header->AddPageReference(D->GetFirstPage()->ID(), 1);
            Header->AddPageReference(a1->ID(), 2);
        });
        // Opened again with the panel's parent, as the main window does.
        const QString File = PM->FileName();
        // The file name is read before this call because closing ends the project it belongs to.
        PM->CloseProject();
        ASSERT_TRUE(PM->OpenProject(&Host, &MastersHost, File, false));
        // Registered after the second opening, so the recorder holds nothing from building the
        // project.
        PM->Events().RegisterEvents(&Events);
        MastersHost.show();
        Panel()->resize(MastersHost.size());
        QCoreApplication::processEvents();
    }
    // Asked of the manager each time, since a reopened project has another panel; null when the
    // manager has none of this type.
    TFrame_MasterDisplay *Panel() const { return dynamic_cast<TFrame_MasterDisplay *>(PM->Masters()); }
    QStringList Titles() const
    {
        QStringList R;
        for (int i = 0; i < Panel()->List()->count(); ++i)
            R << Panel()->List()->item(i)->text();
        return R;
    }
    // Finds a master by its exact title, the first one if titles repeat, and gives null when there
    // is none. The tests use that null to show that a master was deleted.
    TZorvMasterPage *Master(const QString &ATitle) const
    {
        for (TZorvAbstractNode *N : Doc()->MasterModule()->AllNodeItems())
            if (N->Title() == ATitle)
                return dynamic_cast<TZorvMasterPage *>(N);
        return nullptr;
    }
    // The row is found through its master and not through its text, so a test can compare the text
    // with the title.
    QListWidgetItem *Row(const QString &ATitle) const { return Panel()->ItemOf(Master(ATitle)); }
    // The point is in the viewport's coordinates, so clicks have to be sent to the viewport and
    // not to the list.
    QPoint At(const QString &ATitle) const { return Panel()->List()->visualItemRect(Row(ATitle)).center(); }
    /** The rename the box puts off until it has closed has run. */
    static void WaitRename() { ASSERT_TRUE(zvtest::PassTimersDueWithin(50)); }

    QWidget MastersHost;
    TMasterEvents Events;
};

} // namespace

TEST_F(MasterDisplayTest, TheManagerMakesThePanelListingTheMasters)
{
    OpenWithMasters();
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->parentWidget(), &MastersHost);
    // The module's order: as made, until a sort order is chosen.
    EXPECT_EQ(Titles(), QStringList({"Header", "Footer.v2", "Side"}));
    zvtest::SaveShot(Panel()->grab(), QStringLiteral("masters-panel.png"));
}

TEST_F(MasterDisplayTest, ColumnsFollowTheWidth)
{
    OpenWithMasters();
    struct Case
    {
        int Width;
        int Columns;
    };
    // The list gets 3, 2 and 1 columns, which is about 83, 119 and 119 pixels for each.
    for (const Case &c : {Case{250, 3}, Case{239, 2}, Case{119, 1}}) {
        Panel()->List()->setFixedWidth(c.Width);
        // The panel is 20 pixels wider than its list so that the fixed width fits; the width check
        // below confirms it before the columns are counted.
        Panel()->resize(c.Width + 20, 400);
        QCoreApplication::processEvents();
        EXPECT_EQ(Panel()->List()->width(), c.Width);
        EXPECT_EQ(Panel()->ColumnCount(), c.Columns) << c.Width;
    }
}

TEST_F(MasterDisplayTest, AnUnusedMasterIsDeletedAUsedOneIsKeptWithItsPages)
{
    OpenWithMasters();
    // Side has no page references, so the Delete key removes it without a message box.
    Panel()->List()->setCurrentItem(Row("Side"));
    QTest::keyClick(Panel()->List(), Qt::Key_Delete);
    EXPECT_EQ(Titles(), QStringList({"Header", "Footer.v2"}));
    EXPECT_EQ(Master("Side"), nullptr);
    EXPECT_TRUE(Boxes.Texts.isEmpty());

    Panel()->List()->setCurrentItem(Row("Header"));
    // Fixed words while this object lives, so the box can be compared without depending on the
    // installed language.
    TScopedMessageTexts Words({{msgMasterCannotRemove, QStringLiteral("Cannot remove this master.")},
                               {msgMasterUsedByPages, QStringLiteral("This master is used by the following page(s): ")}});
    Panel()->DeleteMaster(Master("Header"));
    EXPECT_EQ(Titles(), QStringList({"Header", "Footer.v2"}));
    ASSERT_EQ(Boxes.Texts.size(), 1);
    // One line per using page: its path in the page tree.
    EXPECT_EQ(Boxes.Titles.first(), QStringLiteral("Cannot remove this master."));
    const QStringList Lines = Boxes.Texts.first().split(QStringLiteral("\r\n"));
    // The text splits at its two "\r\n" into the heading and one line for each page. The heading
    // keeps a bare "\n" of its own, which does not split. A/a1 comes before P1 although P1's
    // reference was added first.
    ASSERT_EQ(Lines.size(), 3) << Boxes.Texts.first().toStdString();
    EXPECT_EQ(Lines[0], QStringLiteral("This master is used by the following page(s): \n"));
    EXPECT_TRUE(Lines[1].endsWith(QLatin1String("/A/a1"))) << Lines[1].toStdString();
    EXPECT_TRUE(Lines[2].endsWith(QLatin1String("/P1"))) << Lines[2].toStdString();
}

TEST_F(MasterDisplayTest, RenameByEnterEscapeAndLeaving)
{
    OpenWithMasters();
    QListWidget *L = Panel()->List();
    L->setCurrentItem(Row("Side"));
    QTest::keyClick(L, Qt::Key_F2);
    // The same edit box serves each rename in this test, so the pointer is kept across them.
    QLineEdit *E = Panel()->RenameEdit();
    ASSERT_TRUE(E->isVisible());
    EXPECT_EQ(E->text(), QStringLiteral("Side"));
    zvtest::SaveShot(Panel()->grab(), QStringLiteral("masters-rename.png"));
    E->setText(QStringLiteral("  Side  ")); // the same after trimming
    QTest::keyClick(E, Qt::Key_Return);
    WaitRename();
    EXPECT_FALSE(E->isVisible());
    EXPECT_EQ(Master("Side")->Title(), QStringLiteral("Side"));

    QTest::keyClick(L, Qt::Key_F2);
    E->setText(QStringLiteral("Gone"));
    QTest::keyClick(E, Qt::Key_Escape);
    // Waits although nothing should be renamed: a rename put off until the box closes would
    // otherwise come after the check and go unnoticed.
    WaitRename();
    EXPECT_NE(Master("Side"), nullptr);

    // Leaving the box renames; a dot is kept.
    QTest::keyClick(L, Qt::Key_F2);
    E->setText(QStringLiteral("Side.v3"));
    // Moving the focus to the list is what ends this edit; no key is pressed.
    L->setFocus();
    // The rename runs once the box has let the focus go.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Master("Side.v3") != nullptr; }, 10000));
    EXPECT_NE(Master("Side.v3"), nullptr);
    EXPECT_EQ(Row("Side.v3")->text(), QStringLiteral("Side.v3"));

    // A slash is refused and the row keeps its title.
    L->setCurrentItem(Row("Side.v3"));
    QTest::keyClick(L, Qt::Key_F2);
    E->setText(QStringLiteral("Side/4"));
    QTest::keyClick(E, Qt::Key_Return);
    // The refusal can be judged only after the delayed rename had its chance to run.
    WaitRename();
    EXPECT_NE(Master("Side.v3"), nullptr);
    EXPECT_EQ(Row("Side.v3")->text(), QStringLiteral("Side.v3"));
}

TEST_F(MasterDisplayTest, TilesSizedWhileHiddenShowTheirPictureAndNameWhenShown)
{
    OpenWithMasters();
    // The panel sized while it is hidden (another tab of the left panel in front), then shown.
    MastersHost.hide();
    // Each pass sizes the panel while its host is hidden, shows it, checks it and hides it again,
    // first wide and then narrow.
    for (int width : {560, 260}) {
        MastersHost.resize(width, 400);
        Panel()->resize(MastersHost.size());
        MastersHost.show();
        QCoreApplication::processEvents();
        // Footer.v2 is the longest of the three titles, so if it fits its tile the others do too.
        const QRect tile = Panel()->List()->visualItemRect(Row("Footer.v2"));
        EXPECT_GE(tile.width(), 75) << width;
        EXPECT_LE(tile.width(), TFrame_MasterDisplay::ColumnWidth) << width;
        EXPECT_GE(Panel()->List()->iconSize().width(), 60) << "a readable picture";
        // The name fits its tile without being cut.
        QFont f = Panel()->List()->font();
        f.setPixelSize(11);
        // The name, measured at 11 pixels, has to stay narrower than the tile less 22 pixels; a
        // tile of 80 leaves it less than 58.
        EXPECT_LT(QFontMetrics(f).horizontalAdvance(QStringLiteral("Footer.v2")), tile.width() - 22);
        EXPECT_TRUE(Panel()->List()->viewport()->rect().contains(tile)) << "inside the list";
        zvtest::SaveShot(Panel()->grab(), QStringLiteral("masters-panel-%1.png").arg(width));
        MastersHost.hide();
    }
    MastersHost.show();
}

TEST_F(MasterDisplayTest, ADoubleClickOrASearchHitPlacesAMaster)
{
    OpenWithMasters();
    QWidget *V = Panel()->List()->viewport();
    QTest::mouseClick(V, Qt::LeftButton, Qt::NoModifier, At("Header"));
    // Compared before the double click, which sends mouse events of its own.
    EXPECT_EQ(Events.Mouse, (QList<TMasterMouseEvent>{evtMouseDown, evtMouseUp}));
    QTest::mouseDClick(V, Qt::LeftButton, Qt::NoModifier, At("Header"));
    EXPECT_EQ(Events.Placed, QStringList({"Header"}));
    // Empty space below the rows places nothing.
    QTest::mouseDClick(V, Qt::LeftButton, Qt::NoModifier, QPoint(10, V->height() - 5));
    EXPECT_EQ(Events.Placed, QStringList({"Header"}));

    Panel()->SetSearchFocus();
    QFocusEvent In(QEvent::FocusIn);
    // The event is sent straight to the box, so the list of hits is filled even if the window
    // system does not give the test window the focus.
    QApplication::sendEvent(Panel()->SearchEdit(), &In);
    ASSERT_EQ(Panel()->Adapter()->GetCount(), 3);
    // Matched by its ending, so text in front of the title in the display name does not matter.
    ISearchData *Footer = nullptr;
    for (int i = 0; i < 3; ++i)
        if (Panel()->Adapter()->GetItem(i)->GetDisplayName().endsWith(QLatin1String("Footer.v2")))
            Footer = Panel()->Adapter()->GetItem(i);
    ASSERT_TRUE(Footer);
    EXPECT_EQ(Footer->GetKey(), QString());
    // Calls the box's handler directly, as if the hit had been chosen; the master is placed just
    // as by a double click.
    Panel()->SearchEdit()->OnSearchResult(Footer);
    EXPECT_EQ(Events.Placed, QStringList({"Header", "Footer.v2"}));
}

TEST_F(MasterDisplayTest, PinyinInitialsAreSearchedOnlyUnderChinese)
{
    OpenWithMasters();
    // The initials of this title are S and Y. The other titles, Header, Footer.v2 and Side, do not
    // contain "SY", so a match can come only from this one.
    Doc()->AddMaster(QStringLiteral("首页"));
    TMasterSearchAdapter A;
    for (bool Chinese : {false, true}) {
        // The same adapter is refreshed twice, so the second call must rebuild its entries with
        // the initials added.
        A.RefreshAdapters(PM.get(), Chinese);
        bool Found = false;
        for (int i = 0; i < A.GetCount(); ++i)
            Found = Found || A.GetItem(i)->GetMatchContent().contains(QLatin1String("SY"));
        EXPECT_EQ(Found, Chinese);
    }
    // The panel asks the interface's language.
    Panel()->IsChineseInterface = [] { return true; };
    QFocusEvent In(QEvent::FocusIn);
    QApplication::sendEvent(Panel()->SearchEdit(), &In);
    bool Found = false;
    for (int i = 0; i < Panel()->Adapter()->GetCount(); ++i)
        Found = Found || Panel()->Adapter()->GetItem(i)->GetMatchContent() == QStringLiteral("首页,SY");
    EXPECT_TRUE(Found);
}

TEST_F(MasterDisplayTest, TheSortMenuMarksTheOrderAndReSorts)
{
    OpenWithMasters();
    Panel()->UpdateSortMenu();
    // The mark is on the name although the rows still stand in the order they were made;
    // triggering the item is what sorts them, moving Footer.v2 before Header.
    EXPECT_TRUE(Panel()->SortByNameItem()->isChecked());
    EXPECT_FALSE(Panel()->SortByDateItem()->isChecked());
    Panel()->SortByNameItem()->trigger();
    EXPECT_EQ(Titles(), QStringList({"Footer.v2", "Header", "Side"}));
    Panel()->SortByDateItem()->trigger();
    EXPECT_EQ(Doc()->MasterModule()->SortType(), stSortByDate);
    // The marks are set by this call, so it is repeated before they are read.
    Panel()->UpdateSortMenu();
    EXPECT_TRUE(Panel()->SortByDateItem()->isChecked());
    EXPECT_FALSE(Panel()->SortByNameItem()->isChecked());
    // Only the number of rows is checked, not their order by date.
    EXPECT_EQ(Titles().size(), 3);
}

TEST_F(MasterDisplayTest, TextsFollowALanguageSwitchAndTitlesArePlain)
{
    OpenWithMasters();
    {
        TScopedMessageTexts Texts({{msgMaster, QStringLiteral("Masters")}, {msgDelete, QStringLiteral("Remove")}});
        // The replaced words are in force now, and the message makes the panel read its texts
        // again.
        TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TLanguageChangedMessage>());
        EXPECT_EQ(Panel()->Title()->text(), QStringLiteral("Masters"));
        EXPECT_EQ(Panel()->DeleteItem()->text(), QStringLiteral("Remove"));
    }
    // Sent after the scope has ended, so the panel goes back to the normal words.
    TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TLanguageChangedMessage>());
    EXPECT_EQ(Panel()->Title()->textFormat(), Qt::PlainText);
    // A title that looks like markup is shown as it is written.
    Master("Side")->SetTitle(QStringLiteral("<b>Side</b>"));
    // The title was set on the master itself, so the list is refreshed before its row is read.
    Panel()->RefreshMasters();
    EXPECT_EQ(Titles().last(), QStringLiteral("<b>Side</b>"));
    // Qt shows a tooltip that looks like HTML as rich text, so the tags are escaped to appear as
    // written.
    EXPECT_EQ(Row("<b>Side</b>")->toolTip(), QStringLiteral("&lt;b&gt;Side&lt;/b&gt;"));
}

TEST_F(MasterDisplayTest, ATileShowsTheContentOfAMasterWithNoStoredPicture)
{
    // The content below uses the Master and Image control types, so they are registered before it
    // is loaded.
    ZvRegisterComponents();
    // A red picture as the masters' content: a project read from elsewhere
    // stores no thumbnail for them.
    QImage Red(80, 40, QImage::Format_ARGB32);
    Red.fill(QColor(255, 0, 0));
    const QString RedFile = Dir.filePath(QStringLiteral("red.png"));
    // PNG loses no colour, so the file stays pure red for the pixel count.
    ASSERT_TRUE(Red.save(RedFile, "PNG"));
    // Builds a master holding one image that fills it. AID keeps the control IDs apart: "H" gives
    // MH and IH, "F" gives MF and IF. The path is escaped because a character such as "&" would
    // break the XML.
    const auto Content = [&](const QString &AID) {
        return QStringLiteral(R"(<control controlID="M%1" controlTypeID="Master" zOrder="0" x="0" y="0" w="80" h="40">)"
                              R"(<controlProperties><groupChildrenDescriptors>)"
                              R"(<control controlID="I%1" controlTypeID="Image" zOrder="0" x="0" y="0" w="80" h="40">)"
                              R"(<controlProperties><URL>%2</URL></controlProperties></control>)"
                              R"(</groupChildrenDescriptors></controlProperties></control>)")
            .arg(AID, RedFile.toHtmlEscaped());
    };
    Open([&](TZorvDocument *D) {
        D->AddMaster(QStringLiteral("Header"))->MasterDocument()->LoadFromXml(Content(QStringLiteral("H")));
        D->AddMaster(QStringLiteral("Footer"))->MasterDocument()->LoadFromXml(Content(QStringLiteral("F")));
    });
    const QString File = PM->FileName();
    PM->CloseProject();
    // Opened again from the file, so the tiles are made from what was saved and not from the
    // objects built above.
    ASSERT_TRUE(PM->OpenProject(&Host, &MastersHost, File, false));
    PM->Events().RegisterEvents(&Events);
    MastersHost.show();
    Panel()->resize(MastersHost.size());
    QCoreApplication::processEvents();

    const QImage Shot = Panel()->List()->viewport()->grab().toImage();
    for (const char *Title : {"Header", "Footer"}) {
        ASSERT_NE(Row(Title), nullptr) << Title;
        // Cut to the picture's bounds, because reading a pixel outside an image is not valid.
        const QRect Tile = Panel()->List()->visualItemRect(Row(Title)) & Shot.rect();
        int RedPixels = 0;
        for (int y = Tile.top(); y <= Tile.bottom(); ++y)
            for (int x = Tile.left(); x <= Tile.right(); ++x) {
                const QColor C = Shot.pixelColor(x, y);
                // The comparison adds 1 or 0. The limits leave room for red that was blended a
                // little when the picture was scaled.
                RedPixels += C.red() > 200 && C.green() < 60 && C.blue() < 60;
            }
        // The image has 80 x 40 = 3200 pixels; drawn at half size it would still give 800, well
        // over the limit.
        EXPECT_GT(RedPixels, 200) << Title;
    }
}
