// A page another team member holds refuses every change, whatever path the
// change takes: the page worker's commands, the keys, the mouse on the
// selection frame and the curve handles, a graffiti's drawing board, undo and redo. The page stays as it
// was saved, the history keeps its steps and its position, and no component
// is freed. Once the page may be edited again, each path works again. What
// only looks at the page (selection, zoom, scrolling, preview, copy) still
// works on a locked page and changes nothing stored.

#include "ClipboardForTest.h"
#include "KindSweepSupport.h"
#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"
#include "PictureDialogForTest.h"
#include "TextInputerForTest.h"

#include <ScriptedAlerts.h>
#include <components/UZorvComArrow.h>
#include <components/UZorvComImage.h>
#include <components/UZorvComInput.h>
#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvTypes.h>
#include <components/UZorvComEditorHooks.h>
#include <editor/UCanvasEditing.h>
#include <editor/UComAssistToolbar.h>
#include <editor/UCurveAdjuster.h>
#include <editor/UGroupSelection.h>
#include <editor/UImageCropBreak.h>
#include <editor/UInteractiveTargetComSelector.h>
#include <editor/ULinkBarList.h>
#include <editor/ULinkDragButtons.h>
#include <editor/ULinkDragManager.h>
#include <editor/UPageArrange.h>
#include <editor/UTextInput.h>
#include <editor/UTransformCommands.h>
#include <editor/UUndo.h>
#include <editor/UZorvMasterCommands.h>
#include <editor/UZorvPageWorkerClipboard.h>
#include <kinds/FormMultiImgSelect.h>
#include <kinds/UZorvComContentPanel.h>
#include <kinds/UZorvComImageCarousel.h>
#include <kinds/UZorvComGraffiti.h>
#include <kinds/UZorvComStackPanel.h>
#include <foundation/UZorvServices.h>
#include <platform/ZvMessaging.h>

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <vector>

namespace {

using pagexml::Control;
using pagexml::SizedControl;

/** A button at (AX, AY) whose click links to no page yet: its link shows a handle to drag. */
QString LinkedButton(const QString &AID, int AZ, int AX, int AY)
{
    // Each arg call fills the lowest marker still left, so the calls must follow the marker
    // numbers and not the order in the text: ID, z-order, x, y. LinkedButton("A", 6, 40, 640)
    // gives x="40" y="640" zOrder="6". The link's area covers the whole 120 by 48 button.
    return QStringLiteral(
               R"x(<control controlID="%1" controlTypeID="Button" isShow="True" caption="B" x="%3" y="%4" w="120" )x"
               R"x(h="48" zOrder="%2"><controlProperties><links eventType="AtClick" animate="AmNone" )x"
               R"x(animateAutoDelay="0" animateDuration="500"><link targetPageID="" linkType="ltPageLink" )x"
               R"x(isApplyIncludePage="False" title=""><area shape="0" alt="" )x"
               R"x(ID="{1F787083-D721-4EF0-93AC-1683D81D7C7D}" coords="(0,0,120,48)"/></link></links>)x"
               R"x(</controlProperties></control>)x")
        .arg(AID)
        .arg(AZ)
        .arg(AX)
        .arg(AY);
}

/** One way of changing the page: the components it acts on (selected first) and what it does. */
struct TChangePath
{
    // Put into the trace of each sweep, so a failure tells which path caused it.
    const char *Name;
    // Roles, not pointers: they are looked up through Select just before Run. Empty where the path
    // needs no selection, as for undo, or names its component itself.
    QStringList Selection;
    std::function<void()> Run;
};

/** How the page came to be locked. */
enum class TLockWay { Message, AtLoad };

// BuildPage makes the same page each time, Lock and Unlock switch the team lock, and ChangePaths
// lists the changes to try. State takes a picture of the page before a path runs, and
// ExpectUnchanged compares it with one taken afterwards. A new way of changing a page needs only
// an entry in ChangePaths to be tried under both kinds of lock and after unlocking.
class LockedPageTest : public PageWorkerFixture
{
protected:
    LockedPageTest() : PageWorkerFixture(QSize(1000, 800)) {}

    TClipboardForTest Clipboard;
    zvtest::TScriptedAlerts Alerts;
    // The image and the carousel refer to their picture by its path in here, so the directory has
    // to last as long as the page does.
    QTemporaryDir PictureDir;

    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        // Looked up after the base class has made Worker, and tied to that worker's scene. A test
        // that puts in a new Worker must look it up again before it uses Drag.
        Dispatcher = TZorvInputDispatcher::Find(Worker->Scene());
    }
    void TearDown() override
    {
        // The lock is the editor's state, not the next suite's.
        if (FLocked)
            Unlock();
        // Comes after Unlock, because the unlock message is meant for a worker that still exists.
        PageWorkerFixture::TearDown();
    }

