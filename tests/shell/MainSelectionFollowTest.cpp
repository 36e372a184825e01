// How the window's panels follow a selection the editor takes in steps: the
// inspector shows the last selection of a burst (a paste empties the selection
// before it selects what it made), and the outline repaints only the rows whose
// mark changed (none when an undo selects again what was selected).
#include "ClipboardGuard.h"
#include "MainWindowFixture.h"
#include "WidgetEventWatch.h"

#include "../editor/PageXmlHelpers.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <controls/VaskSmallControls.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UOutlineTree.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvPropertyControl.h>
#include <panels/UZorvPropertyPanel.h>
#include <shell/UMainOutline.h>

#include <QApplication>
#include <QTest>

namespace {

using zvtest::MainWindowFixture;

// The helpers drive the window with real mouse and key events and settle it after each one, so a
// test that starts an event watch between two steps counts only what the later step causes.
class MainSelectionFollowTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
    }

    /** The window on a page of ACount buttons "B0".. one below the other, 40 pixels apart. */
    TFrm_Main &Open(int ACount)
    {
        // Each button is 30 high in steps of 40, so neighbours keep a gap of 10: B0 starts at 20,
        // B1 at 60, B7 at 300.
        QString xml;
        for (int i = 0; i < ACount; ++i)
            xml += pagexml::SizedControl(QStringLiteral("B%1").arg(i), QStringLiteral("Button"), i, 20, 20 + 40 * i,
                                         80, 30);
        const QString file = MakeProject(QStringLiteral("follow.zv"), {"Home"}, [xml](TZorvDocument *D) {
            pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(), xml);
        });
        TFrm_Main &w = ShowWindow();
        w.resize(1400, 1000);
        w.OpenProjectFromFile(file, true);
        Settle();
        // Keyboard focus works only in the active window, and Key() relies on it.
        QApplication::setActiveWindow(&w);
        return w;
    }
    // Handling one event can post another, such as a repaint or a deferred update, so the queue is
    // drained in several rounds. It does not wait for timers that are not yet due.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    TZorvPageWorker *Worker() const { return Window->PageWorker(); }
    TZorvComponent *Com(int AIndex) const
    {
        return Worker()->RootGroup()->GetComByID(QStringLiteral("B%1").arg(AIndex), false);
    }
    TOutlineTreeView *Outline() const { return Window->Outline()->OutlineTree(); }
    void Click(TZorvComponent *ACom)
    {
        // The centre goes from the component's own coordinates through the scene to the viewport,
        // which is the widget that receives a graphics view's mouse events. The component must
        // therefore be scrolled into sight.
        QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {},
                          Worker()->mapFromScene(ACom->mapToScene(ACom->LocalRect().center())));
        Settle();
    }
    void Key(Qt::Key AKey, Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        Worker()->setFocus();
        QTest::keyClick(Worker(), AKey, AMods);
        Settle();
    }
    /** The X the inspector's position row shows. */
    double ShownX() const
    {
        // Gives -1 when the row is missing or its editor is not a spin box. The buttons stand at X
        // 20, so -1 fails the comparison instead of passing by chance.
        TPropLayout *row = Window->FPropPanelContainer->PositionPanel()->RowOf(QStringLiteral("X"));
        auto *box = row ? qobject_cast<TVaskSpinBox *>(row->Editor()) : nullptr;
        return box ? box->value() : -1;
    }
};

} // namespace

