/*
 * Drives the program's main window through a test the way a designer's hands would, using
 * system-level presses, double clicks and wheel turns. SetUp puts the kinds, the interaction run
 * time and an error collector in place. OpenSized then writes a project file and opens it in the
 * window. The click helpers look widgets up through that window, and several dereference it
 * unchecked, so OpenSized has to come before them. Deferred errors gather in a list that
 * ErrorsText hands out, while failed steps are reported as test failures, mostly non-fatal ones.
 */
#include "InteractionDriving.h"

#include "SystemInput.h"
#include "ZvLocalService.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <controls/VaskAccordion.h>
#include <controls/VaskControls.h>
#include <controls/VaskTabButtons.h>
#include <document/UZorvDocument.h>
#include <document/UZorvInteractiveData.h>
#include <editor/FormInteractionSet.h>
#include <editor/UZorvLockLayers.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UZorvServices.h>
#include <foundation/UZorvaneOptions.h>
#include <interactions/FrameInteractivePanel.h>
#include <interactions/UInteractiveTargetComTreeSelector.h>
#include <interactions/UZorvInteractiveCmdParse.h>
#include <interactions/UZorvInteractiveWorker.h>
#include <interactions/FrameCmdParams.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvTreeView.h>
#include <preview/FramePreviewPanels.h>
#include <preview/UZorvPreviewController.h>
#include <preview/UZorvPreviewSession.h>
#include <shell/UShellPreview.h>

#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QScrollArea>
#include <QTest>

