/*
 * Drives the composite combo box through a live editing surface and checks its geometry, stored
 * XML, undo steps and mouse handling. Tests on the first fixture create or load a box and work on
 * it while it is edited. The derived fixture adds popup hooks and runs the box in preview, where
 * the same list is opened, chosen from or typed into. Work the box puts off is collected in a
 * queue that a test empties by hand, so results before and after the delay can be told apart.
 * Loading a page or entering preview is followed by a fresh lookup by ID, because component
 * pointers are not carried across.
 */
#include "GoldenPictures.h"
#include "KindsPreview.h"
#include "ZvLocalService.h"

#include <components/UZorvComInput.h>
#include <controls/URootUI.h>
#include <document/UZorvTypes.h>
#include <editor/UUndo.h>
#include <editor/UPopupHookHost.h>
#include <kinds/UZorvComComboKinds.h>
#include <kinds/UZorvComInputKinds.h>
#include <kinds/UZorvComListKinds.h>
#include <kinds/UZorvComPanelKinds.h>
#include <kinds/UZorvComTextKinds.h>
#include <platform/ZvMessaging.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <map>
#include <sstream>

// The composite combo box: its three parts, its stored values, unfolding
// while the designer edits it, and the list opened over the page in preview,
// chosen from, typed into and closed by presses and the wheel.

namespace {

// The test data is broken into lines for reading. The line feeds come out before loading, so that
// the text can be compared with what the page saves.
QString HandMadePage()
{
    return QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/combo_kinds.xml"))).remove(u'\n');
}

// The position is in the parent's coordinates, so a part of the box is measured from the box's own
// corner and not from the page.
QRectF Bounds(const TZorvComponent *ACom)
{
    return QRectF(ACom->pos(), QSizeF(ACom->Width(), ACom->Height()));
}

/** The deferred calls the box asks for, run by hand. */
struct TDeferred
{
    // Keyed by the delay in milliseconds, so the shortest delay comes first. Calls with the same
    // delay keep the order in which they were asked for.
    std::multimap<int, std::function<void()>> Calls;
    TCompositeComboBox::TDeferredCall Call()
    {
        // The callback holds a pointer to this object, so the object must stay in place for as
        // long as the box may still ask for a delayed call.
        return [this](int AMs, std::function<void()> AProc) { Calls.emplace(AMs, std::move(AProc)); };
    }
    void RunAll()
    {
        while (!Calls.empty()) {
            // The call is taken out of the map before it runs, so it may add new calls without
            // disturbing the loop. Those are run as well, until nothing is left; a call that keeps
            // asking for itself would never let this end.
            auto proc = std::move(Calls.begin()->second);
            Calls.erase(Calls.begin());
            proc();
        }
    }
};

} // namespace

class ComboKinds : public KindsPreviewFixture
{
protected:
    TCompositeComboBox *NewCombo(QPointF APos = QPointF(20, 20), const QString &ALines = QStringLiteral("A\r\nB\r\nC"))
    {
        // The cast gives null when nothing was made or when it is of another kind. Callers check
        // the result before they use the box.
        auto *c = qobject_cast<TCompositeComboBox *>(New(QStringLiteral("CompositeComboBox"), APos));
        if (c && c->DropDown())
            c->DropDown()->SetMultilineText(ALines);
        return c;
    }
    TCompositeComboBox *Combo(const QString &AID) const { return qobject_cast<TCompositeComboBox *>(Com(AID)); }
};

