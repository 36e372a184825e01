// The right-hand property panel in the real main window: a click on a component
// of the open page shows its properties there, and an edit there reaches the page.
#include "../editor/PageXmlHelpers.h"
#include "MainWindowFixture.h"

#include "TestSupport.h"

#include <components/UZorvGroup.h>
#include <controls/VaskSmallControls.h>
#include <document/UZorvDocument.h>
#include <editor/UUndo.h>
#include <foundation/UXmlNodeHelper.h>
#include <controls/VaskTabButtons.h>
#include <editor/ULinkDragButtons.h>
#include <panels/FramePageProperty.h>
#include <panels/UPageLinkPanel.h>
#include <shell/FrameProjectPanel.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvPropertyControl.h>
#include <panels/UZorvPropertyPanel.h>
#include <document/UZorvComModels.h>

#include <QSplitter>
#include <document/UZorvPageDocument_new.h>
#include <editor/UZorvPageWorker.h>

#include <QPushButton>
#include <QtTest/QTest>

namespace {

using pagexml::Control;

// Each test writes its own project file, opens it in the window from ShowWindow() and drives that
// window with pointer and key events, so what is checked is the wiring between page, selection and
// panel, not a panel standing alone.
class PropPanelPlace : public zvtest::MainWindowFixture
{
protected:
    /** A project whose first page holds one image "A" at (100, 80). */
    QString ImageProject(const QString &AName, const QStringList &APages)
    {
        return MakeProject(AName, APages, [](TZorvDocument *D) {
            TZorvPage *page = D->GetFirstPage();
            // Whatever controls the page was made with go first, so that "A" is the only component
            // there for a click to hit and for GetComByID to find.
            XmlClearNode(page->PageDocument()->ControlsData());
            pagexml::AppendControls(page->PageDocument()->ControlsData(), Control("A", "Image", 0, 100, 80));
            // The control goes straight into the page's XML, not through an editing method, so the
            // page is marked modified by hand.
            page->SetIsModified(true);
        });
    }
};

TEST_F(PropPanelPlace, AClickedComponentFillsThePanelAndItsEditReachesThePage)
{
    const QString file = ImageProject("panel.zv", {"P"});
    TFrm_Main &w = ShowWindow();
    auto *box = w.findChild<TZorvPropPanelContainer *>();
    ASSERT_NE(box, nullptr) << "the panel sits in the window's right-hand place";
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(box->PageWorker(), worker);
    // Nothing selected: the page's own properties.
    EXPECT_TRUE(box->isVisible());
    ASSERT_NE(box->PagePropertyPanel(), nullptr);
    EXPECT_TRUE(box->PagePropertyPanel()->isVisible());
    EXPECT_FALSE(box->HeadContainer()->isVisible());
    // With no component selected, the page panel has to be bound to the very page object the
    // worker shows, not merely be visible.
    EXPECT_EQ(box->PagePropertyPanel()->Page(), worker->CurrentPage());
    TZorvComponent *a = worker->RootGroup()->GetComByID("A", false);
    ASSERT_NE(a, nullptr);
    // Pending layout and resize events run before the point is computed; a view that moved or
    // scrolled afterwards would leave the click beside the component.
    QCoreApplication::processEvents();
    // The centre goes from item to scene to viewport coordinates, since the click is sent to the
    // viewport, the widget of a graphics view that takes the mouse events.
    const QPoint at = worker->mapFromScene(a->mapToScene(a->boundingRect().center()));
    QTest::mouseClick(worker->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(worker->ActiveGroup()->SelItems(), QList<TZorvComponent *>{a});
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->PagePropertyPanel()->isVisible());
    EXPECT_TRUE(box->HeadContainer()->isVisible());
    EXPECT_EQ(box->CurrentComs(), QList<TZorvComponent *>{a});
    zvtest::SaveShot(w.grab(), "main_window_property_panel.png");
    // Typing a new X in the panel moves the component as one undo step.
    TPropLayout *row = box->PositionPanel()->RowOf("X");
    ASSERT_TRUE(row);
    // The cast gives null when the row carries another kind of editor, so the assertion below also
    // pins the editor's type.
    auto *x = qobject_cast<TVaskSpinBox *>(row->Editor());
    ASSERT_TRUE(x);
    EXPECT_EQ(x->value(), 100.0);
    x->setFocus();
    // With the old text selected, the typed digits replace "100" instead of being inserted into
    // it.
    x->selectAll();
    QTest::keyClicks(x, "150");
    QTest::keyClick(x, Qt::Key_Return);
    EXPECT_EQ(a->X(), 150.0f);
    // A single Undo has to bring back 100. If each typed digit were a step of its own (1, 15,
    // 150), one Undo would stop at 15.
    worker->UndoManager()->Undo();
    EXPECT_EQ(a->X(), 100.0f);
}

TEST_F(PropPanelPlace, TheInteractionsTabListsTheLinksWhoseHandlesTheWindowDrags)
{
    const QString file = ImageProject("links.zv", {"P", "Q"});
    TFrm_Main &w = ShowWindow();
    auto *box = w.findChild<TZorvPropPanelContainer *>();
    ASSERT_NE(box, nullptr);
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    EXPECT_NE(box->ProjectManager(), nullptr) << "the target page tree lists the open project";
    TZorvComponent *a = worker->RootGroup()->GetComByID("A", false);
    ASSERT_NE(a, nullptr);
    QCoreApplication::processEvents();
    // The component is selected first, because the links on the interactions tab are those of the
    // selection.
    QTest::mouseClick(worker->viewport(), Qt::LeftButton, {},
                      worker->mapFromScene(a->mapToScene(a->boundingRect().center())));
    // Index 1 is the second button of the switch bar; the next line confirms that it opened the
    // interactions layout.
    QTest::mouseClick(box->SwitchBar()->Items()[1], Qt::LeftButton);
    ASSERT_TRUE(box->LayoutInteraction()->isVisible());
    // The list has one row for each link of the component, and the handles below must match the
    // same count.
    ASSERT_EQ(box->LinkListBox()->count(), a->Links().Count());
    const QList<TZorvLinkDragButton *> handles = box->LinkDragBtnItems();
    ASSERT_EQ(handles.size(), a->Links().Count());
    // The handler is tested as a truth value: it only has to be assigned, and no drag is made
    // here.
    EXPECT_TRUE(handles.first()->OnDragMouseDown) << "the window's link dragging runs from the row's handle";
    // No row has been clicked, so the link panel must have taken the first link by itself.
    EXPECT_EQ(box->PageLinkPanel()->CurrentLink(), a->Links().Items(0));
    zvtest::SaveShot(w.grab(), "main_window_interactions.png");
}

/** A double click on an icon of the open page turns the resource area to the icon library. */
TEST_F(PropPanelPlace, ADoubleClickedIconShowsTheIconLibrary)
{
    const QString xml = pagexml::SizedControl("I", "Icon", 0, 100, 80, 48, 48);
    const QString file = MakeProject("icon.zv", {"P"}, [&](TZorvDocument *D) {
        TZorvPage *page = D->GetFirstPage();
        XmlClearNode(page->PageDocument()->ControlsData());
        pagexml::AppendControls(page->PageDocument()->ControlsData(), xml);
        page->SetIsModified(true);
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    // The resource area starts on another library, so that LtIcon at the end can only come from
    // the double click.
    w.SwitchLibType(LtCom);
    TZorvComponent *icon = worker->RootGroup()->GetComByID("I", false);
    ASSERT_NE(icon, nullptr);
    QCoreApplication::processEvents();
    const QPoint at = worker->mapFromScene(icon->mapToScene(icon->boundingRect().center()));
    QTest::mouseClick(worker->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(worker->ActiveGroup()->SelItems(), QList<TZorvComponent *>{icon});
    // The single click selects the icon but must leave the library alone; this separates its
    // effect from that of the double click.
    EXPECT_EQ(w.CurrentLibType(), LtCom);
    QTest::mouseDClick(worker->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w.CurrentLibType(), LtIcon);
    auto *icons = w.findChild<QWidget *>(QStringLiteral("Pnl_Icons"));
    auto *coms = w.findChild<QWidget *>(QStringLiteral("Pnl_Coms"));
    ASSERT_TRUE(icons && coms);
    // isHidden() reports the widget's own hidden state, whereas isVisible() would also depend on
    // its ancestors being shown.
    EXPECT_FALSE(icons->isHidden());
    EXPECT_TRUE(coms->isHidden());
}

TEST_F(PropPanelPlace, ANewPageShowsTheSizeTheCanvasGivesItAtOnce)
{
    const QString file = ImageProject("newpage.zv", {"P"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    auto *box = w.findChild<TZorvPropPanelContainer *>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(w.ProjectPanel()->Btn_NewPage, Qt::LeftButton);
    QCoreApplication::processEvents();
    TZorvPage *page = w.PageWorker()->CurrentPage();
    ASSERT_NE(page, nullptr);
    // The rest is worthless if the window still shows "P", so the switch to the new page is made
    // certain before the rows are read.
    ASSERT_NE(page->Title(), QStringLiteral("P")) << "the new page is shown";
    ASSERT_NE(box->PagePropertyPanel(), nullptr);
    ASSERT_TRUE(box->PagePropertyPanel()->isVisible());
    TFrame_PageProperty *rows = box->PagePropertyPanel()->Content();
    EXPECT_EQ(rows->Page(), page);
    const TZorvPageDocument *d = page->PageDocument();
    EXPECT_EQ(d->PageSize(), QSize(1200, 800));
    EXPECT_EQ(rows->Spn_Width->value(), d->PageSize().width());
    EXPECT_EQ(rows->Spn_Height->value(), d->PageSize().height());
    // The family the page states is selected when the machine's list has it.
    const QString family = d->FontFamily().isEmpty() ? ComModelManager().FontFamily() : d->FontFamily();
    // findText gives -1 for a family the box does not list, and currentIndex is -1 when nothing is
    // selected, so the comparison also holds on a machine without that font.
    EXPECT_EQ(rows->Cbx_FontFamily->currentIndex(), rows->Cbx_FontFamily->findText(family));
    EXPECT_FALSE(rows->Btn_Apply->isEnabled()) << "nothing was changed yet";
}

} // namespace

TEST_F(PropPanelPlace, ASelectionShownWhileThePanelWasNarrowKeepsItsEditorsWhenItWidens)
{
    const QString file = ImageProject("narrow.zv", {"P"});
    TFrm_Main &w = ShowWindow();
    // A fixed window size leaves room for the right-hand place to be both narrowed and widened
    // past the limits checked below.
    w.resize(1400, 900);
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    auto *box = w.findChild<TZorvPropPanelContainer *>();
    ASSERT_NE(box, nullptr);
    QSplitter *split = w.MainSplitter();
    QWidget *right = w.findChild<QWidget *>(QStringLiteral("Lay_RightPanel"));
    ASSERT_TRUE(split && right && right->isVisible());
    const int wide = right->width();
    // The splitter's handle dragged by the pointer, as far as the given distance takes it.
    auto dragHandle = [&](int ADx) {
        // A splitter's handle(i) lies just before widget i, so this is the one at the left edge of
        // the right-hand place: a positive distance narrows the place, a negative one widens it.
        QSplitterHandle *handle = split->handle(split->indexOf(right));
        ASSERT_TRUE(handle);
        const QPoint from = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        // The pointer travels in quarters, as a real drag does: a distance of 280 gives offsets
        // 70, 140, 210 and 280 from the press point, in the handle's own coordinates.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(handle, from + QPoint(ADx * step / 4, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(ADx, 0));
        QCoreApplication::processEvents();
    };
    // Dragging by the whole width asks for more than the place can give up, so it ends at its
    // smallest size.
    dragHandle(wide);
    ASSERT_LT(right->width(), 130) << "the right-hand place at its narrowest";
    TZorvComponent *a = worker->RootGroup()->GetComByID("A", false);
    ASSERT_NE(a, nullptr);
    // The selection is made while the place is narrow, so the rows are first filled at that width;
    // selecting after the widening would not test this case.
    QTest::mouseClick(worker->viewport(), Qt::LeftButton, {},
                      worker->mapFromScene(a->mapToScene(a->boundingRect().center())));
    ASSERT_EQ(box->CurrentComs(), QList<TZorvComponent *>{a});
    dragHandle(-wide);
    ASSERT_GT(right->width(), 200);
    QCoreApplication::processEvents();
    zvtest::SaveShot(w.grab(), "property_panel_widened.png");
    // Every row shown is as wide as its section, with its editor beside the caption.
    int rows = 0;
    for (TPropLayout *row : box->CommonPropPanel()->findChildren<TPropLayout *>()) {
        QWidget *editor = row->Editor();
        // Rows that are hidden or have no editor do not count, as their geometry says nothing
        // about what the user sees.
        if (!row->isVisible() || !editor)
            continue;
        ++rows;
        SCOPED_TRACE(row->objectName().toStdString());
        EXPECT_EQ(row->width(), row->parentWidget()->width());
        EXPECT_GT(editor->width(), 0);
        // QRect::right() is left + width - 1, so an editor at 60 that is 140 wide has its right
        // edge at 199 and fits a row of 200.
        EXPECT_LE(editor->geometry().right(), row->width());
    }
    // Without this count the loop would pass even if no row were shown; at least four must have
    // been measured.
    EXPECT_GT(rows, 3);
}
