// The interactions tab's link list and "Page link" section, in the right-hand
// panel over a real page editor of a project the project manager opened:
// the rows, what the section offers for each selection, the target line, the
// page tree that picks a target and the editor's answers (with undo).
#include "PropertyPanelsTestSupport.h"
#include "TreeFixture.h"

#include "TestSupport.h"
#include "ZvLocalService.h"

#include <components/UZorvGroup.h>
#include <components/UZorvGroupExts.h>
#include <components/ZvComponentsRegistration.h>
#include <controls/VaskAccordion.h>
#include <controls/VaskControls.h>
#include <controls/VaskTabButtons.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/ULinkDragButtons.h>
#include <editor/UUndo.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/UZorvStrArrays.h>
#include <interactions/FrameInteractivePanel.h>
#include <interactions/UAnimate.h>
#include <interactions/UInteractiveTargetComTreeSelector.h>
#include <panels/UPageLinkPanel.h>
#include <panels/UPropPanelContainer.h>

namespace {

using zvtest::TreeFixture;

// Fixture that builds a page worker and the property panel container side by side in one form,
// over page P1 of the standard project. A test makes components with Make, hands a selection to
// the container with Show, clicks as a user would and then reads the panel, the component and the
// undo count. Application-wide options and runtime values are saved in SetUp and put back in
// TearDown, because tests overwrite them.
class PageLinkPanel : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        // Saved before any test code runs, since the target page tree writes its last choice into
        // these values.
        FSavedRuntime = TAppRuntimeOptions::Values();
        ZvRegisterComponents();
        TPropertiesPanelData *o = GetAppOption()->Properties();
        // The order matters: TearDown puts the three flags back by index.
        FSaved = {o->IsShowComProperties, o->IsExpandLinkPanel, o->IsExpandInteractivePanel};
        // The flags are set before the container is built, so a test starts with the link section
        // open and the interaction editor closed, whatever ran before.
        o->IsShowComProperties = false;
        o->IsExpandLinkPanel = true;
        o->IsExpandInteractivePanel = false;
        Open(zvtest::StandardProject);
        Form = std::make_unique<QWidget>();
        Form->resize(1100, 760);
        Worker = new TZorvPageWorker(Doc()->ProjectParam().Params, Form.get());
        Worker->setGeometry(0, 0, 800, 700);
        Worker->SetDocument(Doc());
        // A pugi node is a handle into the document, so clearing this copy empties the page's own
        // control data. It has to happen before LoadPage, so that the page loads without the
        // project's controls.
        pugi::xml_node controls = Page("P1")->PageDocument()->ControlsData();
        XmlClearNode(controls);
        // A fatal failure here skips the test body but still runs TearDown. Box is null then, and
        // deleting null does nothing.
        ASSERT_TRUE(Worker->LoadPage(Page("P1"), false, false));
        Box = new TZorvPropPanelContainer(Form.get());
        Box->setGeometry(810, 0, 270, 740);
        Box->SetProjectManager(PM.get());
        BindPropPanelContainer(Box, Worker);
        // Visibility checks need this: a Qt widget counts as visible only when its ancestors are
        // shown too.
        Form->show();
        QApplication::setActiveWindow(Form.get());
    }
    void TearDown() override
    {
        // The container is bound to the worker, so it goes first, then the worker, then the form
        // that is parent to both. A deleted child leaves its parent's list, so resetting the form
        // does not delete either one twice.
        delete Box;
        delete Worker;
        Form.reset();
        TAppRuntimeOptions::SetValues(FSavedRuntime);
        TPropertiesPanelData *o = GetAppOption()->Properties();
        o->IsShowComProperties = FSaved[0];
        o->IsExpandLinkPanel = FSaved[1];
        o->IsExpandInteractivePanel = FSaved[2];
        TreeFixture::TearDown();
    }

    /** A plain component of that type with ALinks links and as many entries. */
    TZorvComponent *Make(const QString &AType, int ALinks)
    {
        auto *c = new TZorvGenericCom(Worker->RootGroup(), -1, nullptr, AType);
        Fill(c, ALinks);
        return c;
    }
    // Tops up links and entries to the same count, because a link and an entry belong together by
    // index. What the component already has is kept and counts towards the total.
    static void Fill(TZorvComponent *ACom, int ALinks)
    {
        while (ACom->Links().Count() < ALinks)
            ACom->Links().Add();
        while (ACom->InteractiveEntries().Count() < ALinks)
            ACom->InteractiveEntries().Add();
    }
    // Loads a selection as the editor would. Showing the same component again reloads the panel,
    // which tests use to check what survives a new selection.
    void Show(const QList<TZorvComponent *> &AComs) { Box->LoadComProperties(Page("P1"), AComs); }
    TPageLinkPanel *Panel() const { return Box->PageLinkPanel(); }
    TLinkListBox *List() const { return Box->LinkListBox(); }
    QStringList Captions() const
    {
        QStringList out;
        for (int i = 0; i < List()->count(); ++i)
            out << List()->Caption(i);
        return out;
    }
    /** A click on a row's caption (right of its drag handle). */
    void ClickRow(int ARow)
    {
        // The rows hold child widgets, so the click goes to the child under the point, with the
        // point mapped into its coordinates. An offset of 60 lies well past the handle, which is
        // 20 wide. A failed assertion only leaves this helper, not the calling test.
        const QRect r = List()->visualItemRect(List()->item(ARow));
        QWidget *hit = List()->viewport()->childAt(r.left() + 60, r.center().y());
        ASSERT_TRUE(hit);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(List()->viewport(), QPoint(r.left() + 60, r.center().y())));
    }
    void ClickTargetLine() { QTest::mouseClick(Panel()->LinkSetBar()->Label(), Qt::LeftButton); }
    /** Opens the page tree and waits until it has opened its first page. */
    TZorvPage *OpenSelector()
    {
        // Returns the page of the selected tree item, or null if there is no tree, no selection or
        // an item that is no page. The tree may fill after the popup is visible, so the selection
        // is read only after IsFilled reports true.
        ClickTargetLine();
        TTargetPageSelector *s = Panel()->TargetPageSelector();
        EXPECT_TRUE(s->isVisible());
        EXPECT_TRUE(zvtest::WaitFor([s] { return s->IsFilled(); }));
        TZorvTreeViewItem *sel = s->Tree() ? s->Tree()->Selected() : nullptr;
        return sel ? dynamic_cast<TZorvPage *>(sel->DataSource()) : nullptr;
    }
    void ClickTreePage(const QString &ATitle)
    {
        // Scrolls first, since an item outside the viewport has no point there to click. The
        // rectangle is therefore asked for after scrolling.
        TZorvSimpleProjectTree *t = Panel()->TargetPageSelector()->Tree();
        TZorvTreeViewItem *item = t->FindTreeViewItem(Node(ATitle));
        ASSERT_TRUE(item);
        t->scrollToItem(item);
        const QRect r = t->visualItemRect(item);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
    }
    // Tests compare this count with an earlier one instead of a fixed number, so steps recorded
    // during preparation do not matter.
    int UndoSteps() const { return Worker->UndoManager()->CurrentPage()->Count(); }
    static QString Key() { return QString::fromLatin1(PropLinkPageIDKey); }

    std::unique_ptr<QWidget> Form;
    // Worker and Box are created with Form as their parent, yet TearDown deletes them explicitly
    // to control the order.
    TZorvPageWorker *Worker = nullptr;
    TZorvPropPanelContainer *Box = nullptr;