// The three platforms differ in box height and text size, so each is opened afresh and the parts
// are measured against its row of the table.
TEST_F(ComboKinds, ANewBoxIsMadeOfItsThreePartsSideBySideAndTakesNothingMore)
{
    struct TCase
    {
        TZorvPlatform Platform;
        float Height;
        int TextSize;
    };
    for (const TCase &t : {TCase{MtWeb, 24, 14}, TCase{MtDesktop, 24, 12}, TCase{MtMobile, 39, 14}}) {
        SCOPED_TRACE(int(t.Platform));
        Open(t.Platform, McWireframe);
        TCompositeComboBox *c = NewCombo();
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->Input() && c->Button() && c->DropDown());
        EXPECT_EQ(c->Input()->Alias(), QStringLiteral("input"));
        EXPECT_EQ(c->Button()->Alias(), QStringLiteral("button"));
        EXPECT_EQ(c->DropDown()->Alias(), QStringLiteral("dropDown"));
        EXPECT_EQ(QSizeF(c->Width(), c->Height()), QSizeF(200, t.Height));
        EXPECT_EQ(c->BaseHeight(), t.Height);
        // The input is 177 wide while the button starts at 176, so the two share one pixel column.
        // The button then ends at 176 + 24 = 200, the width of the box.
        EXPECT_EQ(Bounds(c->Input()), QRectF(0, 0, 177, t.Height));
        EXPECT_EQ(Bounds(c->Button()), QRectF(176, 0, 24, t.Height));
        ASSERT_TRUE(c->Arrow());
        // The 8 by 6 arrow is centred in the 24 wide button, (24 - 8) / 2 = 8, and its top is cut
        // to a whole pixel: 24 / 2 - 3 = 9 for the low box, 39 / 2 - 3 = 16.5 and so 16 for the
        // mobile one.
        EXPECT_EQ(QRectF(c->Arrow()->pos(), c->Arrow()->Size()), QRectF(8, std::trunc(t.Height / 2 - 3), 8, 6));
        EXPECT_FALSE(c->DropDown()->isVisible());
        EXPECT_TRUE(c->DropDown()->IsInComboBoxChild());
        EXPECT_EQ(c->DropDown()->ItemHeightValue(), t.Height) << "each option as high as the box";
        EXPECT_EQ(c->TextSize(), t.TextSize);
        EXPECT_EQ(c->Input()->TextSize(), t.TextSize);
        EXPECT_EQ(c->Input()->Text(), QString()) << "no option chosen";
        EXPECT_EQ(c->GetText(), QStringLiteral("A\r\nB\r\nC"));
        // Finished, it takes no component.
        EXPECT_EQ(c->CreateNewCom(QStringLiteral("Button"), QPointF(0, 0), false, QString()), nullptr);
        EXPECT_EQ(c->Items().size(), 3);
        // A chosen option fills the box; a wider box widens the input and moves the button.
        c->DropDown()->SetSelectedIndex(1);
        // The button keeps its width and stays at the right edge, 240 - 24 = 216, while the list
        // takes the full new width.
        c->SetWidth(240);
        EXPECT_EQ(Bounds(c->Button()), QRectF(216, 0, 24, t.Height));
        EXPECT_EQ(c->DropDown()->Width(), 240.f);
    }
}

