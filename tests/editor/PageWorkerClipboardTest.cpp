/*
 * Exercises copying, pasting and style transfer of page components, with the application clipboard
 * carrying the data from the copy to the paste. The tests load control elements into a fresh
 * one-page project, select by ID and copy. They then check positions, IDs, selection, refusals and
 * the number of undo steps. A copy has to come before a paste, and it also sets the component that
 * a later style paste reads from. The last two tests drive the same canvas through the crop tool
 * and through a format painter layer laid over it.
 */
#include "ClipboardForTest.h"
#include "PageWorkerFixture.h"

#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <document/UZorvPageWorkerCopyHelper.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvTypes.h>
#include <editor/UImageCropBreak.h>
#include <editor/UZorvLockLayers.h>
#include <editor/UZorvPageWorkerClipboard.h>
#include <foundation/UZorvaneOptions.h>
#include <platform/ZvMessaging.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

namespace {

QString Control(const QString &AID, const QString &AType, int AZ, int AX, int AY, int AW = 40, int AH = 30,
                const QString &AInner = QString())
{
    return pagexml::ControlWith(AID, AType, AZ, AX, AY, AW, AH, AInner);
}

class PageWorkerClipboardTest : public PageWorkerFixture
{
protected:
    PageWorkerClipboardTest() : PageWorkerFixture(QSize(1000, 800)) {}

    // Serves as a step counter: tests take the value before an action and compare it afterwards,
    // so the difference matters and not the number itself.
    int Steps() const { return Worker->UndoManager()->CurrentPage()->Header(); }

private:
    // No test calls it. Its lifetime is what counts: gtest makes a fixture object per test, so it
    // exists before the test body starts and goes after teardown.
    TClipboardForTest FClipboard;
};

TEST_F(PageWorkerClipboardTest, CopyRemembersASingleComponentAsStyleSourceAndLeavesTheClipboardWithoutSelection)
{
    LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Button", 1, 100, 10));
    QGuiApplication::clipboard()->setText("untouched");
    // With nothing selected the copy must report false and leave the marker text in place, so a
    // failed copy does not cost the user what was on the clipboard.
    Select({});
    EXPECT_FALSE(Worker->CopyComToClipboard());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched");
    EXPECT_EQ(Worker->CurrentSourceStyleCom(), nullptr);

    Select({"A"});
    ASSERT_TRUE(Worker->CopyComToClipboard());
    EXPECT_EQ(Worker->CurrentSourceStyleCom(), Com("A"));
    const QString sheet = QGuiApplication::clipboard()->text();
    ASSERT_TRUE(TCopyHelper::IsCopySheet(sheet));
    EXPECT_EQ(TCopyHelper::ReadSheetHeader(sheet).PageID, Page->ID());
    // The bounds of what was copied: A stands at (10, 10) with the default size of 40 x 30.
    EXPECT_EQ(CopyHelper().Paste_SourceSelComsRect(), QRectF(10, 10, 40, 30));

    // A is still the style source from the copy before, so this copy has to drop it and not merely
    // refrain from setting a new one.
    Select({"A", "B"});
    ASSERT_TRUE(Worker->CopyComToClipboard());
    EXPECT_EQ(Worker->CurrentSourceStyleCom(), nullptr) << "several copied: no style source";
}

TEST_F(PageWorkerClipboardTest, RepeatedPastesLandSixPixelsFurtherWithNewIDsAndUndoInOneStepEach)
{
    LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Button", 1, 100, 10));
    Select({"A", "B"});
    ASSERT_TRUE(Worker->CopyComToClipboard());
    const int before = Steps();

    // Both pastes read the same sheet, and the offset grows by six with each: A goes from 10 to 16
    // to 22, and B's x from 100 to 106.
    QList<TZorvComponent *> first, second;
    Worker->PasteComFromClipboard(first, true, QPointF());
    Worker->PasteComFromClipboard(second, true, QPointF());
    ASSERT_EQ(first.size(), 2);
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(first[0]->pos(), QPointF(16, 16));
    EXPECT_EQ(first[1]->pos(), QPointF(106, 16));
    EXPECT_EQ(second[0]->pos(), QPointF(22, 22));
    for (TZorvComponent *c : first + second)
        EXPECT_FALSE(c->ID() == "A" || c->ID() == "B");
    EXPECT_NE(first[0]->ID(), second[0]->ID());
    // The selection passes to the newest copies, in the order in which the paste returned them.
    EXPECT_EQ(Worker->RootGroup()->SelItems(), second);
    // Two originals and two pastes of two components.
    EXPECT_EQ(Worker->RootGroup()->GetComCount(), 6);
    EXPECT_EQ(Steps(), before + 2);
    EXPECT_TRUE(Page->IsModified());

    Worker->UndoManager()->Undo();
    EXPECT_EQ(Worker->RootGroup()->GetComCount(), 4);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Worker->RootGroup()->ChildIDs(), QStringList({"A", "B"}));
}