namespace zvtest {

InteractionDriving::InteractionDriving() = default;
InteractionDriving::~InteractionDriving() = default;

void InteractionDriving::SetUp()
{
    MainWindowFixture::SetUp();
    // What the program registers as it starts: the kinds and the interaction run time.
    ZvRegisterKinds();
    RegisterInteractiveCmdParsers();
    RegisterInteractiveCmdFrames();
    // The fixture owns the run time and the service registry is given a raw pointer to it, so
    // TearDown has to unregister it before the reset.
    FRunTime = std::make_unique<TInteractiveManager>();
    TZorvServices::RegisterService(FRunTime.get(), 0);
    // A snapshot of options that outlive one test; TearDown writes it back so that changes made
    // here do not reach the next test.
    FRunTimeOptions = TAppRuntimeOptions::Values();
    // The handler captures this fixture, so it must not outlast it; TearDown puts the old one
    // back. Rethrowing is how the type behind an exception_ptr is found out.
    FOldHandler = SetDeferredExceptionHandler([this](std::exception_ptr AError) {
        try {
            std::rethrow_exception(AError);
        } catch (const std::exception &e) {
            FErrors << QString::fromUtf8(e.what());
        } catch (...) {
            FErrors << QStringLiteral("unknown error");
        }
    });
}

void InteractionDriving::TearDown()
{
    // The base goes first, while the run time is still registered and the handler still collects,
    // so whatever its teardown sets off finds both in place.
    MainWindowFixture::TearDown();
    TZorvServices::UnRegisterService(FRunTime.get());
    FRunTime.reset();
    SetDeferredExceptionHandler(FOldHandler);
    TAppRuntimeOptions::SetValues(FRunTimeOptions);
}

// Reading empties the list, so a second call returns only errors that came after the first. With
// no errors the result is an empty string, which is what tests compare against.
std::string InteractionDriving::ErrorsText()
{
    const std::string text = FErrors.join(u'\n').toStdString();
    FErrors.clear();
    return text;
}

TFrm_Main &InteractionDriving::OpenSized(QSize ASize, const std::function<void(TZorvPageWorker &)> &AShape,
                                         TZorvPlatform APlatform, bool AExpanded)
{
    // Static, so it counts over the whole test process: the first call makes interactions1.zv, the
    // next interactions2.zv, and a test that opens several projects does not reuse a name.
    static int made = 0;
    const QString file = MakeProject(
        QStringLiteral("interactions%1.zv").arg(++made), {"Home", "Second"},
        [&](TZorvDocument *ADoc) {
            const QSizeF size = APlatform == MtWeb ? QSizeF(1200, 800) : QSizeF(375, 667);
            TZorvProjectParams params(APlatform, size);
            params.SetDefaultPageSize(size.toSize());
            TZorvPageWorker w(params);
            w.SetDocument(ADoc);
            // An ASSERT in here leaves only this lambda, and one inside AShape leaves only AShape;
            // OpenSized carries on in both cases. The save at the end is what moves the components
            // from the page editor into the document that gets written.
            ASSERT_TRUE(w.LoadPage(ADoc->GetFirstPage(), false, false));
            AShape(w);
            ASSERT_TRUE(w.SavePageComsData(true));
        },
        APlatform);
    // Set before the window is shown and the project opened, so that the panels come up with these
    // options already in force.
    if (AExpanded) {
        TPropertiesPanelData *o = GetAppOption()->Properties();
        o->IsExpandLinkPanel = true;
        o->IsExpandInteractivePanel = true;
        o->IsShowComProperties = false;
    }
    TFrm_Main &w = ShowWindow();
    w.resize(ASize);
    QCoreApplication::processEvents();
    w.OpenProjectFromFile(file, true);
    w.activateWindow();
    QCoreApplication::processEvents();
    return w;
}

TZorvComponent *InteractionDriving::Make(TZorvPageWorker &AWorker, const QString &AType, QPointF APos,
                                         const QString &AID)
{
    // The result is null when the component could not be made; callers are expected to check it.
    TZorvComponent *c = AWorker.RootGroup()->CreateNewCom(AType, APos, false, AID);
    if (c)
        c->_ResetID_(AID);
    return c;
}

TZorvPageWorker *InteractionDriving::Worker() const
{
    return Window ? Window->PageWorker() : nullptr;
}

// Looks the component up on each call in the page worker the window has now, so tests call it
// again rather than hold a pointer across a preview. Null when the window, worker, root group or
// component is missing.
TZorvComponent *InteractionDriving::Com(const QString &AID) const
{
    TZorvPageWorker *w = Worker();
    return w && w->RootGroup() ? w->RootGroup()->GetComByID(AID, true) : nullptr;
}

TZorvTreeView *InteractionDriving::ProjectTree() const
{
    return Window ? Window->ProjectTreeHost()->findChild<TZorvTreeView *>() : nullptr;
}

void InteractionDriving::ClickOnCanvas(TZorvComponent *ACom, Qt::MouseButton AButton, Qt::KeyboardModifiers AMods)
{
    TZorvPageWorker *w = Worker();
    QWidget *vp = w->viewport();
    // Where the component shows: a panel of the preview may lie over part of it.
    const QRectF r = ACom->boundingRect();
    // Tries up to 15 points, the middle first. For a component 100 wide and 40 high these are
    // (50,20), (25,20), (75,20), (10,20), (90,20), then the same five at heights 10 and 30.
    for (const double fy : {0.5, 0.25, 0.75})
        for (const double fx : {0.5, 0.25, 0.75, 0.1, 0.9}) {
            const QPoint p = w->mapFromScene(ACom->mapToScene(QPointF(r.left() + r.width() * fx, r.top() + r.height() * fy)));
            // The point must lie within the viewport and the viewport itself must be the topmost
            // child there; a panel lying over it would be returned by childAt instead, and the
            // press would go to that panel.
            if (vp->rect().contains(p) && vp->window()->childAt(vp->mapTo(vp->window(), p)) == vp) {
                SystemClick(vp, p, AButton, AMods);
                return;
            }
        }
    ADD_FAILURE() << "nothing of " << ACom->ID().toStdString() << " shows on the canvas";
}

TFrame_InteractivePanel *InteractionDriving::ShowInteractions()
{
    TZorvPropPanelContainer *box = Window->FPropPanelContainer;
    // Tab and section are clicked only when not yet as wanted, so a repeated call makes no further
    // clicks.
    if (box->SwitchBar()->SelectedIndex() != 1) {
        QWidget *tab = box->SwitchBar()->Items()[1];
        SystemClick(tab, tab->rect().center());
    }
    TVaskAccordionItem *section = box->ComInteractionAccordionItem;
    if (!section->IsExpand()) {
        TVaskAccordionItemBar *bar = section->findChild<TVaskAccordionItemBar *>();
        SystemClick(bar, bar->CalcButtonRect().center().toPoint());
    }
    QCoreApplication::processEvents();
    return box->InteractivePanel();
}

bool InteractionDriving::AddCommand(TZorvComponent *ATarget, const QString &ACommand)
{
    TFrame_InteractivePanel *panel = Window->FPropPanelContainer->InteractivePanel();
    if (!ClickInSight(panel->Btn_Add_Target))
        return false;
    QPointer<TInteractiveComSelector> picker = panel->TargetComSelector();
    if (!picker || !picker->PopupWidget() || !picker->PopupWidget()->isVisible()) {
        ADD_FAILURE() << "the target picker did not open";
        return false;
    }
    bool picked = false;
    // The answer is prepared before the click that brings the dialog, because a modal dialog can
    // hold that click up until it is closed. It writes to picked by reference, which is read once
    // the dialog has gone.
    TModalAnswer<TFrm_InteractionSet> answer([&](TFrm_InteractionSet &ADialog) {
        QListWidget *list = ADialog.Lst_Command;
        for (int i = 0; i < list->count(); ++i) {
            auto *cmd = static_cast<TInteractiveCommand *>(list->item(i)->data(Qt::UserRole).value<void *>());
            if (cmd && cmd->CmdName == ACommand) {
                list->scrollToItem(list->item(i));
                SystemClick(list->viewport(), list->visualItemRect(list->item(i)).center());
                // Counts as picked only when the click really made the row current, not merely
                // because the name was found.
                picked = list->currentRow() == i;
            }
        }
        // The first visible push button found gets the click, so OK has to come first among the
        // dialog's children. Without a picked command the dialog is rejected, since leaving it
        // open would block the test.
        for (QPushButton *b : ADialog.findChildren<QPushButton *>())
            if (b->isVisible() && picked) {
                SystemClick(b, b->rect().center());
                return;
            }
        ADialog.reject();
    });
    if (!ATarget) {
        QWidget *link = picker->HeaderLink();
        SystemClick(link, QPoint(8, link->height() / 2));
    } else {
        QTreeWidgetItem *row = picker->Tree()->FindItem(ATarget);
        if (!row) {
            ADD_FAILURE() << "the picker does not list the target";
            return false;
        }
        picker->Tree()->scrollToItem(row);
        SystemDoubleClick(picker->Tree()->viewport(), picker->Tree()->visualItemRect(row).center());
    }
    // Waits for both halves: the dialog was shown at least once, and no modal widget is left. The
    // check below then tells a dialog that never came from one that did not close.
    EXPECT_TRUE(zvtest::WaitFor([&] { return answer.Shown > 0 && !QApplication::activeModalWidget(); }))
        << "the event dialog did not come and go";
    // Handling one event may post others, so several rounds let such follow-ups run before the
    // caller looks at the panel.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    if (answer.Shown == 0) {
        ADD_FAILURE() << "the event dialog did not come";
        return false;
    }
    if (!picked)
        ADD_FAILURE() << "the dialog does not offer " << ACommand.toStdString();
    return picked;
}