// Checks first that the stored values reached the box and its parts, then that saving gives the
// same page. Reading alone could hide a value that is dropped on writing, and saving alone one
// that is never applied.
TEST_F(ComboKinds, HandMadePageSavesBackByteForByte)
{
    const QString stored = HandMadePage();
    ASSERT_FALSE(stored.isEmpty());
    LoadWith(stored);
    TCompositeComboBox *c = Combo(QStringLiteral("cb"));
    ASSERT_TRUE(c);
    // The parts are found again by the IDs they were stored with, so the load must adopt the
    // stored children and not build new ones.
    EXPECT_EQ(c->Input(), Com(QStringLiteral("cb-input")));
    EXPECT_EQ(c->Button(), Com(QStringLiteral("cb-button")));
    EXPECT_EQ(c->DropDown(), Com(QStringLiteral("cb-list")));
    EXPECT_TRUE(c->CanInput());
    EXPECT_EQ(c->RowCount()->Value(), 7.f);
    EXPECT_EQ(c->BaseHeight(), 30.f);
    EXPECT_EQ(c->TextColor(), 0xFF0000FFu);
    EXPECT_EQ(c->TextSize(), 15);
    EXPECT_EQ(c->TextFontFamily(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(c->FontStyles(), (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}));
    EXPECT_EQ(c->Input()->TextColor(), 0xFF0000FFu);
    EXPECT_EQ(c->DropDown()->TextSize(), 15);
    EXPECT_EQ(c->Input()->Text(), QStringLiteral("Pear & <Plum>")) << "the chosen option";
    EXPECT_EQ(Comparable(Saved()), Comparable(stored));
    // The second round loads what the first one wrote, so a slip that shows up only in the box's
    // own output is caught too.
    LoadWith(Saved());
    EXPECT_EQ(Comparable(Saved()), Comparable(stored));
}

TEST_F(ComboKinds, MissingValuesReadTheirDefaultsAndAPartOfAnotherKindFailsTheLoad)
{
    QString page = HandMadePage();
    // Without its own elements: no typing, 12 px black text without style, as high as it is.
    for (const char *name : {"rowCount", "canInput", "baseHeight", "textSet"}) {
        const QString open = QStringLiteral("<%1").arg(QLatin1String(name));
        const QString close = QStringLiteral("</%1>").arg(QLatin1String(name));
        // The tag is sought without its closing bracket, so one with attributes matches as well.
        // Searching from the end takes the last element of that name when there are several.
        const qsizetype from = page.lastIndexOf(open);
        ASSERT_GE(from, 0) << name;
        const qsizetype to = page.indexOf(close, from);
        ASSERT_GT(to, from) << name;
        // The length runs from the opening tag to the end of the closing one, so the element goes
        // with all it holds and the rest stays well formed.
        page.remove(from, to + close.size() - from);
    }
    LoadWith(page);
    TCompositeComboBox *c = Combo(QStringLiteral("cb"));
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->CanInput());
    EXPECT_EQ(c->RowCount()->Value(), 1.f) << "0 read, kept within the row's range";
    EXPECT_EQ(c->BaseHeight(), 30.f) << "the stored height";
    EXPECT_EQ(c->TextColor(), 0xFF000000u);
    EXPECT_EQ(c->TextSize(), 12);
    EXPECT_TRUE(c->FontStyles().isEmpty());

    // The list part stored as a label: the page does not load and stays as it was stored.
    QString wrong = HandMadePage();
    // Only the type of the list part changes and its ID stays. If the test data no longer held
    // this exact text, nothing would be replaced and the load below would succeed, failing the
    // test.
    wrong.replace(QStringLiteral("controlID=\"cb-list\" controlTypeID=\"List\""),
                  QStringLiteral("controlID=\"cb-list\" controlTypeID=\"Label\""));
    // The page is put straight into the document here, because the result of the load itself is
    // what has to be checked.
    pugi::xml_node controls = Page->PageDocument()->ControlsData();
    XmlClearNode(controls);
    pugi::xml_document frag;
    const QByteArray b = wrong.toUtf8();
    frag.load_buffer(b.constData(), size_t(b.size()));
    // The fragment may have several top nodes and each is copied in order.
    for (pugi::xml_node n = frag.first_child(); n; n = n.next_sibling())
        controls.append_copy(n);
    std::ostringstream before;
    controls.print(before, "", pugi::format_raw);
    EXPECT_FALSE(Worker->LoadPage(Page, false, false));
    std::ostringstream after;
    // The node is fetched again, so the comparison is made with whatever the document holds after
    // the failed load. Raw output on both sides leaves no indentation to differ.
    Page->PageDocument()->ControlsData().print(after, "", pugi::format_raw);
    EXPECT_EQ(after.str(), before.str()) << "the stored page stays as it was";
}