/** A page worker showing its page at a scale, as one whose frame differs from the page's stored size. */
class TScaledWorker : public TZorvPageWorker
{
public:
    TScaledWorker(const TZorvProjectParams &AParams, QPointF AScale) : TZorvPageWorker(AParams), FScale(AScale) {}
    // Returns what the test passed in, whatever the widget and page sizes are, so a case can set
    // the scale directly.
    QPointF PageScale() const override { return FScale; }

private:
    QPointF FScale;
};

TEST_F(PageWorkerClipboardTest, APasteOnAPageAtAScaleLandsWhereTheOriginalIsWhenItFits)
{
    // A shape of most of the page's height (its stored units bigger than the work area
    // measured on the canvas at 0.6): a paste in place keeps its place, a plain paste
    // lands six units further, as at full scale.
    struct Case
    {
        // The two axes differ in the scaled cases, so a mix-up of x and y would show.
        QPointF Scale;
        bool SamePlace;
        QPointF Shift; // stored units
    };
    const Case cases[] = {
        {QPointF(0.75, 0.6), true, QPointF(0, 0)},  {QPointF(0.75, 0.6), false, QPointF(6, 6)},
        {QPointF(1.5, 1.25), true, QPointF(0, 0)},  {QPointF(1, 1), true, QPointF(0, 0)},
    };
    // A reference into the application-wide options, which outlive this test. Writing through it
    // changes the setting for code that runs later too, hence the saved old value.
    bool &samePlace = GetAppOption()->Worker()->IsPasteComAtSamePlace;
    const bool oldSamePlace = samePlace;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2, same place %3").arg(c.Scale.x()).arg(c.Scale.y()).arg(c.SamePlace).toStdString());
        // The fixture's worker is replaced for each case. LoadWith, Select and Com reach it
        // through this member, so they work on the scaled one from here on.
        Worker.reset();
        Worker = std::make_unique<TScaledWorker>(Doc->ProjectParam().Params, c.Scale);
        Worker->resize(1000, 800);
        Worker->SetDocument(Doc.get());
        // At a y scale of 0.6 the height of 900 shows as 540, which fits the 600 high page, while
        // the bare 900 would not. A fit test that mixes the two units would move the paste.
        LoadWith(Control("A", "Shape", 0, 120, 20, 200, c.Scale.y() < 1 ? 900 : 350));
        Select({"A"});
        ASSERT_TRUE(Worker->CopyComToClipboard());
        QList<TZorvComponent *> made;
        samePlace = c.SamePlace;
        Worker->PasteComFromClipboard(made, true, QPointF());
        // Put back before the next assertion, because a failing ASSERT leaves the test at once and
        // would skip a later restore.
        samePlace = oldSamePlace;
        ASSERT_EQ(made.size(), 1);
        const TZorvComponent *a = Com("A");
        // The shift is in stored units and positions are on the canvas, so six units at 0.75 x 0.6
        // become 4.5 and 3.6.
        EXPECT_FLOAT_EQ(made[0]->X(), float(a->X() + c.Shift.x() * c.Scale.x()));
        EXPECT_FLOAT_EQ(made[0]->Y(), float(a->Y() + c.Shift.y() * c.Scale.y()));
        EXPECT_EQ(made[0]->Height(), a->Height());
        Worker->UndoManager()->Undo();
        EXPECT_EQ(Worker->RootGroup()->ChildIDs(), QStringList({"A"}));
    }
}