private:
    QVariantMap FSavedRuntime;
    QList<bool> FSaved;
};

TEST_F(PageLinkPanel, TheListHasOneRowPerLinkWithItsHandle)
{
    TScopedLanguage english;
    TZorvComponent *one = Make(QStringLiteral("Button"), 1);
    TZorvComponent *three = Make(QStringLiteral("Button"), 3);
    TZorvComponent *eight = Make(QStringLiteral("Button"), 8);
    auto *text = new TTextCom(Worker->RootGroup());
    // Line breaks inside an item must vanish from its caption: "t\r\nwo" becomes "two". The text
    // gets five links for three items, and the expected three rows show that the items limit the
    // list.
    text->SetItems({QStringLiteral("one\r\n"), QStringLiteral("t\r\nwo"), QStringLiteral("three")});
    Fill(text, 5);
    struct TCase
    {
        TZorvComponent *Com;
        QStringList Captions;
        // A row is 20 high and the list stops growing at six rows: 3 rows give 60, while 8 rows
        // give 120 instead of 160.
        int Height;
    };
    const QString n3 = three->DisplayName(), n8 = eight->DisplayName();
    const TCase cases[] = {
        {one, {one->DisplayName()}, 20},
        {three, {n3 + " 1", n3 + " 2", n3 + " 3"}, 60},
        {text, {"one", "two", "three"}, 60},
        {eight, {n8 + " 1", n8 + " 2", n8 + " 3", n8 + " 4", n8 + " 5", n8 + " 6", n8 + " 7", n8 + " 8"}, 120},
    };
    for (const TCase &c : cases) {
        Show({c.Com});
        EXPECT_EQ(Captions(), c.Captions);
        EXPECT_EQ(List()->height(), c.Height);
        EXPECT_TRUE(List()->isVisible());
        const QList<TZorvLinkDragButton *> handles = Box->LinkDragBtnItems();
        // Fatal, because the loop below indexes the captions' links by handle. Each handle must
        // carry the link and the entry of its own row.
        ASSERT_EQ(handles.size(), c.Captions.size());
        for (int i = 0; i < handles.size(); ++i) {
            EXPECT_EQ(handles[i]->Link(), c.Com->Links().Items(i));
            EXPECT_EQ(handles[i]->Entry(), c.Com->InteractiveEntries().Items(i));
            EXPECT_EQ(handles[i]->width(), 20);
        }
    }
    EXPECT_EQ(TLinkListBox::DragHint(), "Drag-and-drop to set target");
    zvtest::SaveShot(Box->grab(), "prop_panel_link_list.png");
    // Two components, or one that carries no interactions: no list.
    Show({one, three});
    EXPECT_FALSE(List()->isVisible());
    EXPECT_TRUE(Box->LinkDragBtnItems().isEmpty());
    // The component keeps its link and entry; only the support flag changes, and that alone must
    // hide the list.
    one->SetIsSupportSetAsSource(false);
    Show({one});
    EXPECT_FALSE(List()->isVisible());
}