// Three options of 24 make a list of 72, so the edited box is 96 high. Near the page bottom the
// box moves up by 72 and its input down by 72 inside it, which leaves the input at the same place
// on the page: 488 + 72 = 560.
TEST_F(ComboKinds, EditingUnfoldsTheListBelowOrAboveNearThePageBottomAndLeavingGivesTheBoxBack)
{
    struct TCase
    {
        float Y;
        TCompositeComboBox::TPopupDirection Direction;
        float EditedY;  // of the box while edited
        float ListY;    // of the list inside it
        float InputY;   // of the input inside it
    };
    Worker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Worker.get(), zvtest::WaitCeilingMs));
    for (const TCase &t : {TCase{20, TCompositeComboBox::pdDown, 20, 24, 0},
                           TCase{560, TCompositeComboBox::pdUp, 560 - 72, 0, 72}}) {
        SCOPED_TRACE(t.Y);
        LoadWith(QString());
        TCompositeComboBox *c = NewCombo(QPointF(100, t.Y));
        ASSERT_TRUE(c);
        TDeferred deferred;
        // Set before the clicks, since the box asks for its delayed selection as soon as editing
        // starts.
        c->SetDeferredCall(deferred.Call());
        Worker->RootGroup()->SelNone(true);
        // The point (60, 12) is in the middle of the input's height and well left of the button,
        // so the clicks land on the input part.
        const QPoint at = Worker->mapFromScene(c->mapToScene(QPointF(60, 12)));
        QTest::mouseClick(Worker->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Worker->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(Worker->ActiveGroup(), c);
        EXPECT_EQ(c->PopupDirection(), t.Direction);
        EXPECT_TRUE(c->DropDown()->isVisible());
        EXPECT_EQ(c->Y(), t.EditedY);
        EXPECT_EQ(c->Height(), 24.f + 72.f);
        EXPECT_EQ(Bounds(c->DropDown()), QRectF(0, t.ListY, 200, 72));
        EXPECT_EQ(c->Input()->Y(), t.InputY);
        EXPECT_EQ(c->Button()->Y(), t.InputY);
        // A moment later the list is the one chosen inside the box, for the property panel.
        EXPECT_EQ(deferred.Calls.size(), 1u);
        deferred.RunAll();
        EXPECT_EQ(c->SelItems(), QList<TZorvComponent *>{c->DropDown()});
        // Choosing an option while edited fills the box.
        c->DropDown()->SetSelectedIndex(2);
        EXPECT_EQ(c->Input()->Text(), QStringLiteral("C"));

        // Ending the edit has to undo both the growth and, for the upper case, the move; otherwise
        // the box would be left 72 higher than it was placed.
        Worker->EndEditGroup(c, false);
        EXPECT_EQ(c->Y(), t.Y) << "back where it stood";
        EXPECT_EQ(c->Height(), 24.f);
        EXPECT_FALSE(c->DropDown()->isVisible());
        EXPECT_EQ(c->Input()->Y(), 0.f);
    }
    Worker->hide();
}

