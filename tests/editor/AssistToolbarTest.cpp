/*
 * Drives the quick-action toolbar over a page that holds one image and one button. The selection
 * decides whether the bar shows and which items it offers; the component's rectangle and the
 * visible area then decide where it stands. Most tests use the fixture's own bar and trigger it by
 * Refresh, UpdatePos or a change in the worker, while two drop it to look at the bar that the
 * worker or its work area provides. The combo box tests need no page and cover the editable list
 * control alone.
 */
#include "TestSupport.h"
#include "PageWorkerFixture.h"

#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <editor/UAssistToolbarPlacement.h>
#include <editor/UComAssistToolbar.h>
#include <editor/UPageArrange.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/HalvikError.h>
#include <foundation/UZorvDataDirs.h>

#include <controls/VaskControls.h>

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

namespace {

class AssistToolbarTest : public PageWorkerFixture
{
protected:
    AssistToolbarTest() : PageWorkerFixture(QSize(600, 500)) {}
    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        // Set before the page is loaded and cleared again in TearDown, so that no later test is
        // pointed at this test's deleted directory.
        SetTempBaseDir(Dir.path());
        LoadWith(QStringLiteral(
            R"(<control controlID="I" controlTypeID="Image" zOrder="0" x="100" y="100" w="120" h="30"/>)"
            R"(<control controlID="B" controlTypeID="Button" zOrder="1" x="300" y="300" w="40" h="30"/>)"));
        Img = qobject_cast<TZorvImage *>(Worker->RootGroup()->GetComByID(QStringLiteral("I"), true));
        ASSERT_NE(Img, nullptr);
        Worker->show();
        Bar = std::make_unique<TAssistToolbar>(Worker.get());
    }
    // The bar goes first because it is a child widget of the worker: a worker destroyed before it
    // would delete it too, and the unique_ptr would then delete it a second time.
    void TearDown() override
    {
        Bar.reset();
        PageWorkerFixture::TearDown();
        SetTempBaseDir(QString());
    }
    // Goes through the configured items, so the result is in toolbar order, and passes over items
    // that have no control. It asks isHidden, not isVisible, so the answer depends on the
    // control's own state and not on whether its parents are on screen.
    QList<int> VisibleKinds() const
    {
        QList<int> r;
        for (const TZorvComAssistItem &item : TZorvComAssistConfig::Items())
            if (QWidget *c = Bar->ItemControl(item.Kind); c && !c->isHidden())
                r << int(item.Kind);
        return r;
    }
    // Saves a small PNG and gives its path to the image. The toolbar is not refreshed here; a test
    // does that itself when it needs the new items.
    void GivePicture()
    {
        QImage pic(40, 20, QImage::Format_ARGB32);
        pic.fill(Qt::red);
        const QString p = Dir.filePath(QStringLiteral("pic.png"));
        ASSERT_TRUE(pic.save(p, "PNG"));
        Img->SetURL(p);
    }
    /** The component's rectangle in the toolbar parent's (here the worker's) coordinates. */
    QRectF ComRect(TZorvComponent *ACom) const
    {
        return MapWorkRect(Worker.get(), ACom->GetAbsoluteRect(), TZorvCoordSpace::Scene, TZorvCoordSpace::Window);
    }
    /** Moves the component so that its top lies ABelow pixels under the visible area's top. */
    void PutTopBelowViewTop(TZorvComponent *ACom, double ABelow)
    {
        const double viewTop = Worker->viewport()->mapTo(Worker->window(), QPoint(0, 0)).y();
        // The missing distance is in window pixels while Y is in page units, hence the division by
        // the scale: at scale 2, a move of 40 px is 20 units.
        ACom->SetY(float(ACom->Y() + (viewTop + ABelow - ComRect(ACom).top()) / Worker->ScaleValue()));
    }

    QTemporaryDir Dir;
    TZorvImage *Img = nullptr;
    std::unique_ptr<TAssistToolbar> Bar;
};

} // namespace

// The order matters beyond this test, since VisibleKinds reports in it. The indexes checked below
// belong to asList (0), asColor (6), asCrop (7) and asDown (13).
TEST(AssistToolbarConfig, FourteenItemsInToolbarOrder)
{
    const QList<TZorvComAssistItem> &items = TZorvComAssistConfig::Items();
    QList<int> kinds;
    for (const TZorvComAssistItem &i : items)
        kinds << int(i.Kind);
    EXPECT_EQ(kinds, QList<int>({asList, asPlay, asMultiImage, asImg, asAdd, asDelete, asColor, asCrop, asBreak,
                                 asRotation, asVFlip, asHFlip, asUp, asDown}));
    EXPECT_EQ(items[0].ControlType, actComboEdit);
    EXPECT_EQ(items[6].ControlType, actColorBox);
    EXPECT_EQ(items[7].IconAssets, QStringLiteral("crop"));
    EXPECT_EQ(items[13].IconAssets, QStringLiteral("toback"));
}