TEST_F(PageLinkPanel, ARowClickedOpensItsEntryAndItsLink)
{
    TZorvComponent *c = Make(QStringLiteral("Button"), 3);
    // Only the last link gets a target, so the text of the target line tells which link the panel
    // is bound to.
    c->Links().Items(2)->SetTargetPageID(Page("P2")->ID());
    Show({c});
    ASSERT_TRUE(Box->LayoutInteraction()->isVisible());
    EXPECT_EQ(List()->ItemIndex(), 0);
    EXPECT_EQ(Panel()->CurrentLink(), c->Links().Items(0));
    EXPECT_EQ(Panel()->LinkSetBar()->Label()->text(), MessageTable[msgNone]);
    ClickRow(2);
    EXPECT_EQ(Box->CurrentEntryIndex(), 2);
    // The index is kept on the component itself, which lets the test show another component in
    // between and still expect row 2 on return.
    EXPECT_EQ(c->LastInteractiveRec.EntryIndex, 2);
    EXPECT_EQ(Panel()->CurrentLink(), c->Links().Items(2));
    EXPECT_EQ(Panel()->LinkSetBar()->Label()->text(), "P2");
    EXPECT_EQ(Panel()->LinkSetBar()->HintText(), "P2");
    // The next selection of the component opens that entry again; a message selects another.
    Show({Make(QStringLiteral("Button"), 1)});
    Show({c});
    EXPECT_EQ(List()->ItemIndex(), 2);
    // The message takes the place of a click: it must move both the current entry and the bound
    // link, and it is checked without processing events.
    TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TZorvEntryIndexChangedMessage>(1));
    EXPECT_EQ(Box->CurrentEntryIndex(), 1);
    EXPECT_EQ(Panel()->CurrentLink(), c->Links().Items(1));
    // Passing false moves only the highlighted row. The panel stays bound to link 1, which the
    // message had opened.
    Box->ChangeSelectedLinkIndex(0, false);
    EXPECT_EQ(List()->ItemIndex(), 0);
    EXPECT_EQ(Panel()->CurrentLink(), c->Links().Items(1)) << "without a change the entry is not opened";
}