    /**
     * The page: a group of two buttons, two buttons, a label, a locked circle,
     * an arrow, an image with a picture, a popup panel, a repeater, a cover flow,
     * a stack panel and a content panel of two panels each, a graffiti,
     * a master instance and a button with a page link; a history of two steps, one of them undone; nothing selected.
     */
    void BuildPage()
    {
        // The page is put together only once per test, which starts with an empty FBase. Later
        // calls in the same test load the saved XML; FIDs stays valid because that XML carries the
        // same IDs.
        if (FBase.isEmpty()) {
            // These controls carry their role as their ID, so Com finds them without an entry in
            // FIDs. In G the second button starts at 120 and is 80 wide, which fills the group's
            // width of 200.
            LoadWith(SizedControl(QStringLiteral("G"), QStringLiteral("__group__"), 0, 40, 40, 200, 40,
                                  SizedControl(QStringLiteral("G1"), QStringLiteral("Button"), 0, 0, 0, 80, 40) +
                                      SizedControl(QStringLiteral("G2"), QStringLiteral("Button"), 1, 120, 0, 80, 40)) +
                     SizedControl(QStringLiteral("B"), QStringLiteral("Button"), 1, 300, 200, 80, 30) +
                     SizedControl(QStringLiteral("C"), QStringLiteral("Button"), 2, 420, 250, 120, 40) +
                     SizedControl(QStringLiteral("L"), QStringLiteral("Label"), 3, 40, 300, 60, 20) +
                     SizedControl(QStringLiteral("K"), QStringLiteral("Circle"), 4, 700, 40, 50, 50) +
                     SizedControl(QStringLiteral("S"), QStringLiteral("Shape"), 5, 800, 300, 60, 60) +
                     LinkedButton(QStringLiteral("A"), 6, 40, 640));
            TZorvRootGroup *root = Worker->RootGroup();
            auto make = [&](const char *ARole, const char *AType, QPointF APos) {
                TZorvComponent *c = root->CreateNewCom(QString::fromLatin1(AType), APos, false, QString());
                ASSERT_NE(c, nullptr) << AType;
                // A component made by the editor gets an ID of its own, so the role has to be
                // mapped to it.
                FIDs.insert(QString::fromLatin1(ARole), c->ID());
            };
            make("Arrow", "Arrow", QPointF(500, 60));
            make("Image", "Image", QPointF(40, 420));
            make("Popup", "PopupPanel", QPointF(600, 420));
            make("Repeater", "Repeater", QPointF(300, 560));
            make("CoverFlow", "CoverFlow", QPointF(700, 560));
            make("Stack", "StackPanel", QPointF(1100, 40));
            make("Content", "ContentPanel", QPointF(1100, 400));
            make("Graffiti", "Graffiti", QPointF(260, 90));
            make("Carousel", "ImageCarousel", QPointF(1100, 760));
            make("Slider", "ImageSlider", QPointF(1100, 900));
            // Small enough to lie clear of the others in the view, where its board opens.
            Com("Graffiti")->SetSize(QSizeF(150, 90));
            // Two panels each: every quick action on them has a panel to move, delete or show.
            if (auto *stack = qobject_cast<TZorvStackPanel *>(Com(QStringLiteral("Stack"))))
                stack->AppendItem();
            if (auto *content = qobject_cast<TZorvContentPanel *>(Com(QStringLiteral("Content"))))
                content->AddItem();
            const QString picture = PictureDir.filePath(QStringLiteral("picture.png"));
            QImage img(80, 50, QImage::Format_ARGB32);
            img.fill(QColor(Qt::darkCyan));
            ASSERT_TRUE(img.save(picture, "PNG"));
            auto *image = qobject_cast<TZorvImage *>(Com(QStringLiteral("Image")));
            ASSERT_NE(image, nullptr);
            image->SetURL(picture);
            // Leaves room for the rectangle the crop and clone paths use, which runs from (10, 10)
            // to (70, 50) inside the picture.
            image->SetSize(QSizeF(120, 70));
            auto *carousel = qobject_cast<TZorvImageCarousel *>(Com(QStringLiteral("Carousel")));
            ASSERT_NE(carousel, nullptr);
            carousel->SetImages({picture});
            // C's style differs from B's: a style taken from it changes B.
            TZorvComponent *c = Com("C");
            // Two paths depend on this difference, in opposite directions: "paste style" puts B's
            // style on C, and "format painter" puts C's on B. With equal styles neither would
            // change anything once the page is unlocked.
            for (const QString &prop : kindsweep::WritableProps(c))
                if (kindsweep::IsColorProp(c, prop))
                    c->SetComponentPropValue(prop, kindsweep::OtherValue(c, prop));
            // K is locked in place and in size beforehand, so that both unlock paths have
            // something to release.
            Select({QStringLiteral("K")});
            LockComsSizeSwitch(*Worker);
            LockComs(*Worker);
            Select({QStringLiteral("S")});
            TZorvMaster *master = MasterSelection(*Worker, false);
            ASSERT_NE(master, nullptr);
            // The instance made from S has an ID of its own, which "dissolve master" and the group
            // look find through this role.
            FIDs.insert(QStringLiteral("M"), master->ID());
            // The document's XML follows the components only after a save; the loop below then
            // joins the top-level controls, with their children inside them, into FBase.
            ASSERT_TRUE(Worker->SavePageComsData(false));
            pugi::xml_node controls = Page->PageDocument()->ControlsData();
            for (pugi::xml_node c = controls.first_child(); c; c = c.next_sibling())
                FBase += pagexml::NodeXml(c);
        }
        // Done on the first call too, so each run starts from a page that has been through a save
        // and a load. The two checks after it make sure that K's locks survived this.
        LoadWith(FBase);
        ASSERT_TRUE(Com(QStringLiteral("K"))->Locked());
        ASSERT_TRUE(Com(QStringLiteral("K"))->SizeLocked());
        // Building the page may have left steps behind. From an empty history, B's X goes from 300
        // to 310 and its Y from 200 to 210, and Undo takes back Y. That leaves B at (310, 200)
        // with one step to undo and one to redo, so both paths have work to do.
        Worker->UndoManager()->Clear();
        Worker->AssignComPropValue({Com(QStringLiteral("B"))}, QStringLiteral("X"), 310.0);
        Worker->AssignComPropValue({Com(QStringLiteral("B"))}, QStringLiteral("Y"), 210.0);
        Worker->UndoManager()->Undo();
        ASSERT_EQ(Steps(), 2);
        ASSERT_EQ(Position(), 1);
        Worker->RootGroup()->SelNone(true);
    }