TEST_F(AssistToolbarTest, AnImageWithoutPictureOffersImportThenTheImageActions)
{
    Worker->ActiveGroup()->SelOneItem(Img);
    Bar->Refresh();
    EXPECT_FALSE(Bar->isHidden());
    EXPECT_EQ(VisibleKinds(), QList<int>({asImg}));
    // One button of 22 px with 2 px on either side gives 26 px; the six buttons further down give
    // 136.
    EXPECT_EQ(Bar->size(), QSize(2 + 22 + 2, 22));

    GivePicture();
    Worker->RefreshAssistToolbar(); // what a component asks for after an action
    EXPECT_EQ(VisibleKinds(), QList<int>({asImg, asCrop, asBreak, asRotation, asVFlip, asHFlip}));
    EXPECT_EQ(Bar->width(), 2 + 6 * 22 + 2);

    QImage shot(Worker->size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::white);
    // QWidget's render is named explicitly because it paints the worker together with its child
    // widgets, and so the toolbar as well.
    Worker->QWidget::render(&shot);
    zvtest::SaveShot(shot, QStringLiteral("assist-toolbar.png"));
    // The bar's position can be used in the image directly, as both are measured from the worker's
    // top left corner. The two pixels checked are the grey left border and the white just inside
    // it.
    const QPoint tl = Bar->pos();
    EXPECT_EQ(shot.pixelColor(tl + QPoint(0, 10)).rgb(), QColor::fromRgba(0xFF666666).rgb());
    EXPECT_EQ(shot.pixelColor(tl + QPoint(1, 1)).rgb(), QColor(Qt::white).rgb());

    // Two selected, or none: hidden.
    Worker->ActiveGroup()->AddComToSelItems(Worker->RootGroup()->GetComByID(QStringLiteral("B"), true));
    Bar->Refresh();
    EXPECT_TRUE(Bar->isHidden());
    EXPECT_FALSE(Bar->CanShow());
    Worker->ActiveGroup()->SelNone(false);
    Bar->Refresh();
    EXPECT_TRUE(Bar->isHidden());
}

// Height and distance are set so that each rule applies once: 30 px of room hold the bar's 22 and
// the gap of 4, while 20 px do not. A component 30 high then has the bar below it, one 60 high has
// it inside.
TEST_F(AssistToolbarTest, TheToolbarGoesAboveBelowOrInside)
{
    GivePicture();
    Worker->ActiveGroup()->SelOneItem(Img);
    Bar->Refresh();
    struct Case
    {
        double Below;
        float Height;
        const char *Where;
    } cases[] = {{30, 30, "above"}, {20, 30, "below"}, {20, 60, "inside"}};
    for (const Case &c : cases) {
        Img->SetHeight(c.Height);
        PutTopBelowViewTop(Img, c.Below);
        Bar->UpdatePos();
        const QRectF r = ComRect(Img);
        // Top and height are rounded separately before they are added, which can differ from
        // rounding the bottom edge: 10.4 and 30.4 give 40, while their sum of 40.8 would give 41.
        const double top = std::nearbyint(r.top()), bottom = top + std::nearbyint(r.height());
        const double expected = QByteArray(c.Where) == "above" ? top - 4 - 22 : QByteArray(c.Where) == "below" ? bottom + 4
                                                                                                            : top + 4;
        EXPECT_EQ(Bar->y(), expected) << c.Where;
        EXPECT_EQ(Bar->x(), std::nearbyint(r.left())) << c.Where;
    }
    // Scrolled completely out of view: hidden.
    Img->SetY(2000);
    Bar->UpdatePos();
    EXPECT_TRUE(Bar->isHidden());
}

TEST_F(AssistToolbarTest, AButtonHandsItsActionToTheComponent)
{
    GivePicture();
    Worker->ActiveGroup()->SelOneItem(Img);
    Bar->Refresh();
    QList<int> told;
    Bar->OnActionExecute = [&](QObject *, TZorvComponent *ACom, TZorvComAssistActionKind AKind) {
        EXPECT_EQ(ACom, Img);
        told << int(AKind);
    };
    const TRotationAngle before = Img->RotationAngle();
    // Emits the signal directly, without mouse events. The cast holds because the rotation item's
    // control is a speed button.
    emit static_cast<TVaskSpeedButton *>(Bar->ItemControl(asRotation))->clicked();
    EXPECT_NE(Img->RotationAngle(), before);
    // The handler is told once, in addition to the component's own change; it does not replace the
    // action.
    EXPECT_EQ(told, QList<int>({asRotation}));
}