TEST_F(MainSelectionFollowTest, APasteShowsWhatItMadeWithoutShowingThePageBetween)
{
    const zvtest::TClipboardGuard clipboard;
    TFrm_Main &w = Open(2);
    TZorvPropPanelContainer *box = w.FPropPanelContainer;
    ASSERT_TRUE(box->PagePropertyPanel()) << "the page opened with nothing selected shows its properties";
    Click(Com(1));
    ASSERT_EQ(Worker()->RootGroup()->SelItems(), QList<TZorvComponent *>{Com(1)});
    // The panel has to start hidden: a widget already on show would get no new show event for the
    // watch to count.
    ASSERT_FALSE(box->PagePropertyPanel()->isVisible());
    Key(Qt::Key_C, Qt::ControlModifier);

    // Begun after the click and the copy, so that only the paste is counted.
    zvtest::TWidgetEventWatch page(box->PagePropertyPanel());
    Key(Qt::Key_V, Qt::ControlModifier);
    const QList<TZorvComponent *> sel = Worker()->RootGroup()->SelItems();
    ASSERT_EQ(sel.size(), 1);
    ASSERT_NE(sel.first(), Com(1)) << "the copy is selected";
    EXPECT_EQ(box->CurrentComs(), sel);
    EXPECT_EQ(ShownX(), sel.first()->X());
    // The final state alone would miss a panel that was shown and hidden again within the paste;
    // the count does not.
    EXPECT_EQ(page.Shows, 0) << "the page's properties came up between the paste's two selections";
    EXPECT_FALSE(box->PagePropertyPanel()->isVisible());
}

TEST_F(MainSelectionFollowTest, AnUndoThatSelectsTheSameComponentsRepaintsNoOutlineRowAndShowsTheOldX)
{
    Open(6);
    Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(Worker()->RootGroup()->SelItems().size(), 6);
    const double x = Com(5)->X();
    Key(Qt::Key_Right);
    ASSERT_EQ(Com(5)->X(), x + 1);
    // Proves the inspector followed the move from 20 to 21. Without this, a panel stuck at 20
    // would pass the check after the undo.
    EXPECT_EQ(ShownX(), x + 1);

    // The repaints of selecting all and of the move have been handled by now and stay out of the
    // count.
    zvtest::TWidgetEventWatch rows(Outline()->ScrollArea()->viewport());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Com(5)->X(), x);
    EXPECT_EQ(Worker()->RootGroup()->SelItems().size(), 6);
    EXPECT_EQ(ShownX(), x) << "the inspector shows the X the undo put back";
    EXPECT_EQ(Outline()->MultiSelectedItems().size(), 6);
    EXPECT_EQ(rows.Paints, 0) << "every row stayed marked, yet the outline was repainted";
}

TEST_F(MainSelectionFollowTest, AClickOnAnotherComponentRepaintsOnlyTheRowsAroundBothMarks)
{
    Open(8);
    // The front-most component is listed first: B7 on the top row, B0 on the last.
    Click(Com(7));
    ASSERT_EQ(Worker()->RootGroup()->SelItems(), QList<TZorvComponent *>{Com(7)});
    QWidget *view = Outline()->ScrollArea()->viewport();
    const int h = Outline()->ItemHeight();
    // A row outside the viewport is not painted, so a full repaint could go unnoticed if the list
    // did not fit.
    ASSERT_GE(view->height(), 8 * h) << "all rows are in sight";

    zvtest::TWidgetEventWatch rows(view);
    Click(Com(6));
    ASSERT_EQ(Worker()->RootGroup()->SelItems(), QList<TZorvComponent *>{Com(6)});
    // Without any paint the bounding rectangle is empty and the limit below would hold trivially.
    ASSERT_GT(rows.Paints, 0) << "the marks moved";
    const QRect painted = rows.Painted.boundingRect();
    // The mark moves from row 0 (B7) to row 1 (B6). Painting may reach the end of row 2 (B5), one
    // row of slack, while a full repaint would run down to B0 on row 7.
    EXPECT_LE(painted.bottom(), Outline()->ItemRect(Outline()->RootItem()->FindItemByCom(Com(5))).bottom())
        << "rows far from both marks were repainted: " << painted.top() << ".." << painted.bottom();
    TOutlineTreeItem *now = Outline()->RootItem()->FindItemByCom(Com(6));
    ASSERT_TRUE(now);
    EXPECT_TRUE(now->IsSelected());
    EXPECT_FALSE(Outline()->RootItem()->FindItemByCom(Com(7))->IsSelected());
}