    /** The component of a role (or of that ID). */
    TZorvComponent *Com(const QString &ARole) const { return PageWorkerFixture::Com(FIDs.value(ARole, ARole)); }
    TZorvComponent *Com(const char *ARole) const { return Com(QString::fromLatin1(ARole)); }
    void Select(const QStringList &ARoles)
    {
        TZorvGroup *root = Worker->RootGroup();
        root->SelNone(false);
        // Adds in the order given, so the first role is the first selected; the selection is
        // updated once, after the last one is in.
        for (const QString &r : ARoles)
            root->AddComToSelItems(Com(r));
        Worker->UpdateSelection(true);
    }

    int Steps() const { return Worker->UndoManager()->CurrentPage()->Count(); }
    // How many of the steps are applied at present. After one of two steps is undone, Steps() is
    // still 2 while this is 1.
    int Position() const { return Worker->UndoManager()->CurrentPage()->Header(); }

    /** Locks the page the way the team lock does: by its message, or by another editor's lock at load. */
    void Lock(TLockWay AWay)
    {
        CurrentProjectType = ptTeamProject;
        // Set before the lock is made, so that TearDown gives it back even if an assertion below
        // ends this method early.
        FLocked = true;
        if (AWay == TLockWay::Message) {
            TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(false));
        } else {
            TEnterprisePageLockInfo other;
            other.UserID = 4711;
            // Makes the page one that somebody else holds, which IsLockedEditor confirms by
            // answering false. The worker meets this on loading, so the page is saved and loaded
            // again. Component pointers taken before this call must not be used after it.
            Page->SetLockEidtorInfo(other);
            ASSERT_FALSE(Page->IsLockedEditor());
            ASSERT_TRUE(Worker->SavePageComsData(false));
            ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        }
        // Holds for both ways, so the tests need not care which one was used.
        ASSERT_FALSE(Worker->IsPageEditable());
    }
    /** The lock is given back (the team lock's message). */
    void Unlock()
    {
        // Only sends the message. Lock information set on the page by TLockWay::AtLoad stays
        // there, as does the project type, so a test that builds the page again has to reset both.
        TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(true));
        FLocked = false;
    }

    /** Everything a refused change must leave as it was. */
    struct TState
    {
        QString Saved;
        int Steps = 0;
        int Position = 0;
        // A QPointer turns null when its object is destroyed, so a freed component can be told
        // from one that was only taken out of the page.
        QList<QPointer<TZorvComponent>> Coms;
    };
    // Saves the page itself, so a change that so far exists only in the components also shows up
    // in Saved. Selection, zoom and scroll position are not part of the state.
    TState State()
    {
        TState s;
        // A page that does not save would compare as the one saved before.
        EXPECT_TRUE(Worker->SavePageComsData(false)) << "the page did not save";
        s.Saved = SavedForComparison();
        s.Steps = Steps();
        s.Position = Position();
        QList<TZorvComponent *> all;
        Worker->RootGroup()->GetAllChildComs(all);
        for (TZorvComponent *c : all)
            s.Coms.append(c);
        return s;
    }
    /** The current components are exactly those of ABefore, none freed, none new. */
    void ExpectSameComponents(const TState &ABefore)
    {
        for (const QPointer<TZorvComponent> &c : ABefore.Coms)
            EXPECT_FALSE(c.isNull()) << "a component was freed";
        QList<TZorvComponent *> now;
        Worker->RootGroup()->GetAllChildComs(now);
        QList<TZorvComponent *> was;
        for (const QPointer<TZorvComponent> &c : ABefore.Coms)
            was.append(c.data());
        // Compares the pointers in order. A component replaced by an equal copy fails here even if
        // the saved XML is the same.
        EXPECT_EQ(now, was) << "components were made or taken away";
    }
    void ExpectUnchanged(const TState &ABefore)
    {
        const TState after = State();
        if (after.Saved != ABefore.Saved) {
            // Finds the first differing character, or the end of the shorter text if one is the
            // start of the other. The message shows 200 characters from 80 before it: a difference
            // at 500 prints from 420, one at 30 prints from 0.
            qsizetype i = 0;
            while (i < after.Saved.size() && i < ABefore.Saved.size() && after.Saved[i] == ABefore.Saved[i])
                ++i;
            const qsizetype from = std::max<qsizetype>(0, i - 80);
            ADD_FAILURE() << "the page changed\n    was: ..." << ABefore.Saved.mid(from, 200).toStdString()
                          << "\n    now: ..." << after.Saved.mid(from, 200).toStdString();
        }
        // Still checked after a difference in the XML, since ADD_FAILURE does not end the method;
        // one run therefore shows all that a path has changed.
        EXPECT_EQ(after.Steps, ABefore.Steps) << "a step was added or removed";
        EXPECT_EQ(after.Position, ABefore.Position) << "the history moved";
        ExpectSameComponents(ABefore);
    }

    void Key(int AKey, Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        // Sent straight to the worker, so the result does not depend on which window has the
        // focus. sendEvent returns once the event is handled and does not take it over, so it can
        // live on the stack.
        QKeyEvent press(QEvent::KeyPress, AKey, AMods);
        QCoreApplication::sendEvent(Worker.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, AKey, AMods);
        QCoreApplication::sendEvent(Worker.get(), &release);
    }
    /** A left drag through the scene's dispatcher, from and to scene points. */
    void Drag(QPointF AFrom, QPointF ATo)
    {
        Dispatcher->Press(AFrom, mbLeft, ssLeft);
        // Passes through the halfway point, so the drag has a step between press and end: for an
        // offset of (40, 30) the first move is (20, 15) away. The release carries no button state,
        // as the button is up by then.
        Dispatcher->Move((AFrom + ATo) / 2, ssLeft);
        Dispatcher->Move(ATo, ssLeft);
        Dispatcher->Release(ATo, mbLeft, TShiftState());
    }
    QPointF SceneCentre(TZorvComponent *ACom) const { return ACom->mapToScene(ACom->LocalRect().center()); }
    TZorvImage *Image() const { return qobject_cast<TZorvImage *>(Com("Image")); }

    /**
     * A double click on the selected graffiti opens its drawing board, a stroke is
     * drawn on it and OK pressed. With AOpenBeforeTheLock a held page is given back
     * while the board opens and taken again before OK.
     */
    void DrawOnGraffiti(bool AOpenBeforeTheLock)
    {
        Worker->show();
        auto *g = qobject_cast<TZorvGraffiti *>(Com("Graffiti"));
        ASSERT_NE(g, nullptr);
        // Read from the page and not passed in, so the same path serves the locked sweeps and the
        // unlocked test. On a page that is not held no lock message is sent.
        const bool held = !Worker->IsPageEditable();
        auto lockMessage = [](bool ACanEdit) {
            TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(ACanEdit));
        };
        if (held && AOpenBeforeTheLock)
            lockMessage(true);
        const QPointF at = SceneCentre(g);
        // For the dispatcher a double click is a single press that carries ssDouble, followed by a
        // release.
        Dispatcher->Press(at, mbLeft, TShiftState(ssLeft) | ssDouble);
        Dispatcher->Release(at, mbLeft, TShiftState());
        if (held && AOpenBeforeTheLock)
            lockMessage(false);
        TGraffitiCanvas *c = g->Canvas();
        // A board is expected on a free page, and on a held one only if the lock was lifted while
        // it opened. A held page without that must leave Canvas() null, and the drawing part is
        // then skipped.
        EXPECT_EQ(c != nullptr, !held || AOpenBeforeTheLock) << "a held page opens no board";
        if (c) {
            const QPointF corner = c->DrawRect().topLeft();
            // The stroke is given in the graffiti's own units and scaled to pixels of the board:
            // the start (20, 20) is 20 pixels from the corner at scale 1 and 40 at scale 2.
            const double z = Worker->ScaleValue();
            QTest::mousePress(c, Qt::LeftButton, {}, (corner + QPointF(20, 20) * z).toPoint());
            QTest::mouseMove(c, (corner + QPointF(60, 40) * z).toPoint());
            QTest::mouseRelease(c, Qt::LeftButton, {}, (corner + QPointF(60, 40) * z).toPoint());
            QTest::mousePress(c->OkButton(), Qt::LeftButton);
            // Lets events already queued run, so that the checks below see the board after it has
            // finished closing.
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(g->IsEditStatus()) << "the board stayed open";
        // Checked whether or not a board opened. With recording left off, the paths that follow
        // would add no steps, and their comparison of the history would mean nothing.
        EXPECT_TRUE(Worker->UndoManager()->Enable()) << "recording stayed off";
    }

    /** Runs AAction; an image dialog it opens gets a second picture and is accepted. */
    void WithImageDialog(const std::function<void()> &AAction)
    {
        const QString second = PictureDir.filePath(QStringLiteral("second.png"));
        QImage img(60, 40, QImage::Format_ARGB32);
        img.fill(QColor(Qt::darkMagenta));
        ASSERT_TRUE(img.save(second, "PNG"));
        QTimer driver;
        driver.setSingleShot(true);
        QObject::connect(&driver, &QTimer::timeout, [second] {
            if (auto *dlg = qobject_cast<TForm_MultiImgSelected *>(QApplication::activeModalWidget())) {
                dlg->AddFiles({second});
                dlg->accept();
            }
        });
        // Started before the action, because a modal dialog keeps AAction from returning until it
        // is closed. The timer fires inside the dialog's own event loop, adds the file and
        // accepts.
        driver.start(0);
        AAction();
        // A refused action opens no dialog: nothing is left to run later.
        driver.stop();
    }

    /** Every path the editor offers that changes a page. */
    std::vector<TChangePath> ChangePaths()
    {
        const QStringList b{QStringLiteral("B")};
        const QStringList bc{QStringLiteral("B"), QStringLiteral("C")};
        const QStringList text{QStringLiteral("Arrow")}; // a kind that holds typed text
        const QStringList image{QStringLiteral("Image")};
        const QStringList stack{QStringLiteral("Stack")};
        const QStringList content{QStringLiteral("Content")};
        const QStringList graffiti{QStringLiteral("Graffiti")};
        // The lambdas keep this pointer and find their components only when they run, because
        // loading a page replaces the components. The list can therefore be made before BuildPage,
        // but not kept after Worker has been replaced.
        auto *w = Worker.get();
        return {
            {"assignment", b, [=] { w->AssignComPropValue({Com("B")}, QStringLiteral("X"), 123.0); }},
            {"assignment of a colour the editor applied live", b,
             [=] {
                 TZorvComponent *c = Com("B");
                 const QStringList props = kindsweep::WritableProps(c);
                 // Takes B's first writable colour, so the path does not depend on the name of a
                 // property.
                 const auto colour = std::find_if(props.begin(), props.end(),
                                                  [&](const QString &p) { return kindsweep::IsColorProp(c, p); });
                 ASSERT_NE(colour, props.end());
                 kindsweep::AssignAsInspector(w, c, *colour, kindsweep::OtherValue(c, *colour));
             }},
            {"rotation", image, [=] { w->AssignComPropValue({Com("Image")}, QStringLiteral("RotateAngle"), 30.0); }},
            {"add", {}, [=] { w->RootGroup()->CreateNewCom(QStringLiteral("Button"), QPointF(600, 100), true, QString()); }},
            {"delete", b, [=] { DeleteSelComs(*w, true); }},
            {"cut", b,
             [=] {
                 // Copying is allowed on a locked page, so it is the deletion after it that has to
                 // be refused.
                 w->CopyComToClipboard();
                 DeleteSelComs(*w, true);
             }},
            {"paste", b,
             [=] {
                 // Must succeed on a locked page as well: if nothing had been copied, the paste
                 // would do nothing for the wrong reason and prove nothing.
                 ASSERT_TRUE(w->CopyComToClipboard());
                 QList<TZorvComponent *> pasted;
                 w->PasteComFromClipboard(pasted, true, QPointF(20, 20));
             }},
            {"duplicate", b, [=] { w->RootGroup()->CloneCom(QPointF(10, 10)); }},
            {"paste style", b,
             [=] {
                 ASSERT_TRUE(w->CopyComToClipboard());
                 // The style came from B, so the selection moves to another component; pasting it
                 // back onto B would change nothing even on a free page.
                 Select({QStringLiteral("C")});
                 w->PasteComStyleFromCurrent();
             }},
            {"format painter", b,
             [=] {
                 // Calls the real host of the format painter directly, without its layer or any
                 // mouse events.
                 TPageWorkerFormatPainterHost host(*w, w);
                 host.CopyComStyle(Com("C"), {Com("B")});
             }},
            {"nudge", b, [=] { MoveCom(*w, DtRight, false); }},
            {"nudge by a grid step", b, [=] { MoveCom(*w, DtDown, true); }},
            {"size by one pixel", b, [=] { SizeComByOnePixel(*w, DtRight); }},
            {"text size step", text, [=] { ChangeSelTextSize(*w, true); }},
            {"arrow key", b, [=] { Key(Qt::Key_Right); }},
            {"shift arrow key", b, [=] { Key(Qt::Key_Down, Qt::ShiftModifier); }},
            {"alt arrow key", b, [=] { Key(Qt::Key_Right, Qt::AltModifier); }},
            {"text size key", text, [=] { Key(Qt::Key_BracketRight, Qt::ControlModifier); }},
            {"bring to front", b, [=] { w->RootGroup()->ChangeComsZOrder(CzBringToFront); }},
            {"send to back", b, [=] { w->RootGroup()->ChangeComsZOrder(CzSendToBack); }},
            {"bring forward", b, [=] { w->RootGroup()->ChangeComsZOrder(CzBringForward); }},
            {"send backward", b, [=] { w->RootGroup()->ChangeComsZOrder(CzBringBackward); }},
            {"align", bc, [=] { ChangeComsAlignment(*w, CaLeft); }},
            {"distribute", {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("L")},
             [=] { ChangeComsAlignment(*w, CaEqualSpaceHori); }},
            {"same size", bc, [=] { ChangeComsSize(*w, CsGrowToLargestHori, 0); }},
            {"group", bc, [=] { w->Group(true); }},
            {"ungroup", {QStringLiteral("G")}, [=] { w->UnGroup(true, true); }},
            {"make master", bc, [=] { MasterSelection(*w, true); }},
            {"dissolve master", {QStringLiteral("M")}, [=] { UnMasterSelection(*w, true, true); }},
            {"convert to popup panel", b, [=] { ExecTransToPopupPanel(w); }},
            {"convert to repeater", b, [=] { ExecTransToRepeater(w); }},
            {"convert to image", b, [=] { ExecTransToImage(w); }},
            {"crop a picture", image,
             [=] {
                 TZorvImage *i = Image();
                 // CropImage takes its rectangle in scene coordinates, so the part is mapped from
                 // the picture's own.
                 CropImage(*w, i, i->mapRectToScene(QRectF(10, 10, 60, 40)), TCropMode::Crop);
             }},
            {"clone part of a picture", image,
             [=] {
                 TZorvImage *i = Image();
                 CropImage(*w, i, i->mapRectToScene(QRectF(10, 10, 60, 40)), TCropMode::Clone);
             }},
            {"quick action: turn a picture", image, [=] { AssistToolbar(*w).RunAction(asRotation, QVariant()); }},
            {"quick action: flip a picture", image, [=] { AssistToolbar(*w).RunAction(asHFlip, QVariant()); }},
            {"quick action: flip a picture upside down", image,
             [=] { AssistToolbar(*w).RunAction(asVFlip, QVariant()); }},
            {"quick action: add a stack panel's panel", stack, [=] { AssistToolbar(*w).RunAction(asAdd, QVariant()); }},
            {"quick action: delete a stack panel's panel", stack,
             [=] { AssistToolbar(*w).RunAction(asDelete, QVariant()); }},
            {"quick action: move a stack panel's panel", stack, [=] { AssistToolbar(*w).RunAction(asDown, QVariant()); }},
            {"quick action: recolour a stack panel's panel", stack,
             [=] { AssistToolbar(*w).RunAction(asColor, int(0xFF204080)); }},
            {"quick action: add a content area", content, [=] { AssistToolbar(*w).RunAction(asAdd, QVariant()); }},
            {"quick action: delete a content area", content, [=] { AssistToolbar(*w).RunAction(asDelete, QVariant()); }},
            {"quick action: move a content area", content, [=] { AssistToolbar(*w).RunAction(asDown, QVariant()); }},
            {"quick action: show another content area", content, [=] { AssistToolbar(*w).RunAction(asList, 0); }},
            {"quick action: recolour a content area", content,
             [=] { AssistToolbar(*w).RunAction(asColor, int(0xFF204080)); }},
            {"quick action: the pictures of a carousel", {QStringLiteral("Carousel")},
             [=] { WithImageDialog([=] { AssistToolbar(*w).RunAction(asMultiImage, QVariant()); }); }},
            {"quick action: pictures added to an image slider", {QStringLiteral("Slider")},
             [=] { WithImageDialog([=] { AssistToolbar(*w).RunAction(asMultiImage, QVariant()); }); }},
            {"Return on a picture", image,
             [=] {
                 // Has to exist before the key is handled, and its scope ends with this path so
                 // that it does not reach into the next one.
                 TScopedPictureDialog dialog;
                 ExecuteReturnKey(*w);
             }},
            {"Return on a cover flow", {QStringLiteral("CoverFlow")},
             [=] {
                 TScopedPictureDialog dialog;
                 ExecuteReturnKey(*w);
             }},
            {"double click a picture", image,
             [=] {
                 TScopedPictureDialog dialog;
                 const QPointF at = SceneCentre(Image());
                 Dispatcher->Press(at, mbLeft, TShiftState(ssLeft) | ssDouble);
                 Dispatcher->Release(at, mbLeft, TShiftState());
             }},
            {"break a picture", image, [=] { BreakImage(*w, Image(), SceneCentre(Image()), BmVH); }},
            {"lock components", b, [=] { LockComs(*w); }},
            {"lock sizes", b, [=] { LockComsSizeSwitch(*w); }},
            {"unlock a component", {}, [=] { UnLockCom(*w, Com("K"), true); }},
            {"unlock a size", {}, [=] { UnLockComSize(*w, Com("K"), true); }},
            {"text in place", text,
             [=] {
                 // If the editor refuses to show the input, the text box is opened by hand. The
                 // commit is then tried on a locked page too, as when the lock arrives while
                 // somebody is typing.
                 TTextInputerForTest in;
                 if (!ShowTextInputer(*w, in))
                     in.Popup(Com("Arrow"), SceneCentre(Com("Arrow")), QString());
                 in.Typed = QStringLiteral("Neu <getippt>");
                 HideTextInputer(*w, in, ticCommit);
             }},
            {"move the selection with the mouse", b,
             [=] { Drag(SceneCentre(Com("B")), SceneCentre(Com("B")) + QPointF(40, 30)); }},
            {"size the selection with the mouse", b,
             [=] {
                 TZorvComponent *c = Com("B");
                 const QPointF grip = c->mapToScene(c->LocalRect().bottomRight());
                 Drag(grip, grip + QPointF(30, 20));
             }},
            {"adjust an arrow's curve", {QStringLiteral("Arrow")},
             [=] {
                 // Showing the handles is allowed on a locked page; only the drag of the end point
                 // below must have no effect.
                 ASSERT_TRUE(w->ShowArrowCurveAdjuster());
                 const QPointF end = w->ArrowCurveAdjuster()->EndAbsolutePoint();
                 Drag(end, end + QPointF(40, 25));
             }},
            {"set an interaction", b,
             [=] {
                 TInteractiveTargetComSelector selector;
                 selector.SetPageWorker(w);
                 // Answers the question about event and command in place of the user; returning
                 // true accepts the choice.
                 selector.SetAsk([](TZorvComponent *, TZorvComponent *, TInteractionChoice &AChoice) {
                     AChoice.EventType = QStringLiteral("atClick");
                     AChoice.CommandName = QStringLiteral("Move");
                     return true;
                 });
                 TInteractiveRecord rec;
                 RunInteractiveTargetSelect(selector, Com("B"), Com("B")->InteractiveEntries().Items(0),
                                            Com("C")->ID(), QString(), QVariant(), rec);
             }},
            {"draw on a graffiti's board", graffiti, [=] { DrawOnGraffiti(false); }},
            {"keep the strokes of a board opened before the lock", graffiti, [=] { DrawOnGraffiti(true); }},
            {"undo", {}, [=] { w->UndoManager()->Undo(); }},
            {"redo", {}, [=] { w->UndoManager()->Redo(); }},
        };
    }

    /** Each path against the page locked that way: nothing changes, nothing is said wrongly. */
    void SweepLocked(TLockWay AWay)
    {
        // Built only once for all paths, since a refused path leaves the page as it was for the
        // next one.
        BuildPage();
        if (HasFatalFailure())
            return;
        Lock(AWay);
        for (const TChangePath &p : ChangePaths()) {
            SCOPED_TRACE(p.Name);
            Select(p.Selection);
            // Taken anew for each path, after its selection is made, so a change let through by
            // one path is not reported again for those after it.
            const TState before = State();
            // Counted because a path may leave the page alone and still show a message box; a
            // refusal has to be silent.
            const qsizetype boxes = Alerts.Texts.size();
            p.Run();
            ExpectUnchanged(before);
            EXPECT_EQ(Alerts.Texts.size(), boxes) << "a refusal is no failure to report";
        }
    }

    QHash<QString, QString> FIDs;
    QString FBase;
    // Tells TearDown whether there is still a lock to give back.
    bool FLocked = false;
    TZorvInputDispatcher *Dispatcher = nullptr;
};