TEST_F(PageLinkPanel, WhatTheSectionOffersForEachSelection)
{
    TZorvComponent *button = Make(QStringLiteral("Button"), 1);
    TZorvComponent *content = Make(QStringLiteral("ContentPanel"), 1);
    auto *popup = Worker->RootGroup()->CreateNewCom(QStringLiteral("PopupPanel"), QPointF(300, 300), false, QString());
    // Makes sure the factory built an invisible container, as the popup cases below are about that
    // kind.
    ASSERT_TRUE(dynamic_cast<TZorvInvisualInteractiveCom *>(popup));
    Fill(popup, 1);
    // The built popup panels carry no interactions; an invisible container that does keeps its rows.
    auto *carrying = Worker->RootGroup()->CreateNewCom(QStringLiteral("PopupPanel"), QPointF(300, 300), false, QString());
    carrying->SetIsSupportSetAsSource(true);
    Fill(carrying, 1);
    struct TCase
    {
        const char *Name;
        bool Mobile;
        QList<TZorvComponent *> Coms;
        // Rows is the visibility of the link's property rows and Picker that of the transition
        // selector. Tools tells whether the toolbar and the target line are enabled, and
        // TimingRows whether the duration and delay rows are.
        bool Rows, Picker, Tools, TimingRows;
    };
    // The platform decides picker and timing: the same button shows its rows on web, but with
    // timing disabled and no picker. A content panel, alone or beside a button, takes everything
    // away. The invisible container with interactions keeps rows and picker but not the tools.
    const TCase cases[] = {
        {"web button", false, {button}, true, false, true, false},
        {"mobile button", true, {button}, true, true, true, true},
        {"mobile content panel", true, {content}, false, false, false, false},
        {"button and content panel", true, {button, content}, false, false, false, false},
        {"mobile popup panel", true, {popup}, false, false, false, false},
        {"mobile invisible container with interactions", true, {carrying}, true, true, false, true},
    };
    // Each case starts from this copy and changes only the platform. The copy is put back at the
    // end.
    const TZorvProjectParams web = Worker->ProjectParams();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TZorvProjectParams p = web;
        p.ZorvPlatform = c.Mobile ? MtMobile : MtWeb;
        // The worker gets the new platform first, then the container gets the worker again, and
        // only then is the selection loaded, so the section is built for that platform.
        Worker->ResetProjectParams(p);
        Box->SetPageWorker(Worker);
        Show(c.Coms);
        // Asks whether the part would show if the panel did, so the answer does not depend on the
        // panel's own visibility.
        EXPECT_EQ(Panel()->LinkPropPanel()->isVisibleTo(Panel()), c.Rows);
        EXPECT_EQ(Panel()->AniSelector()->isVisibleTo(Panel()), c.Picker);
        EXPECT_EQ(Panel()->PageLinkToolbar()->isEnabled(), c.Tools);
        EXPECT_EQ(Panel()->LinkSetBar()->isEnabled(), c.Tools);
        if (c.Rows) {
            // The base publishes the duration; kinds with a delay publish that too.
            TPropLayout *duration = Panel()->LinkPropPanel()->RowOf(QStringLiteral("LinkAniDuration"));
            ASSERT_TRUE(duration && !duration->isHidden());
            EXPECT_EQ(duration->isEnabled(), c.TimingRows);
            TPropLayout *delay = Panel()->LinkPropPanel()->RowOf(QStringLiteral("LinkAniAutoDelay"));
            // The delay row is optional, so its absence is accepted; if it shows, it must be
            // enabled exactly when the duration row is.
            if (delay && !delay->isHidden()) {
                EXPECT_EQ(delay->isEnabled(), c.TimingRows);
            }
        }
        // The panel must end at its lowest shown part: the picker, else the rows, else the target
        // line. QRect's bottom() is top + height - 1, so a part at y 40 with height 20 ends at 59
        // and the panel must be 60 high.
        EXPECT_EQ(Panel()->height(), (c.Picker ? Panel()->AniSelector()->geometry().bottom()
                                      : c.Rows ? Panel()->LinkPropPanel()->geometry().bottom()
                                               : Panel()->LinkSetBar()->geometry().bottom()) + 1);
    }
    Worker->ResetProjectParams(web);
}