// The presses go through the viewport like those of a designer, so the order of the box's own
// press watcher and the editor's selection is covered too.
TEST_F(ComboKinds, APressOnARowWhileEditedChoosesItAndFillsTheBoxInOneUndoStep)
{
    Worker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Worker.get(), zvtest::WaitCeilingMs));
    TZorvInputDispatcher *dispatcher = TZorvInputDispatcher::Find(Worker->RootGroup()->scene());
    ASSERT_TRUE(dispatcher);
    // Counted before any box is edited. The same count after editing shows that the box has taken
    // its overlay off the dispatcher again.
    const qsizetype overlaysBefore = dispatcher->FrontOverlays.size();
    // Below the box and, near the page bottom, above it.
    for (const float y : {20.f, 560.f}) {
        SCOPED_TRACE(y);
        LoadWith(QString());
        TCompositeComboBox *c = NewCombo(QPointF(100, y));
        ASSERT_TRUE(c);
        TDeferred deferred;
        c->SetDeferredCall(deferred.Call());
        Worker->RootGroup()->SelNone(true);
        const auto viewAt = [&](TZorvComponent *ACom, QPointF APos) {
            return Worker->mapFromScene(ACom->mapToScene(APos));
        };
        // Aims at the middle of a row: row 2 is pressed at 2 * 24 + 12 = 60, well inside the 72
        // high list.
        const auto pressRow = [&](int ARow, Qt::MouseButton AButton = Qt::LeftButton) {
            QTest::mouseClick(Worker->viewport(), AButton, {}, viewAt(c->DropDown(), QPointF(50, ARow * 24 + 12)));
        };
        // A press on the box outside editing opens nothing and chooses nothing.
        QTest::mouseClick(Worker->viewport(), Qt::LeftButton, {}, viewAt(c, QPointF(60, 12)));
        QTest::mouseDClick(Worker->viewport(), Qt::LeftButton, {}, viewAt(c, QPointF(60, 12)));
        ASSERT_EQ(Worker->ActiveGroup(), c);
        ASSERT_TRUE(c->DropDown()->isVisible());
        // The undo position serves as a step counter. The later checks compare with it, so steps
        // made by creating the box do not matter.
        const int stepsBefore = Worker->UndoManager()->CurrentPage()->Header();

        // Before the list is chosen inside the box, and once it is (the frame then lies over it).
        pressRow(2);
        EXPECT_EQ(c->DropDown()->SelectedIndex(), 2);
        EXPECT_EQ(c->Input()->Text(), QStringLiteral("C"));
        EXPECT_EQ(c->SelItems(), QList<TZorvComponent *>{c->DropDown()}) << "the press goes on to the editor";
        deferred.RunAll();
        pressRow(0);
        EXPECT_EQ(c->DropDown()->SelectedIndex(), 0);
        EXPECT_EQ(c->Input()->Text(), QStringLiteral("A"));
        EXPECT_EQ(c->SelItems(), QList<TZorvComponent *>{c->DropDown()});
        // The bottom edge of the last row still chooses it; the same row again records nothing.
        QTest::mouseClick(Worker->viewport(), Qt::LeftButton, {}, viewAt(c->DropDown(), QPointF(50, 71.5)));
        EXPECT_EQ(c->DropDown()->SelectedIndex(), 2);
        pressRow(2);
        // The right button opens the context menu and chooses nothing.
        pressRow(1, Qt::RightButton);
        QApplication::processEvents();
        EXPECT_EQ(c->DropDown()->SelectedIndex(), 2);
        // Rows 2, 0 and 2 make the three steps. The repeated press on row 2 and the right button
        // add none.
        EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Header(), stepsBefore + 3);

        // Each press is one step, the box's line with it.
        Worker->UndoManager()->Undo();
        EXPECT_EQ(c->DropDown()->SelectedIndex(), 0);
        EXPECT_EQ(c->Input()->Text(), QStringLiteral("A"));
        // The first undo went from row 2 back to 0. These two go back to 2 and then to -1, where
        // no option is chosen and the input is empty.
        Worker->UndoManager()->Undo();
        Worker->UndoManager()->Undo();
        EXPECT_EQ(c->DropDown()->SelectedIndex(), -1);
        EXPECT_EQ(c->Input()->Text(), QString());
        Worker->UndoManager()->Redo();
        EXPECT_EQ(c->DropDown()->SelectedIndex(), 2);
        EXPECT_EQ(c->Input()->Text(), QStringLiteral("C"));

        // A page that may not be edited keeps its option.
        TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(false));
        pressRow(1);
        TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(true));
        EXPECT_EQ(c->DropDown()->SelectedIndex(), 2);
        EXPECT_EQ(c->Input()->Text(), QStringLiteral("C"));

        Worker->EndEditGroup(c, false);
        EXPECT_EQ(dispatcher->FrontOverlays.size(), overlaysBefore) << "the box stops watching presses";
        EXPECT_FALSE(c->DropDown()->isVisible());
    }
    Worker->hide();
}