TEST_F(PageWorkerClipboardTest, PasteIsRefusedByAGroupDenyingChildrenAndByTheTeamLock)
{
    LoadWith(Control("A", "Button", 0, 10, 10));
    Select({"A"});
    ASSERT_TRUE(Worker->CopyComToClipboard());
    QList<TZorvComponent *> made;

    Worker->RootGroup()->SetEditMode(emCreateDeleteChildDeny);
    Worker->PasteComFromClipboard(made, true, QPointF());
    EXPECT_TRUE(made.isEmpty());
    Worker->RootGroup()->SetIsForceCreateChild(true); // forced creation overrides the denial
    Worker->PasteComFromClipboard(made, true, QPointF());
    EXPECT_EQ(made.size(), 1);
    Worker->RootGroup()->SetIsForceCreateChild(false);
    // Back to normal first, so that the lock alone can be the cause of the refusal below.
    Worker->RootGroup()->SetEditMode(emNormal);

    // The argument means that editing is allowed: false locks the page, and the true sent at the
    // end unlocks it.
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(false));
    Worker->PasteComFromClipboard(made, true, QPointF());
    // The list still held the component of the forced paste, so this also shows that a refused
    // paste empties the caller's list.
    EXPECT_TRUE(made.isEmpty());
    EXPECT_EQ(Worker->RootGroup()->GetComCount(), 2);
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(true));
}

TEST_F(PageWorkerClipboardTest, PastedInteractionsLoseTargetsThatAreNotOnThePage)
{
    LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Button", 1, 100, 10));
    TZorvComponent *a = Com("A");
    TInteractiveEntry *entry = a->InteractiveEntries().Items(0);
    entry->CreateNewTarget("atClick", "B", true);
    entry->CreateNewTarget("atClick", "GONE", true);
    Select({"A"});
    ASSERT_TRUE(Worker->CopyComToClipboard());
    QList<TZorvComponent *> made;
    Worker->PasteComFromClipboard(made, true, QPointF());
    ASSERT_EQ(made.size(), 1);
    TInteractiveEntry *pasted = made[0]->InteractiveEntries().Items(0);
    // B was not copied along, but it is on the page, so the target stays; GONE matches no
    // component and is dropped.
    EXPECT_NE(pasted->FindTarget("atClick", "B"), nullptr);
    EXPECT_EQ(pasted->FindTarget("atClick", "GONE"), nullptr);
}

TEST_F(PageWorkerClipboardTest, PasteStyleAppliesTheCopiedComponentsStyleUntilAnotherPageIsLoaded)
{
    LoadWith(Control("S", "Image", 0, 10, 10) + Control("T", "Image", 1, 100, 10) + Control("U", "Image", 2, 200, 10));
    auto *s = qobject_cast<TZorvImage *>(Com("S"));
    ASSERT_NE(s, nullptr);
    s->SetFlipHorizontal(true);
    s->SetCaption("Source");
    Select({"S"});
    ASSERT_TRUE(Worker->CopyComToClipboard());
    const int before = Steps();

    Select({"T", "U"});
    Worker->PasteComStyleFromCurrent();
    for (const QString id : {"T", "U"}) {
        EXPECT_TRUE(qobject_cast<TZorvImage *>(Com(id))->FlipHorizontal());
        // The caption is content and not style, so it must not travel with the flip.
        EXPECT_NE(Com(id)->Caption(), "Source");
    }
    // Two components were painted, yet one undo has to take both back.
    EXPECT_EQ(Steps(), before + 1);
    Worker->UndoManager()->Undo();
    EXPECT_FALSE(qobject_cast<TZorvImage *>(Com("T"))->FlipHorizontal());
    EXPECT_FALSE(qobject_cast<TZorvImage *>(Com("U"))->FlipHorizontal());

    ASSERT_TRUE(Worker->LoadPage(Page, false, false)); // the components are made anew
    // The source is a pointer to a component, and the load replaces the components. It has to be
    // dropped even though the same page is loaded again.
    EXPECT_EQ(Worker->CurrentSourceStyleCom(), nullptr);
    Select({"T"});
    Worker->PasteComStyleFromCurrent();
    EXPECT_FALSE(qobject_cast<TZorvImage *>(Com("T"))->FlipHorizontal());
}