TEST_F(PageLinkPanel, TheTargetLineNamesTheTargetAndNoneForAGoneOne)
{
    TScopedLanguage english;
    TZorvComponent *c = Make(QStringLiteral("Button"), 1);
    c->Links().Items(0)->SetTargetPageID(Page("b1")->ID());
    Show({c});
    EXPECT_EQ(Panel()->LinkSetBar()->Label()->text(), "b1");
    // Copied before the removal, because the page cannot be asked for its ID afterwards.
    const QString gone = Page("b1")->ID();
    // Removing B takes b1 with it, as the next assertion confirms. The link still holds the old
    // ID, so the target line has to find out by itself that the page is gone.
    Node("A")->RemoveNode(Node("B"), true, false);
    ASSERT_EQ(Doc()->FindPageByID(gone), nullptr);
    Show({c});
    EXPECT_EQ(Panel()->LinkSetBar()->Label()->text(), "None");
    EXPECT_EQ(Panel()->LinkSetBar()->HintText(), "");
    // A panel that was never given a component has nothing to name.
    TPageLinkPanel bare;
    bare.LinkSetBar()->Update();
    EXPECT_EQ(bare.LinkSetBar()->Label()->text(), "Error information");
    // A null link must leave the panel unbound even though a component is passed.
    bare.BindCurrentLink(nullptr, c, 0);
    EXPECT_EQ(bare.CurrentLink(), nullptr);
}

TEST_F(PageLinkPanel, TheTreeOpensOnTheTargetThenTheLastChoiceThenTheOpenPage)
{
    TZorvComponent *c = Make(QStringLiteral("Button"), 2);
    c->Links().Items(0)->SetTargetPageID(Page("a2")->ID());
    Show({c});
    EXPECT_EQ(OpenSelector(), Page("a2"));
    EXPECT_TRUE(Panel()->LinkSetBar()->ItemRect()->IsPopuped());
    EXPECT_GE(Panel()->TargetPageSelector()->width(), 360);
    // Choosing the page that is the target already changes nothing.
    const int before = UndoSteps();
    ClickTreePage("a2");
    EXPECT_FALSE(Panel()->TargetPageSelector()->isVisible());
    EXPECT_FALSE(Panel()->LinkSetBar()->ItemRect()->IsPopuped());
    EXPECT_EQ(UndoSteps(), before);
    EXPECT_EQ(TAppRuntimeOptions::GetProperties(Key()).toString(), Page("a2")->ID());
    // A link without a target opens on the last choice of any selector ...
    ClickRow(1);
    // Overwrites the a2 remembered by the click above, so that opening on c1 can only come from
    // this value.
    TAppRuntimeOptions::SetProperties(Key(), Page("c1")->ID());
    EXPECT_EQ(OpenSelector(), Page("c1"));
    // ... and a page chosen becomes the target in one step.
    ClickTreePage("P2");
    EXPECT_EQ(c->Links().Items(1)->TargetPageID(), Page("P2")->ID());
    EXPECT_EQ(Panel()->LinkSetBar()->Label()->text(), "P2");
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_EQ(TAppRuntimeOptions::GetProperties(Key()).toString(), Page("P2")->ID());
    // The component is looked up by ID in the root group after the undo, so the check reads what
    // the page holds now.
    Worker->UndoManager()->Undo();
    EXPECT_TRUE(Worker->RootGroup()->GetComByID(c->ID(), true)->Links().Items(1)->TargetPageID().isEmpty());
    // Without a remembered page (or with one that is gone), the page open in the project tree.
    Show({Worker->RootGroup()->GetComByID(c->ID(), true)});
    // Row 1 is the link without a target. Row 0 still leads to a2 and would hide the fallback.
    ClickRow(1);
    TAppRuntimeOptions::SetProperties(Key(), QStringLiteral("gone"));
    EXPECT_EQ(OpenSelector(), PM->Display()->GetCurrentOpenPage());
    // Pins the open page to P1, so the comparison above cannot pass merely because both sides are
    // null.
    EXPECT_EQ(PM->Display()->GetCurrentOpenPage(), Page("P1"));
    Panel()->TargetPageSelector()->hide();
}