// Adds what a list opened in preview needs to notice presses and wheel turns outside it: the event
// filter on the form and a popup host registered as a service.
class ComboKindsPreview : public ComboKinds
{
protected:
    void SetUp() override
    {
        ComboKinds::SetUp();
        // Taken before the filter and the host exist, so that it can be compared with the count
        // once both are gone.
        FHooksBefore = RootUI().Manager()->HookCount();
        FFilter = InstallFormHooks(Worker.get(), RootUI().Manager());
        FHost = std::make_unique<TFormPopupHookHost>(*RootUI().Manager(), *Worker, Worker.get());
        TZorvServices::RegisterService(FHost.get(), 0);
    }
    void TearDown() override
    {
        // The host leaves the services before it is destroyed, so nobody can find a dead one. The
        // base fixture is torn down last, because the preview and the hook count still need what
        // it set up.
        TZorvServices::UnRegisterService(FHost.get());
        FHost.reset();
        delete FFilter;
        // Some tests have left the preview by now, so this call must also be harmless when no
        // preview is running.
        LeavePreview();
        EXPECT_EQ(RootUI().Manager()->HookCount(), FHooksBefore) << "the box leaves no hook behind";
        ComboKinds::TearDown();
    }
    /** A stored box at that place with options A, B, C (B chosen), run in preview. */
    TCompositeComboBox *PreviewCombo(QPointF APos, bool ACanInput = false)
    {
        TCompositeComboBox *c = NewCombo(APos);
        c->DropDown()->SetSelectedIndex(1);
        c->SetCanInput(ACanInput);
        // The box shown in preview is looked up by ID and this pointer is not used again. The
        // list's ID is kept to check that the list is the stored part too.
        const QString id = c->ID();
        const QString listID = c->DropDown()->ID();
        // Placed at x = 500, clear of the box, which ends at 300 in these tests. It gives the
        // list's click an event target, so that a started click can be seen.
        TZorvComponent *target = New(QStringLiteral("Button"), QPointF(500, 20));
        AimEvents(c->DropDown(), target, {QStringLiteral("atClick")});
        EnterPreview();
        TCompositeComboBox *shown = Combo(id);
        EXPECT_TRUE(shown);
        if (shown) {
            // Given to the box that is shown, after the preview has begun, since that is the one
            // whose delayed calls have to be caught.
            shown->SetDeferredCall(Deferred.Call());
            EXPECT_EQ(shown->DropDown()->ID(), listID);
        }
        return shown;
    }
    void PressOnPage(const QPointF &APagePoint) { PressAt(Worker->RootGroup(), APagePoint); }
    void WheelOnView(const QPoint &AAt)
    {
        QWidget *vp = Worker->viewport();
        // An angle of -120 is one notch of a common wheel, turned towards the user. The event is
        // sent through the application, so event filters see it before the viewport does.
        QWheelEvent e(QPointF(AAt), QPointF(vp->mapToGlobal(AAt)), QPoint(), QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
    }

    TRecordingRunTime RunTime;
    // A member and not a local of the test, so the callback given to the shown box stays valid
    // until TearDown has left the preview.
    TDeferred Deferred;

private:
    QObject *FFilter = nullptr;
    std::unique_ptr<TFormPopupHookHost> FHost;
    int FHooksBefore = 0;
};

// At 20 and 300 the list starts right under the box, 20 + 24 = 44 and 300 + 24 = 324. At 560 it
// goes above, and its 72 end where the box begins.
TEST_F(ComboKindsPreview, APressOpensTheListBelowTheBoxOrAboveItNearThePageBottom)
{
    struct TCase
    {
        float Y;
        float ListTop; // on the page
    };
    for (const TCase &t : {TCase{20, 44}, TCase{300, 324}, TCase{560, 560 - 72}}) {
        SCOPED_TRACE(t.Y);
        LoadWith(QString());
        TCompositeComboBox *c = PreviewCombo(QPointF(100, t.Y));
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->IsOpen());
        PressAt(c, QPointF(100, 12));
        ASSERT_TRUE(c->IsOpen());
        TZorvList *list = c->DropDown();
        EXPECT_TRUE(list->isVisible());
        // While open, the list hangs under the page root for drawing and presses, yet its parent
        // group is still the box. Code that walks the tree must not take one for the other;
        // closing puts the drawing parent back.
        EXPECT_EQ(list->parentItem(), Worker->RootGroup()) << "over the page root";
        EXPECT_EQ(list->ParentGroup(), c) << "still the box's part in the page's tree";
        EXPECT_EQ(list->mapRectToItem(Worker->RootGroup(), list->LocalRect()), QRectF(100, t.ListTop, 200, 72));
        // The box's press closes it again.
        PressAt(c, QPointF(100, 12));
        EXPECT_FALSE(c->IsOpen());
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(list->parentItem(), c);
        LeavePreview();
    }
}