TEST(CustomEditComboBox, RowsIndexAndChoosing)
{
    TCustomEditComboBox combo;
    combo.SetItemText(QStringLiteral("a,b,c"));
    EXPECT_EQ(combo.Items(), QStringList({"a", "b", "c"}));
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.Text(), QStringLiteral("b"));
    // A new delimiter splits the text already held again: without a semicolon in it, the three
    // rows become one.
    combo.SetDelimiter(QStringLiteral(";"));
    EXPECT_EQ(combo.Items(), QStringList({"a,b,c"}));
    combo.SetItems({QStringLiteral("one"), QStringLiteral("two")});
    combo.SetItemIndex(2); // the row count: no text, no error
    EXPECT_TRUE(combo.Text().isEmpty());
    // With two rows, 2 is still accepted as "no row"; 3 is the first index that raises.
    EXPECT_THROW(combo.SetItemIndex(3), EZvException);
    combo.SetItemIndex(0);

    int changes = 0;
    // Attached only after the index was set in code, so the counter starts with the user's
    // choices.
    combo.OnChange = [&](QObject *) { ++changes; };
    combo.show();
    combo.TogglePopup();
    ASSERT_TRUE(combo.IsPopup());
    EXPECT_EQ(combo.List()->count(), 2);
    // Each row takes 24 px and one more is added: 49 px for two rows.
    EXPECT_EQ(combo.Popup()->size(), QSize(combo.width(), 24 * 2 + 1));
    combo.ChooseRow(0); // the selected row: nothing
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(combo.IsPopup());
    // The popup is already closed by the previous choice; choosing a row works without it and
    // reports the change once.
    combo.ChooseRow(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(combo.Text(), QStringLiteral("two"));
}