TEST_F(PageLinkPanel, TheToolbarsAnswersAreEditorStepsAndSkipWaitsForAValidLink)
{
    TZorvComponent *c = Make(QStringLiteral("Button"), 1);
    TZorvLink *link = c->Links().Items(0);
    link->SetTargetPageID(Page("P2")->ID());
    link->Area().Coords = QRectF(0, 0, 40, 20);
    Show({c});
    QStringList skipped;
    // Records component and page as one string, so a single comparison covers both arguments and
    // the number of calls.
    Worker->OnSkipToTargetPage = [&](TZorvPageWorker *, const QString &ACom, const QString &APage) {
        skipped << ACom + "->" + APage;
    };
    QStringList newPages;
    Panel()->OnCreateNewPageFromLink = [&](QObject *, const QString &ACom, TZorvLink *ALink) {
        newPages << ACom + (ALink == c->Links().Items(0) ? "/link 0" : "/other");
    };
    TPageLinkToolbar *bar = Panel()->PageLinkToolbar();
    QTest::mouseClick(bar->BtnSkip(), Qt::LeftButton);
    EXPECT_TRUE(skipped.isEmpty()) << "raised once the click has been handled";
    // Delivers the skip that the click only queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(skipped, QStringList{c->ID() + "->" + Page("P2")->ID()});
    QTest::mouseClick(bar->BtnNewPage(), Qt::LeftButton);
    EXPECT_EQ(newPages, QStringList{c->ID() + "/link 0"});

    const int before = UndoSteps();
    QTest::mouseClick(bar->BtnBack(), Qt::LeftButton);
    // Fetched again after the edit, as the page may hold another object under the same ID. The
    // same is done after the remove click.
    c = Worker->RootGroup()->GetComByID(c->ID(), true);
    // A back link keeps its command where a page ID would stand, so the target line needs a text
    // of its own for it.
    EXPECT_EQ(c->Links().Items(0)->TargetPageID(), ZorvLinkCommandBack);
    EXPECT_EQ(UndoSteps(), before + 1);
    // The line names where a back link leads, at once and when the component is shown again.
    EXPECT_EQ(Panel()->LinkSetBar()->Label()->text(), MessageTable[msgLinkTargetGoBack]);
    Show({c});
    EXPECT_EQ(Panel()->LinkSetBar()->Label()->text(), MessageTable[msgLinkTargetGoBack]);
    QTest::mouseClick(bar->BtnRemove(), Qt::LeftButton);
    c = Worker->RootGroup()->GetComByID(c->ID(), true);
    EXPECT_TRUE(c->Links().Items(0)->TargetPageID().isEmpty());
    EXPECT_EQ(Panel()->LinkSetBar()->Label()->text(), MessageTable[msgNone]);
    EXPECT_EQ(UndoSteps(), before + 2);
    // A link that leads nowhere is not skipped to.
    Show({c});
    skipped.clear();
    QTest::mouseClick(bar->BtnSkip(), Qt::LeftButton);
    // Without this the check would prove nothing, since even a valid skip is raised only after the
    // click.
    QCoreApplication::processEvents();
    EXPECT_TRUE(skipped.isEmpty());
    // The callback refers to the local list, while the worker lives on until TearDown.
    Worker->OnSkipToTargetPage = nullptr;
}