TEST_F(ComboKindsPreview, AChosenRowFillsTheBoxAndStartsItsClickAMomentLater)
{
    TCompositeComboBox *c = PreviewCombo(QPointF(100, 40));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Input()->Text(), QStringLiteral("B"));
    PressAt(c, QPointF(100, 12));
    ASSERT_TRUE(c->IsOpen());
    Worker->viewport()->repaint();
    TZorvList *list = c->DropDown();
    // Two and a half row heights down is the middle of row 2.
    PressAt(list, QPointF(50, 2.5 * list->ItemHeightValue()));
    EXPECT_EQ(list->SelectedIndex(), 2);
    EXPECT_EQ(c->Input()->Text(), QStringLiteral("C"));
    EXPECT_FALSE(c->IsOpen());
    EXPECT_TRUE(RunTime.Started.isEmpty()) << "nothing runs at once";
    // The press queues a single call with a delay of 1 ms, so the list is closed and the input
    // filled before the click's commands start.
    ASSERT_EQ(Deferred.Calls.size(), 1u);
    EXPECT_EQ(Deferred.Calls.begin()->first, 1);
    Deferred.RunAll();
    EXPECT_EQ(RunTime.Started, QStringList{QStringLiteral("2:atClick")}) << "the row's own entry, once";

    // Leaving the preview puts back the option chosen before.
    Worker->SetIsPreview(false);
    EXPECT_EQ(list->SelectedIndex(), 1);
    EXPECT_EQ(c->Input()->Text(), QStringLiteral("B"));
}

// The typed text replaces the chosen line of the list and not merely what the input shows, so both
// have to be put back when the preview ends.
TEST_F(ComboKindsPreview, TypingChangesTheChosenLineAndLeavingThePreviewRestoresIt)
{
    TCompositeComboBox *c = PreviewCombo(QPointF(100, 40), true);
    ASSERT_TRUE(c);
    // A press on the box's input starts typing there, and opens nothing.
    PressAt(c, QPointF(40, 12));
    QLineEdit *edit = c->InPlaceEdit();
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(c->IsInput());
    EXPECT_FALSE(c->IsOpen());
    EXPECT_EQ(edit->text(), QStringLiteral("B"));
    EXPECT_EQ(c->Input()->Text(), QString()) << "the editor shows the text meanwhile";
    const QRect over = Worker->mapFromScene(c->Input()->mapRectToScene(c->Input()->LocalRect())).boundingRect();
    // One pixel of slack on each side covers the rounding from scene to view coordinates.
    EXPECT_TRUE(over.adjusted(-1, -1, 1, 1).contains(edit->geometry())) << "over the input";
    // The keys are added after the text already there, so "B" becomes "Berry". Were the text
    // selected at the start, it would be replaced by "erry".
    QTest::keyClicks(edit, QStringLiteral("erry"));
    // A press elsewhere on the page ends the typing.
    PressOnPage(QPointF(600, 400));
    EXPECT_FALSE(edit->isVisible());
    EXPECT_FALSE(c->IsInput());
    EXPECT_EQ(c->Input()->Text(), QStringLiteral("Berry"));
    EXPECT_EQ(c->DropDown()->MultiLineText(), QStringLiteral("A\r\nBerry\r\nC"));
    EXPECT_EQ(c->DropDown()->SelectedIndex(), 1);

    Worker->SetIsPreview(false);
    EXPECT_EQ(c->DropDown()->MultiLineText(), QStringLiteral("A\r\nB\r\nC"));
    EXPECT_EQ(c->Input()->Text(), QStringLiteral("B"));
    EXPECT_FALSE(c->InPlaceEdit()) << "the editor goes with the preview";
}