// A press on the field makes it writable and Return makes it read-only again. The new text
// replaces the selected row, and the handler has run once by the end of the edit.
TEST(CustomEditComboBox, AnEditedRowIsReportedOnce)
{
    TCustomEditComboBox combo;
    combo.SetItems({QStringLiteral("x"), QStringLiteral("y")});
    combo.SetItemIndex(0);
    combo.SetCanEdit(true);
    int texts = 0;
    combo.OnTextChange = [&](QObject *) { ++texts; };
    combo.show();
    const QPointF c(5, 5);
    // The events are sent straight to the edit field and handled before sendEvent returns, so each
    // state can be checked on the next line.
    QMouseEvent press(QEvent::MouseButtonPress, c, combo.Edit()->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(combo.Edit(), &press);
    EXPECT_FALSE(combo.Edit()->isReadOnly());
    combo.Edit()->setText(QStringLiteral("z"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(combo.Edit(), &enter);
    EXPECT_TRUE(combo.Edit()->isReadOnly());
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(combo.Items(), QStringList({"z", "y"}));
    // Rows given through SetItems come back joined by a line break, not by the comma that split
    // the text in the test above.
    EXPECT_EQ(combo.ItemText(), QStringLiteral("z\ny"));
}

TEST_F(AssistToolbarTest, TheWorkersToolbarFollowsTheSelection)
{
    // The fixture's bar is removed so that the one found below is the worker's own.
    Bar.reset();
    TAssistToolbar &bar = AssistToolbar(*Worker);
    // Asking again must return the same bar, not build a second one over the page.
    EXPECT_EQ(&AssistToolbar(*Worker), &bar);
    EXPECT_EQ(FindAssistToolbar(*Worker), &bar);
    Worker->ActiveGroup()->SelOneItem(Img);
    Worker->UpdateSelection(false);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_EQ(bar.CurrentSelCom(), Img);
    Worker->ActiveGroup()->SelNone(false);
    Worker->UpdateSelection(false);
    EXPECT_TRUE(bar.isHidden());
}

TEST_F(AssistToolbarTest, AWorkAreasWorkerHasTheToolbarABareWorkerNot)
{
    // The bar is released before the worker for the same reason as in TearDown.
    Bar.reset();
    Worker.reset(); // the page goes into the work area's worker instead
    auto area = std::make_unique<TZorvPageWorkContainer>();
    area->resize(700, 500);
    // The area is the worker's parent and deletes it, so the worker is held here by a plain
    // pointer that is not used after the area is reset.
    auto *w = new TZorvPageWorker(Doc->ProjectParam().Params, area.get());
    w->SetDocument(Doc.get());
    area->SetWorker(w);
    ASSERT_TRUE(ZvShowPageInWorkArea(area.get(), Page));
    area->show();
    TAssistToolbar *bar = FindAssistToolbar(*w);
    ASSERT_NE(bar, nullptr);
    // Here the bar is a child of the work area, not of the worker as in the fixture, so its
    // position is measured from the area.
    EXPECT_EQ(bar->parentWidget(), area.get());
    auto *img = qobject_cast<TZorvImage *>(w->RootGroup()->GetComByID(QStringLiteral("I"), true));
    ASSERT_NE(img, nullptr);
    w->ActiveGroup()->SelOneItem(img);
    w->UpdateSelection(true);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->CurrentSelCom(), img);
    area.reset();

    TZorvPageWorker bare(Doc->ProjectParam().Params);
    // Looking for a bar does not create one: a worker outside a work area gives null.
    EXPECT_EQ(FindAssistToolbar(bare), nullptr);
}

TEST_F(AssistToolbarTest, TheToolbarFollowsZoomAndNudges)
{
    GivePicture();
    Worker->ActiveGroup()->SelOneItem(Img);
    Worker->UpdateSelection(false);
    ASSERT_FALSE(Bar->isHidden());
    // Works out the position anew from the current rectangles at each call, so the same check
    // serves before and after a zoom or a move. No test step calls Refresh or UpdatePos; the bar
    // has to follow by itself.
    auto expectedPos = [this] {
        const QRectF scroll(Worker->viewport()->mapTo(Worker->window(), QPoint(0, 0)), Worker->viewport()->size());
        return PlaceAssistToolbar(ComRect(Img), QPointF(0, 0), scroll, Bar->size(), true).Pos;
    };
    const QPoint before = Bar->pos();
    EXPECT_EQ(before, expectedPos());

    Worker->SetScaleValue(2);
    EXPECT_NE(Bar->pos(), before);
    EXPECT_EQ(Bar->pos(), expectedPos());
    EXPECT_FALSE(Bar->isHidden());

    // A keyboard nudge moves the image by one unit, two pixels at this zoom.
    const QPoint zoomed = Bar->pos();
    MoveCom(*Worker, DtRight, false);
    EXPECT_EQ(Bar->pos(), zoomed + QPoint(2, 0));
    EXPECT_EQ(Bar->pos(), expectedPos());

    // With nothing selected it stays hidden, whatever moves.
    Worker->ActiveGroup()->SelNone(false);
    Worker->UpdateSelection(false);
    ASSERT_TRUE(Bar->isHidden());
    // A zoom places a visible bar again, but must not bring back a hidden one.
    Worker->SetScaleValue(1);
    EXPECT_TRUE(Bar->isHidden());
}

namespace {

/** A selection update or a zoom places the toolbar once: the frame and the scroll bars do not place it on the way. */
TEST_F(AssistToolbarTest, ASelectionUpdateOrAZoomPlacesTheToolbarOnce)
{
    GivePicture();
    TZorvComponent *button = Worker->RootGroup()->GetComByID(QStringLiteral("B"), true);
    Worker->ActiveGroup()->SelOneItem(Img); // updates the selection
    // Placements counts on from the bar's creation, so each number below includes the steps before
    // it and a step added in between shifts the rest.
    EXPECT_EQ(Bar->Placements(), 1);
    Worker->UpdateSelection(true); // the same selection, as after most edits
    EXPECT_EQ(Bar->Placements(), 2);
    // Moved through the inspector, which updates the selection: the frame moves too.
    Worker->AssignComPropValue({Img}, QStringLiteral("X"), 150.0, nullptr, true);
    EXPECT_EQ(Bar->Placements(), 3);
    const QRectF scroll(Worker->viewport()->mapTo(Worker->window(), QPoint(0, 0)), Worker->viewport()->size());
    // The count alone would also pass if the one placement came too early; the position shows that
    // it was made with the final rectangles.
    EXPECT_EQ(Bar->pos(), PlaceAssistToolbar(ComRect(Img), QPointF(0, 0), scroll, Bar->size(), true).Pos);
    // Away to a component without quick actions (hidden, not placed) and back.
    Worker->ActiveGroup()->SelOneItem(button);
    EXPECT_TRUE(Bar->isHidden());
    Worker->ActiveGroup()->SelOneItem(Img);
    // Goes from 3 to 4 over two selection changes, because hiding the bar for the button does not
    // count as a placement.
    EXPECT_EQ(Bar->Placements(), 4);
    EXPECT_FALSE(Bar->isHidden());
    // A zoom scrolls (both bars) to keep the selection in place: placed once, at the end.
    Worker->SetScaleValue(2);
    EXPECT_EQ(Bar->Placements(), 5);
    const QRectF zoomed(Worker->viewport()->mapTo(Worker->window(), QPoint(0, 0)), Worker->viewport()->size());
    EXPECT_EQ(Bar->pos(), PlaceAssistToolbar(ComRect(Img), QPointF(0, 0), zoomed, Bar->size(), true).Pos);
}

} // namespace
