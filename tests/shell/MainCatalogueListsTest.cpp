// The catalogue lists of the main window: filled from the catalogue, sized to
// the left panel, dragged onto the page with their picture, and placed by a
// double click at the visible corner of the page.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <controls/VaskDrawers.h>
#include <controls/VaskListBox.h>
#include <document/UZorvComModels.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <components/UZorvComImage.h>
#include <components/UZorvTextComponent.h>
#include <editor/UCropTool.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <controls/VaskSearchEdit.h>
#include <shell/FormNewProject2.h>
#include <kinds/ZvKindsRegistration.h>
#include <shell/UMainPlacing.h>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QLabel>
#include <QImage>
#include <QScrollBar>
#include <QTimer>
#include <QtTest/QTest>

#include <cmath>

namespace {

using zvtest::MainWindowFixture;
using MainCatalogueListsTest = MainWindowFixture;

/** A double click as the system delivers it: press, release, press, double click, release. */
void DoubleClick(QWidget *AWidget, QPoint APoint)
{
    // The list first gets a full single click and then the double click, so whatever it does on an
    // ordinary press has happened before the double click arrives. Sending the double-click event
    // alone would leave that part out.
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                           QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // The buttons state of a mouse event describes the moment after it, so a release reports
        // no button held while the press and double-click events report the left one. The button
        // that caused the event stays the left one throughout.
        const bool down = t != QEvent::MouseButtonRelease;
        // The event may live on the stack because sendEvent delivers it before returning and does
        // not take ownership. That also lets a caller check the page directly after the call.
        QMouseEvent e(t, QPointF(APoint), AWidget->mapToGlobal(QPointF(APoint)), Qt::LeftButton,
                      down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(AWidget, &e);
    }
}

// Walks the rows from the top and compares the type ID stored under LibItemValueRole, so the
// visible caption plays no part. The first match wins. A list without the type gives nullptr,
// which the tests assert against before they ask for the item's rectangle.
QListWidgetItem *ItemOfType(QListWidget *AList, const QString &ATypeID)
{
    for (int i = 0; i < AList->count(); ++i)
        if (AList->item(i)->data(LibItemValueRole).toString() == ATypeID)
            return AList->item(i);
    return nullptr;
}

// Counts the models twice, once from the model manager by category and once from the filled list
// widgets, and compares the sums. No fixed number is expected, so adding a kind to the catalogue
// does not break the test.
TEST_F(MainCatalogueListsTest, TheListsHoldTheCatalogueByCategory)
{
    TFrm_Main &w = ShowWindow();
    const QList<TVaskListBox *> lists = w.CatalogueLists();
    // Fixes the layout of CatalogueLists that the other tests index by: position 0 is the basic
    // list, and the list of drawer item i is at 1 + i.
    ASSERT_EQ(lists.size(), 1 + w.ComDrawer()->Items().size());
    int expected = 0;
    // HasClassify is asked before ComClassify, so a model without a category counts neither here
    // nor in the basic sum below.
    for (TZorvComModel *m : ComModelManager().Models())
        expected += m->HasClassify() && m->ComClassify() != McBasic ? 1 : 0;
    int inDrawers = 0;
    // mid(1) leaves out the basic list, which is compared on its own.
    for (TVaskListBox *list : lists.mid(1))
        inDrawers += list->count();
    EXPECT_GT(lists[0]->count(), 0);
    EXPECT_NE(ItemOfType(lists[0], QStringLiteral("Button")), nullptr);
    // Every classified model is in exactly one drawer (the basic ones above them).
    int basic = 0;
    for (TZorvComModel *m : ComModelManager().Models())
        basic += m->HasClassify() && m->ComClassify() == McBasic ? 1 : 0;
    EXPECT_EQ(lists[0]->count(), basic);
    // This is an upper bound, unlike the exact comparison for the basic list: the drawers together
    // may not show more entries than there are classified models outside the basic category, which
    // a model listed twice could cause.
    EXPECT_LE(inDrawers, expected);
    EXPECT_GT(inDrawers, 0);
}

// Rebuilds the lists with exactly ten basic entries, so that the expected height follows from the
// column count alone, then sets the panel to several widths and reads back columns and height.
TEST_F(MainCatalogueListsTest, TheBasicGridTakesItsColumnsFromThePanelWidth)
{
    TFrm_Main &w = ShowWindow();
    // Ten basic entries: the catalogue's own and one more.
    QList<TZorvComModel *> models;
    for (TZorvComModel *m : ComModelManager().Models())
        if (m->HasClassify() && m->ComClassify() == McBasic)
            models << m;
    // Repeats the first basic model until there are ten, so the catalogue has to offer at least
    // one. The cut to ten below handles the opposite case, a catalogue with more than ten.
    while (models.size() < 10)
        models << models.first();
    models = models.mid(0, 10);
    w.BuildCatalogueLists(models);
    TVaskListBox *basic = w.CatalogueLists().first();
    ASSERT_EQ(basic->count(), 10);
    struct Case { double Width; int Columns; int Height; };
    // The heights are rows of 32 pixels for ten entries: 3 columns need 4 rows, 128; 4 columns
    // need 3 rows, 96; 10 columns need one row, 32. The widths 150 and 200 both give four columns,
    // so the count does not grow evenly with the width.
    for (const Case c : {Case{120, 3, 128}, Case{150, 4, 96}, Case{200, 4, 96}, Case{250, 10, 32}}) {
        w.Lay_LeftPanelResizeFor(c.Width);
        EXPECT_EQ(basic->property("Columns").toInt(), c.Columns) << c.Width;
        EXPECT_EQ(basic->height(), c.Height) << c.Width;
    }
    // Fills the window again from the whole catalogue, so that it does not keep the ten test
    // entries.
    w.BuildCatalogueLists(ComModelManager().Models());
}

// The expected counts match a whole division by 120 plus one: 239 gives 1 + 1 = 2, 240 gives 2 + 1
// = 3, and 100 gives 0 + 1 = 1. The pair 239 and 240 pins down the exact width at which a column
// is added.
TEST_F(MainCatalogueListsTest, DrawerListsTakeAColumnPer120Pixels)
{
    const QString file = MakeProject(QStringLiteral("columns.zv"), {"Home"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    // The drawer has to be at its final state and the pending layout events delivered before the
    // test resizes its list; otherwise a late layout could overwrite the width set below.
    w.ComDrawer()->FinishAnimations();
    QCoreApplication::processEvents();
    // The open drawer's list (a closed one is not laid out).
    TVaskListBox *list = w.CatalogueLists().at(1 + w.ComDrawer()->OpenItemIndex());
    // Qt holds back the resize event of a hidden widget until it is shown, so with an invisible
    // list the Columns property would not follow the resize calls.
    ASSERT_TRUE(list->isVisible());
    for (const auto &[width, columns] : std::vector<std::pair<int, int>>{{239, 2}, {240, 3}, {100, 1}}) {
        list->resize(width, 300);
        EXPECT_EQ(list->property("Columns").toInt(), columns) << width;
    }
}

// Plays a whole drag by hand: press on the list, a move that starts the drag, then a move and a
// release sent to the page's viewport. The list end is checked by the picture being dragged, the
// page end by the type and place of the new component.
TEST_F(MainCatalogueListsTest, ACatalogueItemDragsItsSharperPictureAndDropsOnThePage)
{
    const QString file = MakeProject(QStringLiteral("drag.zv"), {"Home"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    TVaskListBox *basic = w.CatalogueLists().first();
    QListWidgetItem *button = ItemOfType(basic, QStringLiteral("Button"));
    ASSERT_NE(button, nullptr);
    TZorvComModel *model = ComModelManager().GetModel(QStringLiteral("Button"));
    // With an empty picture the size comparison further down would prove nothing, so the model
    // must have one.
    ASSERT_FALSE(model->ThumbBmp2x().isNull());
    // Another list's selection goes when this one is pressed.
    TVaskListBox *drawer = w.CatalogueLists().at(1);
    // Gives the drawer list a current row, so that the -1 expected after the press is a real
    // change.
    drawer->setCurrentRow(0);
    QWidget *lv = basic->viewport();
    // visualItemRect is in viewport coordinates, which is why the press goes to the viewport and
    // not to the list widget itself.
    const QPoint p = basic->visualItemRect(button).center();
    QTest::mousePress(lv, Qt::LeftButton, {}, p);
    EXPECT_EQ(drawer->currentRow(), -1);
    // In a move event no button is the cause, so the button is NoButton and the held left one
    // appears in the buttons state. The point lies ten pixels right of the press, far enough for
    // the drag to begin, as the assertion after it confirms.
    QMouseEvent start(QEvent::MouseMove, QPointF(p + QPoint(10, 0)), lv->mapToGlobal(QPointF(p + QPoint(10, 0))),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(lv, &start);
    ASSERT_TRUE(w.IsDragDrop());
    EXPECT_EQ(w.DragThumbImage()->pixmap().size(), model->ThumbBmp2x().size());
    QWidget *vp = worker->viewport();
    // Works back from the wanted place: (80, 90) in the active group goes to the scene and from
    // there to a viewport pixel. The drop has to undo this mapping and arrive at (80, 90) again.
    const QPoint at = worker->mapFromScene(worker->ActiveGroup()->mapToScene(QPointF(80, 90)));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), vp->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), vp->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
    TZorvGroup *root = worker->RootGroup();
    ASSERT_GT(root->GetComCount(), 0);
    // The newest component is the last in Items. Its top left corner, not its middle, is expected
    // at the pointer.
    EXPECT_EQ(root->Items().last()->TypeID(), QStringLiteral("Button"));
    EXPECT_EQ(root->Items().last()->pos(), QPointF(80, 90));
}

// Repeats the drag on a view that has been scrolled first. The expected place is computed from the
// view's own mapping at the drop point, so a drop that ignored the scroll offset would miss it.
TEST_F(MainCatalogueListsTest, ACatalogueItemDroppedAfterTheViewScrolledLandsUnderThePointer)
{
    // The label goes into the document before the window opens it, so it is there as loaded
    // content and the test has something to click.
    const QString file = MakeProject(QStringLiteral("scrolled-drop.zv"), {"Home"}, [](TZorvDocument *D) {
        pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(),
                                pagexml::SizedControl("L", "Label", 0, 40, 60, 120, 24));
        D->GetFirstPage()->SetIsModified(true);
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    // A click on the label brings the inspector in, and the page is scrolled a little
    // to the right: the view scrolls its content, and what lies on its viewport.
    TZorvComponent *label = worker->RootGroup()->GetComByID(QStringLiteral("L"), false);
    ASSERT_NE(label, nullptr);
    QTest::mouseClick(worker->viewport(), Qt::LeftButton, {},
                      worker->mapFromScene(label->mapToScene(label->LocalRect().center())));
    QCoreApplication::processEvents();
    QScrollBar *bar = worker->horizontalScrollBar();
    // The bar needs more than 100 units left on the right, otherwise the arrow clicks could not
    // move the page and the test would pass without any scrolling.
    ASSERT_GT(bar->maximum(), bar->value() + 100);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 5, bar->height() / 2)); // its right arrow
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 5, bar->height() / 2));
    QCoreApplication::processEvents();
    // Confirms that the arrow clicks really scrolled; with a bar still at 0 this would be no more
    // than the plain drop test.
    ASSERT_GT(bar->value(), 0);
    TVaskListBox *basic = w.CatalogueLists().first();
    QListWidgetItem *button = ItemOfType(basic, QStringLiteral("Button"));
    ASSERT_NE(button, nullptr);
    QWidget *lv = basic->viewport();
    const QPoint p = basic->visualItemRect(button).center();
    QTest::mousePress(lv, Qt::LeftButton, {}, p);
    QMouseEvent start(QEvent::MouseMove, QPointF(p + QPoint(10, 0)), lv->mapToGlobal(QPointF(p + QPoint(10, 0))),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(lv, &start);
    ASSERT_TRUE(w.IsDragDrop());
    QWidget *vp = worker->viewport();
    const QPoint at(vp->width() / 2, 150);
    // Taken after the scrolling and before the drop, from the same viewport point the release
    // uses. Computed any earlier, it would belong to another part of the page.
    const QPointF target = worker->ActiveGroup()->mapFromScene(worker->mapToScene(at));
    // The move carries the held left button in its buttons state, and the release names it as the
    // cause with nothing held any more.
    for (QEvent::Type t : {QEvent::MouseMove, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, QPointF(at), vp->mapToGlobal(QPointF(at)), t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      t == QEvent::MouseMove ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    TZorvGroup *root = worker->RootGroup();
    // The label from the file and the dropped button make two.
    ASSERT_EQ(root->GetComCount(), 2);
    EXPECT_EQ(root->Items().last()->TypeID(), QStringLiteral("Button"));
    // The mapped target can have fractions, while the component is expected on whole pixels, with
    // x and y rounded separately.
    EXPECT_EQ(root->Items().last()->pos(), QPointF(std::round(target.x()), std::round(target.y())));
}

/** A page size a new project offers, on its platform. */
struct TPagePreset
{
    // Handed to MakeProject, and decides whether the page can be turned to landscape.
    TZorvPlatform Platform;
    // Width first, as the page is to be shown; a turned phone is an entry of its own with the two
    // values swapped.
    QSize Size;
};

/** Every page size of the new-project presets, phones and tablets turned both ways. */
QList<TPagePreset> PagePresets()
{
    QList<TPagePreset> all;
    for (const auto &[platform, sizes] : {std::pair{MtMobile, MobileAppSizes()}, std::pair{MtPad, PadAppSizes()}})
        for (const TMobileSize &m : sizes)
            if (m.Width > 0 && m.Height > 0) {
                // An entry with a zero width or height is skipped. A valid one is added as it
                // stands and turned, so 375 x 667 also gives 667 x 375.
                all.append({platform, QSize(int(m.Width), int(m.Height))});
                all.append({platform, QSize(int(m.Height), int(m.Width))});
            }
    // A web page as the tests make it, the desktop window and the blank sheet.
    all.append({MtWeb, QSize(1200, 800)});
    all.append({MtDesktop, QSize(800, 600)});
    // Far larger than the 1600 x 1000 window of the test that uses it, so here the viewport and
    // not the page limits what is seen.
    all.append({MtBlank, QSize(6000, 6000)});
    return all;
}

/** What the user sees of the page, in its own pixels. */
QRectF SeenOfPage(TZorvPageWorker *AWorker)
{
    TZorvGroup *root = AWorker->RootGroup();
    // The viewport rectangle goes through the scene into the root group's coordinates and is cut
    // to the page. A page smaller than the view gives the whole page, a larger one just the part
    // in view, and a page scrolled out of sight an empty rectangle.
    return root->LocalRect() & root->mapRectFromScene(AWorker->mapToScene(AWorker->viewport()->rect()).boundingRect());
}

// For each preset a project is made, opened in a new window and filled with 40 buttons by double
// click and one popup panel through the search. Each of them must lie completely within the part
// of the page that was visible at the start.
TEST_F(MainCatalogueListsTest, PlacingRowsOfComponentsKeepsEachOnTheSeenPageOfEveryPresetSize)
{
    int files = 0;
    for (const TPagePreset &preset : PagePresets()) {
        SCOPED_TRACE(QStringLiteral("%1 x %2 (platform %3)")
                         .arg(preset.Size.width())
                         .arg(preset.Size.height())
                         .arg(int(preset.Platform))
                         .toStdString());
        const QSize size = preset.Size;
        // Orientation is set just for phones and tablets; the other platforms get their size
        // alone.
        const bool turns = preset.Platform == MtMobile || preset.Platform == MtPad;
        const QString file = MakeProject(
            QStringLiteral("presets%1.zv").arg(++files), {"Home"},
            [size, turns](TZorvDocument *D) {
                TZorvPageDocument *page = D->GetFirstPage()->PageDocument();
                if (turns && size.width() > size.height())
                    page->SetScreenOrientation(MoLandscape);
                // The size is set after the orientation, so the wanted numbers are the last word.
                // The comparison with LocalRect after opening shows that they came through saving
                // and loading.
                page->SetPageSize(size);
                D->GetFirstPage()->SetIsModified(true);
            },
            preset.Platform);
        TFrm_Main &w = ShowWindow();
        // A fixed window size keeps the visible area from depending on the size the window would
        // otherwise open with.
        w.resize(1600, 1000);
        w.OpenProjectFromFile(file, true);
        QCoreApplication::processEvents();
        TZorvPageWorker *worker = w.PageWorker();
        ASSERT_NE(worker, nullptr);
        ASSERT_EQ(worker->RootGroup()->LocalRect().size(), QSizeF(size));
        TVaskListBox *basic = w.CatalogueLists().first();
        QListWidgetItem *button = ItemOfType(basic, QStringLiteral("Button"));
        ASSERT_NE(button, nullptr);
        TZorvGroup *root = worker->RootGroup();
        // Measured once, before anything is placed, and then used for the buttons and the popup
        // panel alike. Scrolling the view after a new component would therefore not excuse a place
        // outside this area.
        const QRectF seen = SeenOfPage(worker);
        ASSERT_FALSE(seen.isEmpty());
        bool wrapped = false;
        for (int i = 0; i < 40; ++i) {
            DoubleClick(basic->viewport(), basic->visualItemRect(button).center());
            ASSERT_EQ(root->GetComCount(), i + 1);
            TZorvComponent *made = root->Items().last();
            // The position is relative to the root group, the same coordinates as seen, so the two
            // rectangles can be compared without mapping.
            const QRectF box(made->pos(), QSizeF(made->Width(), made->Height()));
            EXPECT_TRUE(seen.contains(box)) << "button " << i + 1 << " placed at " << made->X() << "," << made->Y()
                                            << " beside the seen page " << seen.right() << " x " << seen.bottom();
            // The first button sits 24 pixels in from the visible corner. A later one at the same
            // position means that the row has started over.
            if (i == 0)
                EXPECT_EQ(made->pos(), seen.topLeft() + QPointF(24, 24));
            else if (made->pos() == root->Items().first()->pos())
                wrapped = true;
        }
        // On a page smaller than 40 steps the row starts again at the corner.
        if (seen.width() < 24 * 41 + 120 || seen.height() < 24 * 41 + 48) {
            // The limits are 24 * 41 + 120 = 1104 wide and 24 * 41 + 48 = 1032 high. Without
            // starting over, button 40 would stand 40 * 24 = 960 from the corner on both axes,
            // which a page 375 wide cannot hold. For an area at or above both limits nothing is
            // claimed about wrapping.
            EXPECT_TRUE(wrapped);
        }
        // A popup panel picked in the search after them lands on the page as well.
        TVaskSearchEdit *edit = w.Edt_SearchCom;
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("popup"));
        // Stopping the timer and running the search directly makes the result independent of the
        // typing delay, and keeps a late second run from rebuilding the results under the test.
        edit->SearchTimer()->stop();
        edit->RunSearch();
        ASSERT_TRUE(edit->IsDropDownOpen());
        // The row is looked up by key, since the search may return several kinds in an order the
        // test does not fix. It stays -1 when the kind is absent, and the assertion stops the test
        // before a rectangle is asked for.
        int row = -1;
        for (int i = 0; i < edit->SearchResults().size(); ++i)
            if (edit->SearchResults().at(i)->GetKey() == QLatin1String("PopupPanel"))
                row = i;
        ASSERT_GE(row, 0);
        QTest::mouseClick(edit->ListView(), Qt::LeftButton, {}, edit->ListView()->ItemRect(row).topLeft() + QPoint(20, 5));
        QCoreApplication::processEvents();
        // Up to 40 components the last one is still a button, so the pick counts as failed and the
        // null assertion reports it.
        TZorvComponent *popup = root->GetComCount() > 40 ? root->Items().last() : nullptr;
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->TypeID(), QStringLiteral("PopupPanel"));
        EXPECT_TRUE(seen.contains(QRectF(popup->pos(), QSizeF(popup->Width(), popup->Height()))))
            << "popup panel placed at " << popup->X() << "," << popup->Y();
        w.CloseProject(false);
        // The next round shows a new window through ShowWindow, so the reference and the pointers
        // taken from this one must not be used past this point.
        Window.reset();
    }
}

// Checks the double-click place first on an unscrolled page, then with a device frame and a
// scrolled view, where the visible corner is no longer the page's own corner.
TEST_F(MainCatalogueListsTest, ADoubleClickPlacesInsideTheVisibleCornerOfAScrolledPage)
{
    const QString file = MakeProject(QStringLiteral("corner.zv"), {"Home"}, [](TZorvDocument *D) {
        D->GetFirstPage()->SetIsModified(true);
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    TVaskListBox *basic = w.CatalogueLists().first();
    QListWidgetItem *button = ItemOfType(basic, QStringLiteral("Button"));
    ASSERT_NE(button, nullptr);
    DoubleClick(basic->viewport(), basic->visualItemRect(button).center());
    TZorvGroup *root = worker->RootGroup();
    ASSERT_EQ(root->GetComCount(), 1);
    EXPECT_EQ(root->Items().last()->pos(), QPointF(24, 24));
    EXPECT_EQ(root->SelItems(), QList<TZorvComponent *>{root->Items().last()});
    // One undo has to take the placed button away again. It also empties the page, so the second
    // half can expect a count of 1.
    worker->UndoManager()->Undo();
    EXPECT_EQ(root->GetComCount(), 0);

    // A device frame around the page with its padding, the page scrolled.
    QGraphicsRectItem frame(0, 0, 3000, 3000);
    // Content of 2400 x 2400 gives the view room to reach the position set below; the assertion
    // after SetPosValue confirms that it was not limited.
    worker->SetContentSize(QSizeF(2400, 2400), false);
    worker->SetShellFrame(&frame, QMarginsF(20, 40, 20, 40));
    ASSERT_EQ(worker->ShellFramePadding(), QMarginsF(20, 40, 20, 40));
    worker->SetPosValue(QPointF(300, 500));
    ASSERT_EQ(worker->PosValue(), QPointF(300, 500));
    DoubleClick(basic->viewport(), basic->visualItemRect(button).center());
    ASSERT_EQ(root->GetComCount(), 1);
    // The frame's padding lies before the page, so the visible corner is the scroll position less
    // the padding: 300 - 20 = 280 and 500 - 40 = 460. The usual 24 on top gives 304 and 484.
    EXPECT_EQ(root->Items().last()->pos(), QPointF(304, 484));
    // The frame is a local variable, while a scene owns the items in it. The worker lets go of it
    // first, then removeItem hands it back, so neither refers to it when the test returns.
    worker->SetShellFrame(nullptr, QMarginsF());
    worker->Scene()->removeItem(&frame);
}

// Records 40 placements in a row to check the step, the return to the corner and that none lands
// out of sight, and afterwards uses the keyboard on the newest component.
TEST_F(MainCatalogueListsTest, DoubleClicksInARowStepOnFromTheLastPlacedAndTheArrowKeysMoveTheNewOne)
{
    const QString file = MakeProject(QStringLiteral("steps.zv"), {"Home"}, [](TZorvDocument *D) {
        D->GetFirstPage()->SetIsModified(true);
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    TVaskListBox *basic = w.CatalogueLists().first();
    QListWidgetItem *button = ItemOfType(basic, QStringLiteral("Button"));
    ASSERT_NE(button, nullptr);
    TZorvGroup *root = worker->RootGroup();
    // The whole viewport in page coordinates, not cut to the page as SeenOfPage would do.
    const QRectF seen = root->mapRectFromScene(worker->mapToScene(worker->viewport()->rect()).boundingRect());
    QList<QPointF> places;
    for (int i = 0; i < 40; ++i) {
        DoubleClick(basic->viewport(), basic->visualItemRect(button).center());
        ASSERT_EQ(root->GetComCount(), i + 1);
        TZorvComponent *made = root->Items().last();
        places << made->pos();
        EXPECT_TRUE(seen.contains(QRectF(made->pos(), QSizeF(made->Width(), made->Height()))))
            << "placed out of sight at " << made->X() << "," << made->Y();
    }
    EXPECT_EQ(places[0], QPointF(24, 24));
    EXPECT_EQ(places[1], QPointF(48, 48));
    EXPECT_EQ(places[2], QPointF(72, 72));
    // The first place is the corner itself, so it is left out of the search; otherwise the check
    // would hold without any return.
    EXPECT_TRUE(places.mid(1).contains(QPointF(24, 24))) << "back at the corner once the next step leaves the view";

    // The keys go to the page with the new component selected.
    TZorvComponent *last = root->Items().last();
    ASSERT_EQ(root->SelItems(), QList<TZorvComponent *>{last});
    // The double click was made in the list, yet the keyboard focus must have moved to the editor
    // or one of its children. The keys below are sent to whichever widget really has it, not
    // straight to the editor.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus == worker || worker->isAncestorOf(focus));
    const QPointF before = last->pos();
    QTest::keyClick(focus, Qt::Key_Right);
    QTest::keyClick(focus, Qt::Key_Down);
    // Each arrow key moves the component one pixel: Right adds 1 to x, Down adds 1 to y.
    EXPECT_EQ(last->pos(), before + QPointF(1, 1));
}

// Makes the same double click twice, during the crop and after it. The second one succeeding shows
// that the running crop held back the first, and not a wrong item or click point.
TEST_F(MainCatalogueListsTest, ADoubleClickPlacesNothingWhileThePictureIsBeingCut)
{
    const QString file = MakeProject(QStringLiteral("crop.zv"), {"Home"}, [](TZorvDocument *D) {
        D->GetFirstPage()->SetIsModified(true);
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    const QString png = Dir.filePath(QStringLiteral("four.png"));
    QImage picture(400, 200, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    // The image component takes its picture by file path, so the picture must exist on disk before
    // SetURL.
    ASSERT_TRUE(picture.save(png, "PNG"));
    TZorvGroup *root = worker->RootGroup();
    // Placed by a direct call at a known point, so that preparing the test does not depend on the
    // double click it examines.
    auto *image = qobject_cast<TZorvImage *>(w.Placing().CreateComAt(QStringLiteral("Image"), QPointF(300, 300), true));
    ASSERT_NE(image, nullptr);
    image->SetURL(png);
    // The image has to be the sole selected component when StartBreak is called, so any earlier
    // selection is cleared first.
    root->SelNone(false);
    root->SelOneItem(image);
    ASSERT_TRUE(StartBreak(*worker, &w));
    ASSERT_TRUE(IsCropActive());
    TVaskListBox *basic = w.CatalogueLists().first();
    QListWidgetItem *button = ItemOfType(basic, QStringLiteral("Button"));
    ASSERT_NE(button, nullptr);
    const int count = root->GetComCount();
    DoubleClick(basic->viewport(), basic->visualItemRect(button).center());
    EXPECT_EQ(root->GetComCount(), count);
    // The crop state is asked through free functions and not through the window, so it is ended
    // here and checked before the double click is tried again.
    CloseCrop();
    ASSERT_FALSE(IsCropActive());
    DoubleClick(basic->viewport(), basic->visualItemRect(button).center());
    EXPECT_EQ(root->GetComCount(), count + 1);
}

} // namespace

// Picks the date picker through the search on a desktop and on a phone page and compares the width
// of its date text, in the component's own font, with the space left beside the calendar button.
TEST_F(MainCatalogueListsTest, ADatePickerPickedFromTheCatalogueShowsItsWholeDate)
{
    ZvRegisterKinds(); // the program's kinds, as at its start
    // The input height differs: 24 on a desktop page, 39 on a phone's.
    for (TZorvPlatform platform : {MtDesktop, MtMobile}) {
        SCOPED_TRACE(int(platform));
        const QString file = MakeProject(QStringLiteral("date%1.zv").arg(int(platform)), {"Home"}, {}, platform);
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        TZorvPageWorker *worker = w.PageWorker();
        ASSERT_NE(worker, nullptr);
        TVaskSearchEdit *edit = w.Edt_SearchCom;
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("date"));
        edit->SearchTimer()->stop();
        edit->RunSearch();
        ASSERT_TRUE(edit->IsDropDownOpen());
        int row = -1;
        // Other kinds may match the typed word too, so the wanted row is found by its key.
        for (int i = 0; i < edit->SearchResults().size(); ++i)
            if (edit->SearchResults().at(i)->GetKey() == QLatin1String("DateTimePicker"))
                row = i;
        ASSERT_GE(row, 0);
        QTest::mouseClick(edit->ListView(), Qt::LeftButton, {}, edit->ListView()->ItemRect(row).topLeft() + QPoint(20, 5));
        QCoreApplication::processEvents();
        ASSERT_EQ(worker->RootGroup()->GetComCount(), 1);
        auto *picker = qobject_cast<TZorvTextComponent *>(worker->RootGroup()->Items().last());
        ASSERT_NE(picker, nullptr);
        ASSERT_EQ(picker->TypeID(), QStringLiteral("DateTimePicker"));
        // The date is drawn from a quarter height in to a quarter height before the calendar
        // button, clipped there: all of it fits.
        const double h = picker->Height(), button = std::min(h, 64.0);
        // Two insets of a quarter height make h / 2, and the button is as wide as the control is
        // high, up to 64. At height 24 that takes 24 + 12 = 36 from the width, at height 39 it
        // takes 39 + 19.5 = 58.5, so the taller control needs more width for the same text.
        const double room = picker->Width() - button - h / 2;
        const double date = QFontMetricsF(picker->CanvasFont()).horizontalAdvance(picker->Text());
        // The width check depends on this text; an empty or shorter one would fit without proving
        // anything.
        EXPECT_EQ(picker->Text(), QStringLiteral("03 / 10 / 2014"));
        EXPECT_LE(date, room) << "a date " << date << " wide in " << room << " (" << picker->Width() << " x " << h << ")";
        w.CloseProject(false);
        Window.reset();
    }
}