TEST_F(LockedPageTest, EveryPathRefusesAChangeWhileTheLockMessageHoldsThePage)
{
    SweepLocked(TLockWay::Message);
}

// Here the page is loaded with the lock already on it and no lock message is sent, so the refusal
// must come from loading alone.
TEST_F(LockedPageTest, EveryPathRefusesAChangeOnAPageOpenedWhileAnotherEditorHoldsIt)
{
    SweepLocked(TLockWay::AtLoad);
}

/** The refusal is not for good: once the lock is given back, each path changes the page again. */
TEST_F(LockedPageTest, EveryPathChangesThePageAgainOnceTheLockIsGivenBack)
{
    const std::vector<TChangePath> paths = ChangePaths();
    for (size_t i = 0; i < paths.size(); ++i) {
        const TChangePath &p = paths[i];
        SCOPED_TRACE(p.Name);
        // Each path is expected to change the page, so the next one needs a fresh start, including
        // the history of two steps.
        BuildPage();
        if (HasFatalFailure())
            return;
        // Alternates between the two ways: the first path is locked by message, the second at
        // load, the third by message again.
        Lock(i % 2 ? TLockWay::AtLoad : TLockWay::Message);
        Unlock();
        Select(p.Selection);
        const TState before = State();
        p.Run();
        const TState after = State();
        // One difference is enough, since paths differ in what they touch. A new step takes the
        // place of the undone one, so the count can stay at 2 while the position goes from 1 to 2.
        EXPECT_TRUE(after.Saved != before.Saved || after.Steps != before.Steps || after.Position != before.Position)
            << "nothing changed";
        // Unlock leaves these two as they are. Without the reset the next BuildPage would load a
        // page that still counts as held by another editor, and its changes would be refused.
        Page->SetLockEidtorInfo(TEnterprisePageLockInfo{});
        CurrentProjectType = ptPersonalProject;
    }
}