TEST_F(PageLinkPanel, APickedTransitionIsOneStepAndItemsNameTheirType)
{
    // Declared before the enumeration texts on purpose: locals are destroyed in reverse order, so
    // the texts are released while English is still set.
    TScopedLanguage english;
    // The program's enumeration texts exist only here; released before the language goes back.
    struct TEnumTexts
    {
        TEnumTexts() { EnumStrManager().LoadEnumTexts(); }
        ~TEnumTexts() { ReleaseEnumStrManager(); }
    } texts;
    // The transition picker is offered on the mobile platform only, so the platform is switched
    // before the component is shown.
    TZorvProjectParams p = Worker->ProjectParams();
    p.ZorvPlatform = MtMobile;
    Worker->ResetProjectParams(p);
    Box->SetPageWorker(Worker);
    TZorvComponent *c = Make(QStringLiteral("Button"), 1);
    // The transition belongs to the link collection as a whole, not to a single link, so the
    // picked one is read back from there too.
    c->Links().SetAnimate(AmFade);
    Show({c});
    TAniSelector *picker = Panel()->AniSelector();
    ASSERT_TRUE(picker->SelItem());
    EXPECT_EQ(picker->SelItem()->AniType(), AmFade);
    const int before = UndoSteps();
    TAniSelectorItem *push = nullptr;
    for (TAniSelectorItem *i : picker->Items())
        if (i->AniType() == AmPushLeft)
            push = i;
    ASSERT_TRUE(push);
    EXPECT_EQ(Panel()->AniHint(push), EnumStrManager().GetEnumNameStr(AmPushLeft));
    // Two empty strings would satisfy the comparison above, hence this second check.
    EXPECT_FALSE(Panel()->AniHint(push).isEmpty());
    QTest::mouseClick(push, Qt::LeftButton);
    c = Worker->RootGroup()->GetComByID(c->ID(), true);
    EXPECT_EQ(c->Links().Animate(), AmPushLeft);
    EXPECT_EQ(UndoSteps(), before + 1);
    zvtest::SaveShot(Box->grab(), "prop_panel_page_link.png");
}

TEST_F(PageLinkPanel, ToolbarHintsAndTitleFollowTheLanguage)
{
    // In sight (a panel out of sight takes the texts when shown: see below).
    Show({Make(QStringLiteral("Button"), 1)});
    ASSERT_TRUE(Panel()->isVisible());
    // Created after the panel is in sight, so the English texts must arrive through the live
    // switch. The expected hint of the new-page button begins with a space.
    TScopedLanguage english;
    TPageLinkToolbar *bar = Panel()->PageLinkToolbar();
    EXPECT_EQ(bar->Title()->text(), "Targets");
    EXPECT_EQ(bar->HintOf(bar->BtnNewPage()), " Create new target page");
    EXPECT_EQ(bar->HintOf(bar->BtnRemove()), "Remove");
    // Right-aligned, the remove button at the edge, 4 between them.
    EXPECT_EQ(bar->BtnRemove()->geometry().right() + 1, bar->width());
    // QRect's right() is x + width - 1, so 1 is added to reach the true edge before the gap of 4.
    EXPECT_EQ(bar->BtnNewPage()->geometry().right() + 1 + 4, bar->BtnRemove()->x());
    EXPECT_EQ(bar->BtnBack()->geometry().right() + 1 + 4, bar->BtnSkip()->x());
    ASSERT_TRUE(english.Switch(QStringLiteral("Chinese")));
    EXPECT_EQ(bar->Title()->text(), QString::fromUtf8("目标"));
}