// The point (700, 500) is far from the box and its list, which covers x 100 to 300 and y 64 to
// 136, so neither can take the press or the wheel as its own.
TEST_F(ComboKindsPreview, AnOutsidePressOrTheWheelClosesTheList)
{
    for (const bool wheel : {false, true}) {
        SCOPED_TRACE(wheel);
        LoadWith(QString());
        TCompositeComboBox *c = PreviewCombo(QPointF(100, 40));
        ASSERT_TRUE(c);
        PressAt(c, QPointF(100, 12));
        ASSERT_TRUE(c->IsOpen());
        if (wheel)
            WheelOnView(Worker->mapFromScene(QPointF(700, 500)));
        else
            PressOnPage(QPointF(700, 500));
        EXPECT_FALSE(c->IsOpen());
        EXPECT_FALSE(c->DropDown()->isVisible());
        EXPECT_EQ(c->Input()->Text(), QStringLiteral("B")) << "nothing chosen";
        EXPECT_TRUE(RunTime.Started.isEmpty());
        LeavePreview();
    }
}

// The open box stands at y = 60, so its list runs from 84 to 156 and fits into the 180 high
// picture together with the closed box above it.
TEST_F(ComboKinds, GoldenPicturesClosedAndOpenInBothSkins)
{
    for (const TZorvComponentSkinType skin : {McSketch, McWireframe}) {
        Open(MtWeb, skin, QSize(400, 300));
        const QString skinName = skin == McSketch ? QStringLiteral("sketch") : QStringLiteral("wireframe");
        TCompositeComboBox *closed = NewCombo(QPointF(10, 10), QStringLiteral("Apple\r\nPear\r\nPlum"));
        closed->DropDown()->SetSelectedIndex(1);
        TCompositeComboBox *open = NewCombo(QPointF(10, 60), QStringLiteral("Apple\r\nPear\r\nPlum"));
        open->DropDown()->SetSelectedIndex(0);
        // Read back as stored: the boxes show their chosen options.
        const QString closedID = closed->ID(), openID = open->ID();
        LoadWith(Saved());
        closed = Combo(closedID);
        open = Combo(openID);
        ASSERT_TRUE(closed && open);
        EXPECT_EQ(closed->Input()->Text(), QStringLiteral("Pear"));
        // Without this a selection frame could get into the picture.
        Worker->RootGroup()->SelNone(true);
        Worker->SetIsPreview(true);
        open->SetDropDownOpen(true);
        for (const double scale : {1.0, 2.0}) {
            Worker->SetScaleValue(scale);
            const QImage img = Render(QRectF(0, 0, 240, 180), scale);
            // The scale goes back to 1 after each picture, before the next one or the next skin is
            // set up.
            Worker->SetScaleValue(1);
            const QString name = QStringLiteral("compositecombo_%1_%2").arg(skinName).arg(int(scale * 100));
            EXPECT_TRUE(zvtest::MatchesGolden(img, name)) << name.toStdString();
        }
        Worker->SetIsPreview(false);
    }
}