/** Looking at a locked page works and changes nothing stored. */
TEST_F(LockedPageTest, WhatOnlyLooksAtThePageStillWorksAndChangesNothingStored)
{
    BuildPage();
    ASSERT_FALSE(HasFatalFailure());
    Lock(TLockWay::Message);
    auto *w = Worker.get();
    w->show();
    struct TLook
    {
        const char *Name;
        std::function<bool()> Run; // whether it did what it is for
    };
    const std::vector<TLook> looks = {
        {"select one", [=] {
             w->RootGroup()->SelOneItem(Com("B"));
             return w->RootGroup()->GetSelOneItem() == Com("B");
         }},
        {"select all", [=] {
             SelAll(w->RootGroup());
             return w->RootGroup()->SelItems().size() > 1;
         }},
        {"zoom", [=] {
             w->SetScaleValue(2);
             // Kept before ZoomNone, which puts the scale back to 1 for the looks that follow.
             const bool zoomed = w->ScaleValue() == 2;
             w->ZoomNone();
             return zoomed && w->ScaleValue() == 1;
         }},
        {"scroll", [=] {
             w->SetScaleValue(2);
             w->SetPosValue(QPointF(100, 80));
             const bool scrolled = w->PosValue() == QPointF(100, 80);
             w->ZoomNone();
             return scrolled;
         }},
        {"copy", [=] {
             Select({QStringLiteral("B")});
             return w->CopyComToClipboard();
         }},
        {"enter and leave a group", [=] {
             auto *g = qobject_cast<TZorvGroup *>(Com("G"));
             w->EditGroup(g, true);
             // Noted before the group is left again, so that the look can check both directions
             // and the next one starts in the root group.
             const bool entered = w->ActiveGroup() == g;
             w->EndEditGroup(g, true);
             return entered && w->ActiveGroup() == w->RootGroup();
         }},
        {"enter and leave a master instance", [=] {
             auto *m = qobject_cast<TZorvGroup *>(Com("M"));
             w->EditGroup(m, true);
             const bool entered = w->ActiveGroup() == m;
             w->EndEditGroup(m, true);
             return entered && w->ActiveGroup() == w->RootGroup();
         }},
        {"show an arrow's handles", [=] {
             Select({QStringLiteral("Arrow")});
             return w->ShowArrowCurveAdjuster();
         }},
        {"preview", [=] {
             // The preview window shows the page in a worker of its own.
             if (!w->SavePageComsData(false))
                 return false;
             // Reads the page from the document, not from the other worker, which is why that one
             // is saved first. It is local, so it is gone before the page is compared.
             TZorvPageWorker preview(Doc->ProjectParam().Params);
             preview.resize(1000, 800);
             preview.SetDocument(Doc.get());
             preview.SetIsPreview(true);
             preview.LoadPageInPreviewState(Page, nullptr, 0, false, false);
             return preview.GetIsPreview() && preview.RootGroup()->ItemCount() == w->RootGroup()->ItemCount();
         }},
    };
    for (const TLook &l : looks) {
        SCOPED_TRACE(l.Name);
        // Selection, zoom or an open handle left over from an earlier look does no harm, because
        // none of them is part of the state.
        const TState before = State();
        EXPECT_TRUE(l.Run());
        ExpectUnchanged(before);
    }
}