TEST_F(PageLinkPanel, OutOfSightItTakesTheTextsOfASwitchWhenShown)
{
    TScopedLanguage english;
    ASSERT_TRUE(english.Loaded);
    Show({Make(QStringLiteral("Button"), 1)});
    ASSERT_TRUE(Panel()->isVisible());
    TPageLinkToolbar *bar = Panel()->PageLinkToolbar();
    ASSERT_EQ(bar->Title()->text(), "Targets");
    // Hiding the form puts the panel out of sight without touching the panel itself.
    Form->hide();
    ASSERT_TRUE(english.Switch(QStringLiteral("Chinese")));
    // Out of sight the panel keeps its texts until it is shown.
    EXPECT_EQ(bar->Title()->text(), "Targets");
    Form->show();
    EXPECT_EQ(bar->Title()->text(), QString::fromUtf8("目标"));
    // The label must be measured again with the new text, or it would keep the size of the old
    // one.
    EXPECT_EQ(bar->Title()->size(), bar->Title()->sizeHint());
    EXPECT_EQ(bar->HintOf(bar->BtnRemove()), MessageTable[msgRemove]);
    // Back and forth while out of sight: the English texts once shown.
    Form->hide();
    // The panel last showed Chinese and the final switch is to English, so only the language in
    // force at showing may count, not the number of switches missed.
    for (const char *lang : {"English", "Chinese", "English"})
        ASSERT_TRUE(english.Switch(QString::fromLatin1(lang)));
    Form->show();
    EXPECT_EQ(bar->Title()->text(), "Targets");
    EXPECT_EQ(bar->Title()->size(), bar->Title()->sizeHint());
    EXPECT_EQ(bar->HintOf(bar->BtnNewPage()), " Create new target page");
    EXPECT_EQ(bar->HintOf(bar->BtnRemove()), "Remove");
}

TEST_F(PageLinkPanel, TheInteractionEditorFillsTheRoomBelowItsBarAndTheSectionsAreRemembered)
{
    TZorvComponent *c = Make(QStringLiteral("Button"), 3);
    Show({c});
    ASSERT_TRUE(Box->LayoutInteraction()->isVisible());
    TVaskAccordionItem *link = Box->PageLinkAccordionItem, *editor = Box->ComInteractionAccordionItem;
    ASSERT_TRUE(link->IsExpand());
    ASSERT_FALSE(editor->IsExpand());
    QWidget *panel = Box->InteractivePanel();
    // Where the editor's bottom edge lies in the panel, and where its section's bar ends.
    auto bottom = [&] { return panel->mapTo(Box, QPoint(0, panel->height())).y(); };
    auto barBottom = [&] { return editor->Bar()->mapTo(Box, QPoint(0, editor->Bar()->height())).y(); };
    // A click on a section's open/close sign.
    auto toggle = [](TVaskAccordionItem *AItem) {
        QTest::mouseClick(AItem->Bar(), Qt::LeftButton, {}, QPoint(6, AItem->Bar()->height() / 2));
    };
    toggle(editor);
    ASSERT_TRUE(editor->IsExpand());
    EXPECT_TRUE(GetAppOption()->Properties()->IsExpandInteractivePanel);
    EXPECT_EQ(bottom(), Box->height());
    const int tall = panel->height(), bar = barBottom();
    // Closing the page-link section lifts the editor's bar; the editor grows by as much.
    toggle(link);
    EXPECT_FALSE(GetAppOption()->Properties()->IsExpandLinkPanel);
    EXPECT_LT(barBottom(), bar);
    // What the bar gains the editor must gain: a bar lifted from 400 to 250 means an editor 150
    // taller. The check before it rules out a lift of zero.
    EXPECT_EQ(panel->height() - tall, bar - barBottom());
    EXPECT_EQ(bottom(), Box->height());
    // A taller panel: the editor reaches its new bottom.
    Box->resize(Box->width(), Box->height() + 160);
    EXPECT_EQ(bottom(), Box->height());
    // Eight links: the list's six rows push the sections down, the editor still ends at the bottom.
    const int before = barBottom();
    // Going from three links to eight raises the list from 60 to 120, so the bar must move down
    // while the bottom edge stays.
    Show({Make(QStringLiteral("Button"), 8)});
    EXPECT_GT(barBottom(), before);
    EXPECT_EQ(bottom(), Box->height());
    // The next selection opens the sections as the user left them.
    toggle(link);
    EXPECT_TRUE(GetAppOption()->Properties()->IsExpandLinkPanel);
    // Changes the stored option while the editor is still open, so its closing on the next Show
    // proves that the options decide, not the present state.
    GetAppOption()->Properties()->IsExpandInteractivePanel = false;
    Show({c});
    EXPECT_TRUE(link->IsExpand());
    EXPECT_FALSE(editor->IsExpand());
}

} // namespace