// Narrows the scroll viewport by the panel and by its container, all in window coordinates,
// because either may cut off part of it. Rectangles that do not overlap leave an empty one, which
// contains no point.
QRect InteractionDriving::PanelSight() const
{
    TZorvPropPanelContainer *box = Window->FPropPanelContainer;
    TFrame_InteractivePanel *panel = box->InteractivePanel();
    QWidget *top = Window.get();
    QWidget *vp = panel->VertScrollBox1->viewport();
    QRect sight(vp->mapTo(top, QPoint(0, 0)), vp->size());
    sight &= QRect(panel->mapTo(top, QPoint(0, 0)), panel->size());
    sight &= QRect(box->mapTo(top, QPoint(0, 0)), box->size());
    // QRect's bottom is the last row inside, hence the minus one: with the outline starting at y
    // 600, the sight ends at 599 or higher up.
    if (Window->Lay_Outline && Window->Lay_Outline->isVisible())
        sight.setBottom(std::min(sight.bottom(), Window->Lay_Outline->mapTo(top, QPoint(0, 0)).y() - 1));
    return sight;
}

// Asks for the whole rectangle, so a widget cut off by a single row is not in sight; ClickInSight
// needs only its one point to be.
bool InteractionDriving::InSight(const QWidget *AWidget) const
{
    if (!AWidget || !AWidget->isVisible())
        return false;
    const QRect r(AWidget->mapTo(Window.get(), QPoint(0, 0)), AWidget->size());
    return PanelSight().contains(r);
}

::testing::AssertionResult InteractionDriving::ClickInSight(QWidget *AWidget, QPoint ALocal)
{
    if (!AWidget || !AWidget->isVisible())
        return ::testing::AssertionFailure() << "nothing shown to click";
    // A negative x stands for "the middle"; y is not looked at for that choice.
    const QPoint local = ALocal.x() < 0 ? AWidget->rect().center() : ALocal;
    // Out of sight in the interaction editor, the wheel brings it in, as the designer would.
    TFrame_InteractivePanel *panel = Window->FPropPanelContainer->InteractivePanel();
    QWidget *lists = panel->VertScrollBox1->viewport();
    // Worked out anew on each use, since every wheel turn moves the widget.
    auto at = [&] { return AWidget->mapTo(Window.get(), local); };
    // At most 20 turns, and only for a widget inside the scrolled lists, as the wheel cannot move
    // others. With the sight's top at 200, a point at y 150 gets a turn of 1 and one at y 900 a
    // turn of -1. The check after the loop is needed because it can also end without success.
    for (int turn = 0; turn < 20 && !PanelSight().contains(at()) && lists->isAncestorOf(AWidget); ++turn)
        SystemWheel(lists, lists->rect().center(), at().y() < PanelSight().top() ? 1 : -1);
    if (!PanelSight().contains(at())) {
        const QRect s = PanelSight();
        return ::testing::AssertionFailure() << AWidget->metaObject()->className() << "'s point " << at().x() << ","
                                             << at().y() << " lies out of sight (" << s.x() << "," << s.y() << " "
                                             << s.width() << "x" << s.height() << ")";
    }
    SystemClick(AWidget, local);
    return ::testing::AssertionSuccess();
}