/** A link handle dropped on a page of the tree, or let go to take the link away, on a locked page. */
TEST_F(LockedPageTest, ALinkDragLeavesALockedPagesLinksAsTheyWere)
{
    BuildPage();
    ASSERT_FALSE(HasFatalFailure());
    TZorvPage *target = Doc->AddPage(Doc->MainModule(), QStringLiteral("Target"));
    QWidget form;
    form.resize(1000, 800);
    // The worker belongs to the fixture's unique_ptr, but while it is a child of the form the
    // form's destructor would delete it as well. This object is declared after the form, so it is
    // destroyed first and takes the worker out, also when an assertion ends the test early.
    struct TDetach
    {
        TZorvPageWorker *Worker;
        ~TDetach() { Worker->setParent(nullptr); }
    } detach{Worker.get()};
    Worker->setParent(&form);
    form.show();
    // Also a child of the form, but declared after it, so the unique_ptr deletes it first and it
    // removes itself from its parent.
    auto manager = std::make_unique<TZorvLinkDragManager>(&form);
    ConnectLinkDragManager(*manager, *Worker);
    Select({QStringLiteral("A")});
    ASSERT_FALSE(LinkBarList(*Worker).Bars().isEmpty());
    // Plays one whole drag: it takes the handle of the selected button's first link and hands over
    // the result. A page ID sets the link's target; an empty one takes the link away.
    auto drop = [&](const QString &ATargetID, const QString &ATitle) {
        // A right press takes the handle without starting the line on the screen.
        manager->DoDragButtonMouseDown(LinkBarList(*Worker).Bars().first()->DragBtn(), mbRight, TShiftState(),
                                       QPointF(6, 6));
        manager->UpdateComLink(ATargetID, ATitle);
    };

    Lock(TLockWay::Message);
    TState before = State();
    drop(target->ID(), QStringLiteral("Target"));
    ExpectUnchanged(before);

    Unlock();
    drop(target->ID(), QStringLiteral("Target"));
    // BuildPage left one undone step. The new link takes its place, so count and position meet
    // again and nothing is left to redo.
    EXPECT_EQ(Steps(), Position()) << "the link is one new step";
    EXPECT_EQ(Com("A")->Links().Items(0)->TargetPageID(), target->ID());

    Lock(TLockWay::Message);
    // Taken again because the link now has a target; the state from before the drop would no
    // longer match.
    before = State();
    drop(QString(), QString());
    ExpectUnchanged(before);
    EXPECT_EQ(Com("A")->Links().Items(0)->TargetPageID(), target->ID()) << "the link stays";
}