TEST_F(PageWorkerClipboardTest, TheCropToolsCopyIsHeadedByTheCanvasItself)
{
    LoadWith(Control("I", "Image", 0, 10, 10, 100, 80));
    auto *img = qobject_cast<TZorvImage *>(Com("I"));
    QImage pic(100, 80, QImage::Format_ARGB32);
    pic.fill(Qt::red);
    img->SetNewBitmap(pic);
    // The part is given in scene coordinates: the image's own point (10, 10) is mapped, and 40 x
    // 30 from there lies within the 100 x 80 picture.
    const QRectF part(img->mapToScene(QPointF(10, 10)), QSizeF(40, 30));
    ASSERT_TRUE(CropImage(*Worker, img, part, TCropMode::Copy));
    const QString sheet = QGuiApplication::clipboard()->text();
    ASSERT_TRUE(TCopyHelper::IsCopySheet(sheet));
    EXPECT_EQ(TCopyHelper::ReadSheetHeader(sheet).PageID, Page->ID());
}

TEST_F(PageWorkerClipboardTest, TheFormatPainterPaintsThroughTheCanvas)
{
    LoadWith(Control("S", "Image", 0, 10, 10) + Control("T", "Image", 1, 100, 10));
    qobject_cast<TZorvImage *>(Com("S"))->SetFlipVertical(true);
    Select({"S"});

    QWidget window;
    window.resize(1200, 900);
    // The worker and the layer need a common window for their coordinates to be comparable.
    // Changing the parent hides a widget, so it is shown again below.
    Worker->setParent(&window);
    Worker->move(50, 40);
    Worker->show();
    auto *layer = new TFormatPainterLayer(&window);
    layer->resize(window.size());
    TPageWorkerFormatPainterHost host(*Worker, layer);
    layer->SetPageWorker(&host);
    window.show();
    // Lets pending show and resize events run, so the geometry is settled before points are
    // mapped.
    QApplication::processEvents();

    const QRectF area = host.WorkAreaRect();
    EXPECT_EQ(area.size(), QSizeF(Worker->viewport()->size()));
    // The layer point over the middle of T maps onto T's page coordinates.
    const QPointF tMiddle(120, 25);
    // T covers 100 to 140 by 10 to 40, which makes (120, 25) its middle. The point goes from page
    // to scene to viewport to screen to layer, and is rounded to whole pixels on the way, hence
    // the tolerance of one below.
    const QPoint atView = Worker->mapFromScene(Worker->Content()->mapToScene(tMiddle));
    const QPoint atLayer = layer->mapFromGlobal(Worker->viewport()->mapToGlobal(atView));
    EXPECT_LT((host.LayerToContent(atLayer) - tMiddle).manhattanLength(), 1.0);
    EXPECT_EQ(host.TopMostComAt(tMiddle), Com("T"));

    layer->SetIsOpen(true);
    const int before = Steps();
    QTest::mouseClick(layer, Qt::LeftButton, {}, atLayer);
    EXPECT_TRUE(qobject_cast<TZorvImage *>(Com("T"))->FlipVertical());
    EXPECT_EQ(Steps(), before + 1);
    layer->SetIsOpen(false);
    // The host is destroyed before the window at the end of this block. As a child of the window
    // the layer would outlive the host it points to, so it goes first.
    delete layer;
    // The fixture's unique_ptr owns the worker. Left as a child of the window, it would be deleted
    // by the window and then a second time by the fixture.
    Worker->setParent(nullptr);
}

} // namespace