TZorvPreviewController *InteractionDriving::StartPreview()
{
    TFrm_Main &w = *Window;
    // The key is typed into the window, which the window system has made the active one.
    QApplication::setActiveWindow(&w);
    // The key goes where the keyboard's focus is, as a key does.
    QWidget *focus = QApplication::focusWidget();
    // A focus widget in another window would take the key away from this one, so the main window
    // itself is then the receiver.
    QTest::keyClick(focus && focus->window() == &w ? focus : &w, Qt::Key_F5);
    // With interactions of the last run still ending, the start waits for them.
    if (!zvtest::WaitFor([&] { return MainWindowPreview(w) != nullptr; })) {
        ADD_FAILURE() << "F5 started no preview; the focus was on "
                      << (focus ? focus->metaObject()->className() : "nothing") << "; messages: "
                      << Boxes.Texts.join(u'|').toStdString();
        return nullptr;
    }
    TZorvPreviewController *c = MainWindowPreview(w)->Controller();
    // The session exists before the page plays, so this waits for the controller to have started
    // and for the overlay to be gone. The return value depends on the start alone.
    EXPECT_TRUE(zvtest::WaitFor([&] { return c->IsStarted() && MainWindowPreviewOverlay(w) == nullptr; }))
        << "the preview did not start";
    return c->IsStarted() ? c : nullptr;
}

// Does nothing when no preview runs. Otherwise it waits until the window could start a new
// preview, so StartPreview can follow directly.
void InteractionDriving::StopPreview()
{
    TFrm_Main &w = *Window;
    TZorvPreviewSession *s = MainWindowPreview(w);
    if (!s)
        return;
    QWidget *exit = s->Controller()->NavigateBar()->Btn_Exit;
    SystemClick(exit, exit->rect().center());
    EXPECT_TRUE(zvtest::WaitFor([&] { return MainWindowCanStartPreview(w); })) << "the preview did not end";
    QCoreApplication::processEvents();
}

// Compares two answers for the middle of each place: the widget Qt's own lookup finds, and the one
// a system press reaches. They differ when a native window lies in the way. A place that is
// missing or hidden fails too, and the remaining ones are still checked.
void InteractionDriving::ExpectTakesTheMouse(const char *AWhen)
{
    QWidget *top = Window.get();
    const struct
    {
        const char *Name;
        QWidget *Widget;
    } places[] = {{"the property panel", Window->FPropPanelContainer},
                  {"the canvas", Worker() ? Worker()->viewport() : nullptr},
                  {"the project tree", ProjectTree() ? ProjectTree()->viewport() : nullptr}};
    for (const auto &p : places) {
        if (!p.Widget || !p.Widget->isVisible()) {
            ADD_FAILURE() << AWhen << ": " << p.Name << " is not shown";
            continue;
        }
        const QPoint middle = p.Widget->rect().center();
        // What the window's own routing finds there is what the designer sees there.
        QWidget *seen = top->childAt(p.Widget->mapTo(top, middle));
        QWidget *got = SystemPressReceiver(p.Widget, middle);
        EXPECT_EQ(got, seen) << AWhen << ": a press on " << p.Name << " reaches "
                             << (got ? got->metaObject()->className() : "nothing") << ", not "
                             << (seen ? seen->metaObject()->className() : "nothing");
        // Needed besides the comparison: if both lookups agreed on a lock layer, the check above
        // would pass.
        EXPECT_EQ(qobject_cast<TZorvLockLayer *>(got), nullptr) << AWhen << ": a lock layer over " << p.Name;
    }
    // Catches native child windows anywhere in the main window, including those away from the
    // three points pressed above.
    EXPECT_EQ(NativeChildren(top).join(u' ').toStdString(), std::string())
        << AWhen << ": widgets with windows of their own take every press over them";
}

} // namespace zvtest