/** The screen-rotate button of a phone page, on a locked page and once the lock is given back. */
TEST_F(LockedPageTest, APhonePageTurnsOnlyOnceTheLockIsGivenBack)
{
    // The platform and page size are set in the project, from which the new worker is made, and in
    // the page's own document, which already exists.
    Doc->ProjectParam().Params.ZorvPlatform = MtMobile;
    Doc->ProjectParam().Params.FDefaultPageSize = QSize(375, 667);
    Page->PageDocument()->SetZorvPlatform(MtMobile);
    Page->PageDocument()->SetDefaultPageSize(QSize(375, 667));
    // Takes the place of the fixture's worker, which is destroyed here. Dispatcher still belongs
    // to the old scene, so this test does not use it.
    Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
    Worker->resize(900, 900);
    Worker->SetDocument(Doc.get());
    LoadWith(QString());
    int told = 0;
    Worker->OnOrientationChanged = [&](TZorvPageWorker *, TZorvScreenOrientation) { ++told; };
    // The portrait size, read before the lock; the refused turn must leave it exactly as it is.
    const QSizeF size = Worker->GetContentSize();
    Lock(TLockWay::Message);
    Worker->RotateButtonClick();
    EXPECT_EQ(Page->PageDocument()->ScreenOrientation(), MoPortrait);
    EXPECT_EQ(Worker->GetContentSize(), size);
    // The callback must stay silent as well, or a listener would switch its display for a page
    // that never turned.
    EXPECT_EQ(told, 0);
    Unlock();
    Worker->RotateButtonClick();
    EXPECT_EQ(Page->PageDocument()->ScreenOrientation(), MoLandscape);
    // Counts both clicks: the refused one told nobody, and the allowed one told its listener
    // exactly once.
    EXPECT_EQ(told, 1);
}

} // namespace
