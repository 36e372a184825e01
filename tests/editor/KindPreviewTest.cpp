// Every kind in preview: a page holding the component is saved, run in
// preview, clicked in its middle (twice, the second click a double click) and
// about, and left again. Running a page is looking at it: the stored page
// stays byte for byte as it was, the history gains no step and loses none,
// the components read back as before, and nothing the preview opened is left
// behind on the canvas.

#include <components/UZorvPagePlacement.h>
#include "KindSweepSupport.h"
#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"
#include "KindDefaultTexts.h"
#include "ScopedMessageTexts.h"
#include "ScriptedAlerts.h"

#include <components/UZorvComInput.h>
#include <components/UZorvComTree.h>
#include <components/UZorvGroup.h>
#include <components/UZorvPopupHookHost.h>
#include <components/UZorvPopupPanel.h>
#include <document/UZorvComModels.h>
#include <editor/UPreviewStop.h>
#include <document/UZorvInteractiveData.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UZorvServices.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsSceneMouseEvent>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using pagexml::Difference;
using pagexml::NodeXml;

/** The interaction run time as the preview sees it: records what a click starts. */
class TRecordingRunTime : public IInteractiveManager
{
public:
    TRecordingRunTime() { TZorvServices::RegisterService(this, 0); }
    ~TRecordingRunTime() override { TZorvServices::UnRegisterService(this); }
    TRecordingRunTime(const TRecordingRunTime &) = delete;
    TRecordingRunTime &operator=(const TRecordingRunTime &) = delete;

    bool IsRunning() const override { return false; }
    void Start(TZorvComponent *ASourceCom, TInteractiveBehaviour *, TZorvComponent *) override
    {
        Started << ASourceCom->ID();
        // A popup's show or hide script, run to its end as soon as events run (the press that
        // started it goes on first): its parts shown or hidden, then finished.
        if (auto *popup = qobject_cast<TZorvPopupPanelBase *>(ASourceCom); popup && popup->HasPopupParts()) {
            QMetaObject::invokeMethod(
                popup,
                [popup] {
                    const bool show = popup->IsPopupShowing();
                    popup->Background()->setVisible(show && popup->IsShowBackground());
                    popup->Content()->setVisible(show);
                    popup->doAfterInteractionFinish(false);
                },
                Qt::QueuedConnection);
        }
    }
    void TerminateAll() override {}
    void SetTerminateFinishProc(std::function<void()>) override {}

    QStringList Started;
};

/** The main form's side of a showing popup: keeps the popups' mouse-down hooks and hands them every press. */
class TRecordingPopupHost : public IPopupHookHost
{
public:
    TRecordingPopupHost(TZorvPageWorker *AWorker) : FWorker(AWorker) { TZorvServices::RegisterService(this, 0); }
    ~TRecordingPopupHost() override { TZorvServices::UnRegisterService(this); }
    TRecordingPopupHost(const TRecordingPopupHost &) = delete;
    TRecordingPopupHost &operator=(const TRecordingPopupHost &) = delete;

    void HookMouseDown(const void *AKey, THandler AHandler) override { Hooks.insert(AKey, std::move(AHandler)); }
    void UnHookMouseDown(const void *AKey) override { Hooks.remove(AKey); }
    /** Form points are scene points here. */
    QPointF FormToPage(const QPointF &AFormPoint) const override
    {
        return FWorker->RootGroup()->mapFromScene(AFormPoint);
    }
    QString CurrentPageID() const override { return FWorker->CurrentPage() ? FWorker->CurrentPage()->ID() : QString(); }

    /** A press in the form, before the canvas sees it. */
    void Press(const QPointF &AScenePos)
    {
        const QList<THandler> hooks = Hooks.values();
        for (const THandler &h : hooks)
            h(mbLeft, ssLeft, float(AScenePos.x()), float(AScenePos.y()));
    }

    QHash<const void *, THandler> Hooks;

private:
    TZorvPageWorker *FWorker;
};

/** A kind whose component a click in preview does not reach, and why. */
struct TNoClickKind
{
    const char *TypeID;
    const char *Reason;
};

const char *const kPopupContainer = "a popup container: in preview its placeholder takes no mouse, and its popup "
                                    "opens only from an interaction, which the interaction run time runs";

const TNoClickKind kNoClickKinds[] = {
    {"AlertWindow", kPopupContainer}, {"HoverPanel", kPopupContainer},    {"PopupMenu", kPopupContainer},
    {"PopupPanel", kPopupContainer},  {"SlidingDrawer", kPopupContainer},
    {"Border", "an inert frame: the pointer goes through it, and it is neither interaction source nor target"},
    {"StackPanel", "never an interaction source: a click lands on its current panel, a scroll view of its own"},
    {"ScrollArea", "a click lands on its viewport, which holds the included page and takes hits in preview"},
    {"ContentPanel", "a click lands on its shown area's viewport, which takes hits in preview"},
    {"ImageSlider", "never an interaction source: its indicator takes the clicks in preview and hands them to the slide"},
    {"ImageCarousel", "a new one holds no picture and is no interaction source (the pointer goes through it); with "
                      "pictures its indicator layer takes the clicks in preview and hands them to the shown picture"},
}; // opened as their show script does, they are swept by PopupInPreview

QString NoClickReason(const QString &AType)
{
    for (const TNoClickKind &k : kNoClickKinds)
        if (AType == QLatin1String(k.TypeID))
            return QString::fromLatin1(k.Reason);
    return QString();
}

/** Properties the edited start leaves as made: they hide the component in preview, where nothing clicks it. */
const char *const kShownProps[] = {"Visible", "IsShow", "IsCommentCom"};

bool IsShownProp(const QString &AName)
{
    for (const char *p : kShownProps)
        if (AName == QLatin1String(p))
            return true;
    return false;
}

/**
 * The built-in component catalogue loaded, as the program has it, while it
 * lives (kinds take their sizes, texts and parsed items from it), with a new
 * tree's rows as the English language table has them; a catalogue that was
 * not loaded is emptied again.
 */
class TScopedComponentCatalogue
{
public:
    TScopedComponentCatalogue()
        : FSkin(ComModelManager().ComponentSkinType()), FWasLoaded(ComModelManager().GetModel("Button") != nullptr),
          FTexts({{msgComDefaultTextTree, QStringLiteral("[-]Unfold folder1\r\n.[-]Folder1\r\n..File1\r\n..File2\r\n"
                                                         ".File1\r\n.File2\r\n.[+]Folded folder2\r\n..File1")}})
    {
        if (FWasLoaded)
            return;
        ComModelManager().Init(McSketch);
        FLoaded = ComModelManager().Load();
    }
    ~TScopedComponentCatalogue()
    {
        if (FWasLoaded)
            return;
        ComModelManager().Init(FSkin);
        ComModelManager().Clear();
    }
    TScopedComponentCatalogue(const TScopedComponentCatalogue &) = delete;
    TScopedComponentCatalogue &operator=(const TScopedComponentCatalogue &) = delete;

    bool Loaded() const { return FWasLoaded || FLoaded; }

private:
    TZorvComponentSkinType FSkin;
    bool FWasLoaded;
    bool FLoaded = false;
    TScopedMessageTexts FTexts;
};

/** How the component stands before the preview. */
enum TStart {
    sNew,       // as made
    sEdited,    // every property the inspector writes given another value
    sCatalogue, // as made with the component catalogue loaded, as in the program
};
const char *const kStartNames[] = {"New", "Edited", "Catalogue"};

using TKindCase = std::tuple<std::string, TStart>;

/** The kinds that stand alone on a web page, then those that stand alone on a phone's page only. */
std::vector<std::string> KindIDs()
{
    const QStringList web = kindsweep::PageKinds();
    std::vector<std::string> ids;
    for (const QString &id : web)
        ids.push_back(id.toStdString());
    for (const QString &id : kindsweep::PageKinds(MtMobile))
        if (!web.contains(id))
            ids.push_back(id.toStdString());
    return ids;
}

/** A click anywhere on ACom (on each of its items' entries) starts an interaction aimed at ATarget. */
void AimClicksAt(TZorvComponent *ACom, TZorvComponent *ATarget)
{
    for (int i = 0; i < ACom->InteractiveEntries().Count(); ++i)
        ACom->InteractiveEntries().Items(i)->CreateNewTarget(QStringLiteral("atClick"), ATarget->ID(), true);
}

/** Every component of the tree below AGroup, a group before its children. */
void CollectDeep(TZorvGroup *AGroup, QList<TZorvComponent *> &AOut)
{
    for (TZorvComponent *c : AGroup->Items()) {
        AOut << c;
        if (auto *g = qobject_cast<TZorvGroup *>(c))
            CollectDeep(g, AOut);
    }
}

/** A page worker whose page is run in preview and clicked through the canvas, as the user does. */
class PreviewRun : public PageWorkerFixture
{
protected:
    TScopedMessageTexts KindTexts = zvtest::ChoiceListKindTexts();
    PreviewRun() : PageWorkerFixture(QSize(1000, 800)) {}

    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        // An external address followed in preview opens nothing from a test run.
        FOldShellOpen = SetShellOpenHandler([](const QUrl &) { return true; });
    }
    void TearDown() override
    {
        PageWorkerFixture::TearDown();
        SetShellOpenHandler(FOldShellOpen);
    }

    /** The project and its worker become the platform's. */
    void UsePlatform(TZorvPlatform APlatform)
    {
        Worker.reset();
        Doc->ProjectParam().Params.ZorvPlatform = APlatform;
        Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
        Worker->resize(1000, 800);
        Worker->SetDocument(Doc.get());
    }

    /** The scene drawn as the canvas draws it (link and entry areas take the size they are painted at). */
    QImage Paint()
    {
        QImage image(Worker->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        const QRectF shown = Worker->mapToScene(Worker->viewport()->rect()).boundingRect();
        Worker->scene()->render(&painter, QRectF(image.rect()), shown);
        return image;
    }

    /** The stored page as bytes, after the worker wrote the canvas into it. */
    QByteArray Saved()
    {
        EXPECT_TRUE(Worker->SavePageComsData(false));
        return Page->PageDocument()->WriteToBytes();
    }

    /** Every writable property of every component on the page, as text. */
    QStringList Values()
    {
        QList<TZorvComponent *> all;
        CollectDeep(Worker->RootGroup(), all);
        QStringList out;
        for (TZorvComponent *c : all)
            for (const QString &name : kindsweep::WritableProps(c))
                out << QStringLiteral("%1.%2=%3").arg(c->ID(), name, VarToStrInv(c->GetComponentPropValue(name)));
        return out;
    }

    /** The history of the page: its steps (the same objects), where it stands, and its save point. */
    QString History() const
    {
        const TUndoPage *page = Worker->UndoManager()->CurrentPage();
        if (!page)
            return QStringLiteral("none");
        QString out =
            QStringLiteral("%1/%2 save %3:").arg(page->Header()).arg(page->Count()).arg(page->IsAtSavePoint());
        for (int i = 0; i < page->Count(); ++i)
            out += QStringLiteral(" %1").arg(quintptr(page->Command(i)), 0, 16);
        return out;
    }

    /** What the canvas shows besides the page's components: the scene's items and the open windows. */
    QString Leftovers() const
    {
        QStringList windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                windows << QString::fromLatin1(w->metaObject()->className());
        windows.sort();
        return QStringLiteral("%1 items, windows: %2").arg(Worker->scene()->items().size()).arg(windows.join(u','));
    }

    /** What a preview must leave as it was: the stored page, its values, the history, the canvas. */
    struct TPageState
    {
        QByteArray Saved;
        QStringList Values;
        QString History, Leftovers;
    };
    TPageState State() { return {Saved(), Values(), History(), Leftovers()}; }

    /** The page as ABefore once preview has stopped: as stored, then as the editor writes it again. */
    void ExpectAsBefore(const TPageState &ABefore)
    {
        EXPECT_EQ(Difference(QString::fromUtf8(Page->PageDocument()->WriteToBytes()), QString::fromUtf8(ABefore.Saved)),
                  std::string())
            << "the stored page, before the editor writes it again";
        EXPECT_EQ(History(), ABefore.History) << "no step added, none lost";
        EXPECT_EQ(Values(), ABefore.Values);
        EXPECT_EQ(Difference(QString::fromUtf8(Saved()), QString::fromUtf8(ABefore.Saved)), std::string())
            << "the page as the editor writes it again";
        EXPECT_EQ(Leftovers(), ABefore.Leftovers) << "nothing the preview opened stays on the canvas";
    }

    void SendMouse(QEvent::Type AType, const QPointF &AScenePos, Qt::MouseButton AButton)
    {
        QGraphicsSceneMouseEvent e(AType);
        e.setScenePos(AScenePos);
        e.setButton(AType == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : AButton);
        e.setButtons(AType == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(AButton));
        QCoreApplication::sendEvent(Worker->scene(), &e);
    }

    /**
     * A click at the scene point as the mouse makes it: moved there, pressed,
     * released. The second press of a double click reaches the scene as a
     * double click.
     */
    void Click(const QPointF &AScenePos, Qt::MouseButton AButton = Qt::LeftButton, bool ADouble = false)
    {
        Ticks += 250; // within a double click's time of the click before
        SendMouse(QEvent::GraphicsSceneMouseMove, AScenePos, AButton);
        if (PopupHost && AButton == Qt::LeftButton)
            PopupHost->Press(AScenePos);
        const QEvent::Type press = ADouble ? QEvent::GraphicsSceneMouseDoubleClick : QEvent::GraphicsSceneMousePress;
        SendMouse(press, AScenePos, AButton);
        Ticks += 60;
        SendMouse(QEvent::GraphicsSceneMouseRelease, AScenePos, AButton);
        // What a click starts a moment later (page links, popups) runs before the next one.
        QElapsedTimer t;
        t.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (t.elapsed() < ClickPause);
        // Once more after the pause: a timer due within it fires even when the machine
        // took the whole pause elsewhere.
        QCoreApplication::processEvents();
    }

    /** The stored page run in preview (built from a copy of it). */
    void EnterPreview()
    {
        Worker->SetIsPreview(true);
        Worker->LoadPageInPreviewState(Page, nullptr, 0, false, false);
        TZorvInputDispatcher *dispatcher = TZorvInputDispatcher::Find(Worker->scene());
        ASSERT_NE(dispatcher, nullptr);
        dispatcher->TickCount = [this] { return Ticks; };
        Paint();
    }

    /** Each component clicked in its middle, then double-clicked there, then about it, then with the right button. */
    void ClickEveryComponent()
    {
        QList<TZorvComponent *> all;
        CollectDeep(Worker->RootGroup(), all);
        QList<QPointer<TZorvComponent>> coms;
        for (TZorvComponent *c : all)
            coms << c;
        for (const QPointer<TZorvComponent> &c : std::as_const(coms)) {
            if (!c || !c->isVisible())
                continue;
            const QRectF r = c->sceneBoundingRect();
            Click(r.center());
            Click(r.center(), Qt::LeftButton, true);
            // Where its items and parts lie.
            for (const QPointF &f :
                 {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
                if (!c)
                    break;
                const QRectF now = c->sceneBoundingRect();
                Click(QPointF(now.left() + now.width() * f.x(), now.top() + now.height() * f.y()));
            }
            // Where its interaction entries take clicks (parts that carry their own, like icons on a bar).
            for (int e = 0; c && e < c->InteractiveEntries().Count(); ++e) {
                const QRectF area = c->InteractiveEntries().Items(e)->Area().Coords;
                if (!area.isEmpty())
                    Click(c->mapToScene(area.center()));
            }
            if (c)
                Click(c->sceneBoundingRect().center(), Qt::RightButton);
        }
        Paint();
    }

    /** Leaving preview: the preview stops, the run page goes, the editor loads the stored page again. */
    void LeavePreview()
    {
        // The stop waits until every component finished its preview action.
        bool ready = false;
        BeforeStopPreviewAction(*Worker, [&] { ready = true; });
        ASSERT_TRUE(ready) << "every component lets the preview stop";
        Worker->Clear(false, true);
        Worker->SetIsPreview(false);
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        Paint();
    }

    quint32 Ticks = 100000;
    int ClickPause = 12; // milliseconds of events run after each click
    TRecordingPopupHost *PopupHost = nullptr; // the form's popup hooks, when a test keeps them

private:
    TShellOpenHandler FOldShellOpen;
};

class KindPreview : public PreviewRun, public ::testing::WithParamInterface<TKindCase>
{
protected:
    void SetUp() override
    {
        PreviewRun::SetUp();
        Type = QString::fromStdString(std::get<0>(GetParam()));
        if (!kindsweep::PageKinds().contains(Type))
            UsePlatform(MtMobile); // a kind of phone projects only
    }

    /** The page holds the component of the kind (as the start says) and a shape its click aims at. */
    void Prepare()
    {
        LoadWith(QString());
        NewValues = NewKindValues();
        TZorvRootGroup *root = Worker->RootGroup();
        TZorvComponent *partner = root->CreateNewCom(QStringLiteral("Shape"), QPointF(700, 500), false, QString());
        ASSERT_NE(partner, nullptr);
        TZorvComponent *subject = nullptr;
        try {
            subject = root->CreateNewCom(Type, QPointF(123, 87), false, QString());
        } catch (const std::exception &e) {
            FAIL() << "a new " << Type.toStdString() << " cannot be made on the page: " << e.what();
        }
        ASSERT_NE(subject, nullptr);
        SubjectID = subject->ID();
        if (std::get<1>(GetParam()) == sEdited) {
            for (const QString &name : kindsweep::WritableProps(subject)) {
                if (IsShownProp(name))
                    continue;
                const QVariant value = kindsweep::OtherValue(subject, name);
                if (value.isValid())
                    kindsweep::AssignAsInspector(Worker.get(), subject, name, value);
            }
        }
        AimClicksAt(subject, partner);
        // A step undone: a preview that added a step would also drop this redo.
        Worker->AssignComPropValue({partner}, QStringLiteral("X"), 710.0);
        Worker->UndoManager()->Undo();
        // Written once and read back, painted, as the user meets it on opening the page.
        ASSERT_TRUE(Worker->SavePageComsData(true));
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        ASSERT_NE(Com(SubjectID), nullptr) << "read back";
        Paint();
    }

    /**
     * What a new component of the kind reads (its IDs aside), made and removed
     * again: the defaults a kind shares between its components stay as they were.
     */
    QStringList NewKindValues()
    {
        TZorvComponent *c = Worker->RootGroup()->CreateNewCom(Type, QPointF(400, 300), false, QString());
        if (!c)
            return {QStringLiteral("none")};
        static const QRegularExpression guid(QStringLiteral("\\{[0-9A-Fa-f-]{36}\\}"));
        QStringList out;
        for (const QString &name : kindsweep::WritableProps(c))
            if (!name.endsWith(QLatin1String("ID")))
                out << QStringLiteral("%1=%2").arg(
                    name, VarToStrInv(c->GetComponentPropValue(name)).replace(guid, QStringLiteral("{id}")));
        Worker->RootGroup()->DeleteCom2(c, false, false, false);
        return out;
    }

    QString Type;
    QString SubjectID;
    QStringList NewValues;
};

TEST_P(KindPreview, RunningThePageLeavesItAsItWas)
{
    kindsweep::TScopedFontCatalogue fonts;
    std::optional<TScopedComponentCatalogue> catalogue;
    if (std::get<1>(GetParam()) == sCatalogue) {
        catalogue.emplace();
        ASSERT_TRUE(catalogue->Loaded());
    }
    // The page's components point at the catalogue's records: they go before the catalogue does,
    // or a paint still queued when the fixture clears the page draws through freed records.
    const auto dropPage = qScopeGuard([&] {
        if (Worker)
            Worker->Clear(false, false);
    });
    zvtest::TScriptedAlerts alerts;
    TRecordingRunTime runTime;
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const TPageState before = State();
    // A kind whose parts that take clicks are all hidden (an action bar without its icons) takes none.
    bool clickable = false;
    for (int e = 0; e < Com(SubjectID)->InteractiveEntries().Count(); ++e)
        clickable = clickable || !Com(SubjectID)->InteractiveEntries().Items(e)->Area().Coords.isEmpty();

    ASSERT_NO_FATAL_FAILURE(EnterPreview());
    ClickEveryComponent();
    ASSERT_NO_FATAL_FAILURE(LeavePreview());

    ExpectAsBefore(before);
    EXPECT_TRUE(Worker->RootGroup()->SelItems().isEmpty());
    EXPECT_EQ(runTime.Started.count(SubjectID) > 0, NoClickReason(Type).isEmpty() && clickable)
        << "the clicks reached it: " << runTime.Started.join(u' ').toStdString();
    EXPECT_EQ(Difference(NewKindValues().join(u'\n'), NewValues.join(u'\n')), std::string())
        << "a new component of the kind reads as before";
}

// A tree's folders open and close and its check boxes tick on clicks through
// the canvas in preview; the stored tree stays as it was.
TEST_F(PreviewRun, TreeAnswersCanvasClicksInPreviewAndTheStoredTreeStaysAsItWas)
{
    TRecordingRunTime runTime;
    LoadWith(QString());
    auto *made = qobject_cast<TZorvTreeEx *>(
        Worker->RootGroup()->CreateNewCom(QStringLiteral("Tree"), QPointF(40, 30), false, QString()));
    ASSERT_NE(made, nullptr);
    const QString id = made->ID();
    made->SetText(QStringLiteral("[+]Folder\r\n.Child\r\n[-]Open\r\n.Inner"));
    made->SetCheckBoxVisible(true);
    ASSERT_TRUE(Worker->SavePageComsData(true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    Paint();
    const QByteArray before = Saved();

    ASSERT_NO_FATAL_FAILURE(EnterPreview());
    auto *tree = qobject_cast<TZorvTreeEx *>(Com(id));
    ASSERT_NE(tree, nullptr);
    const auto node = [&](int i) { return tree->Nodes()[i]; };
    ASSERT_EQ(tree->Nodes().size(), 4);
    EXPECT_FALSE(node(1)->NodeVisiblestate) << "a closed folder hides its child in preview";
    const auto at = [&](const QRectF &ALocal) { return tree->mapToScene(ALocal.center()); };

    Click(at(node(0)->NodeArea));
    EXPECT_EQ(node(0)->NodeType, TZorvTreeEx::NtClose) << "a click on its glyph opens the folder";
    EXPECT_TRUE(node(1)->NodeVisiblestate);
    Paint();
    Click(at(node(1)->CheckBoxArea));
    EXPECT_EQ(node(1)->CheckBoxCheckeState, TZorvTreeEx::Checked);
    EXPECT_EQ(node(0)->CheckBoxCheckeState, TZorvTreeEx::Checked) << "its only child ticked ticks the folder";
    // A double click on a folder's row (off glyph and box) toggles it once.
    QRectF row = node(2)->ItemArea;
    row.setLeft(node(2)->IconArea.right() + 1);
    Click(tree->mapToScene(row.center()));
    EXPECT_EQ(node(2)->NodeType, TZorvTreeEx::NtClose) << "a single click on the row is no toggle";
    Click(tree->mapToScene(row.center()), Qt::LeftButton, true);
    EXPECT_EQ(node(2)->NodeType, TZorvTreeEx::NtExpansion);
    EXPECT_FALSE(node(3)->NodeVisiblestate);
    EXPECT_EQ(runTime.Started.size(), 0) << "no interaction was set";

    ASSERT_NO_FATAL_FAILURE(LeavePreview());
    EXPECT_EQ(Saved(), before);
    auto *back = qobject_cast<TZorvTreeEx *>(Com(id));
    ASSERT_NE(back, nullptr);
    for (const TZorvTreeEx::TNodeData *n : back->Nodes()) {
        EXPECT_TRUE(n->NodeVisiblestate) << "the editor shows every row";
        EXPECT_EQ(n->CheckBoxCheckeState, TZorvTreeEx::NoChecked);
    }
}

// Every kind side by side on one page, as a user's page holds many: run,
// clicked through, and left together, the page stays as it was; on a web
// page and on a phone's (where a click is a short press and the slide-in
// drawer stands as well).
class EveryKindOnOnePage : public PreviewRun, public ::testing::WithParamInterface<TZorvPlatform>
{
};

TEST_P(EveryKindOnOnePage, RunsAndStaysAsItWas)
{
    UsePlatform(GetParam());
    kindsweep::TScopedFontCatalogue fonts;
    TScopedComponentCatalogue catalogue; // sizes, texts and items as in the program
    ASSERT_TRUE(catalogue.Loaded());
    const auto dropPage = qScopeGuard([&] {
        if (Worker)
            Worker->Clear(false, false);
    });
    zvtest::TScriptedAlerts alerts;
    TRecordingRunTime runTime;
    Page->PageDocument()->SetPageSize(QSize(2400, 9000));
    LoadWith(QString());
    TZorvRootGroup *root = Worker->RootGroup();
    TZorvComponent *partner = root->CreateNewCom(QStringLiteral("Shape"), QPointF(0, 0), false, QString());
    ASSERT_NE(partner, nullptr);
    partner->SetPoisition(10, 10);
    QHash<QString, QString> kinds; // ID -> kind
    float x = 10, y = 200, rowHeight = 0;
    for (const QString &type : kindsweep::PageKinds(GetParam())) {
        TZorvComponent *c = root->CreateNewCom(type, QPointF(0, 0), false, QString());
        ASSERT_NE(c, nullptr) << type.toStdString();
        // A kind that covers or runs along a phone page's root (modal screen, letter index) takes the
        // page's size there; in this grid it gets a cell's size like the others.
        if (dynamic_cast<IPlacedOnMobilePage *>(c))
            c->SetSize(QSizeF(120, 120));
        if (x > 10 && x + c->Width() > 2380) {
            x = 10;
            y += rowHeight + 30;
            rowHeight = 0;
        }
        c->SetPoisition(x, y);
        x += float(c->Width()) + 30;
        rowHeight = std::max(rowHeight, float(c->Height()));
        kinds.insert(c->ID(), type);
        AimClicksAt(c, partner);
    }
    ASSERT_LT(y + rowHeight, 9000.0f) << "every kind on the page";
    Worker->AssignComPropValue({partner}, QStringLiteral("X"), 20.0);
    Worker->UndoManager()->Undo();
    ASSERT_TRUE(Worker->SavePageComsData(true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    Paint();
    const TPageState before = State();

    ClickPause = 0;
    ASSERT_NO_FATAL_FAILURE(EnterPreview());
    ClickEveryComponent();
    ASSERT_NO_FATAL_FAILURE(LeavePreview());

    ExpectAsBefore(before);
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        EXPECT_EQ(runTime.Started.contains(it.key()), NoClickReason(it.value()).isEmpty())
            << it.value().toStdString() << ": the clicks reached it among the others";
}

INSTANTIATE_TEST_SUITE_P(Platforms, EveryKindOnOnePage, ::testing::Values(MtWeb, MtMobile),
                         [](const ::testing::TestParamInfo<TZorvPlatform> &AInfo) {
                             return std::string(AInfo.param == MtWeb ? "Web" : "Phone");
                         });

// A popup container opened in preview (as its show script does), clicked in
// and around, closed by a click outside and opened again, then left open
// when the preview stops: the stored page stays as it was and no popup keeps
// a hook on the form.
class PopupInPreview : public PreviewRun, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(PopupInPreview, LeftOpenItLeavesThePageAsItWas)
{
    const QString type = QString::fromStdString(GetParam());
    if (!kindsweep::PageKinds().contains(type))
        UsePlatform(MtMobile);
    TRecordingRunTime runTime;
    TRecordingPopupHost host(Worker.get());
    PopupHost = &host;
    LoadWith(QString());
    TZorvRootGroup *root = Worker->RootGroup();
    TZorvComponent *partner = root->CreateNewCom(QStringLiteral("Shape"), QPointF(0, 0), false, QString());
    ASSERT_NE(partner, nullptr);
    partner->SetPoisition(20, 20);
    auto *popup = qobject_cast<TZorvPopupPanelBase *>(root->CreateNewCom(type, QPointF(0, 0), false, QString()));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->HasPopupParts());
    const QString popupID = popup->ID();
    QString insideID;
    if (auto *content = qobject_cast<TZorvGroup *>(popup->Content())) {
        // Something inside to click, aiming at the shape.
        content->SetIsForceCreateChild(true);
        TZorvComponent *inside = content->CreateNewCom(QStringLiteral("Button"), QPointF(0, 0), false, QString());
        content->SetIsForceCreateChild(false);
        ASSERT_NE(inside, nullptr);
        inside->SetPoisition(5, 5);
        inside->InteractiveEntries().Items(0)->CreateNewTarget(QStringLiteral("atClick"), partner->ID(), true);
        insideID = inside->ID();
    }
    ASSERT_TRUE(Worker->SavePageComsData(true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    Paint();
    const TPageState before = State();

    ASSERT_NO_FATAL_FAILURE(EnterPreview());
    const auto running = [&] { return qobject_cast<TZorvPopupPanelBase *>(Com(popupID)); };
    ASSERT_NE(running(), nullptr);
    running()->RequestVisibility(vbShow, nullptr);
    QCoreApplication::processEvents();
    ASSERT_TRUE(running()->IsOpened());
    EXPECT_EQ(host.Hooks.size(), 1) << "the open popup watches the form's presses";
    Paint();
    if (!insideID.isEmpty()) {
        TZorvComponent *inside = Com(insideID);
        ASSERT_NE(inside, nullptr);
        Click(inside->sceneBoundingRect().center());
        EXPECT_TRUE(runTime.Started.contains(insideID)) << "a click inside the open popup reaches its content";
    }
    ClickEveryComponent(); // the page about it too: a click outside may close it
    if (running() && !running()->IsOpened()) {
        running()->RequestVisibility(vbShow, nullptr);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(running() && running()->IsOpened()) << "open when the preview stops";
    ASSERT_NO_FATAL_FAILURE(LeavePreview());
    PopupHost = nullptr;

    ExpectAsBefore(before);
    EXPECT_TRUE(host.Hooks.isEmpty()) << "no popup of the stopped preview watches the form";
    auto *back = qobject_cast<TZorvPopupPanelBase *>(Com(popupID));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->IsOpened()) << "the editor shows the placeholder closed";
}

INSTANTIATE_TEST_SUITE_P(PopupKinds, PopupInPreview,
                         ::testing::Values("AlertWindow", "HoverPanel", "PopupMenu", "PopupPanel", "SlidingDrawer"),
                         [](const ::testing::TestParamInfo<std::string> &AInfo) { return AInfo.param; });

// On a phone a press held 800 ms is a long press, not a click; a press still
// held when the preview stops leaves nothing running behind it.
TEST_F(PreviewRun, APhonesLongPressAndAPressHeldThroughTheStopLeaveThePageAsItWas)
{
    UsePlatform(MtMobile);
    TRecordingRunTime runTime;
    LoadWith(QString());
    TZorvRootGroup *root = Worker->RootGroup();
    TZorvComponent *partner = root->CreateNewCom(QStringLiteral("Shape"), QPointF(0, 0), false, QString());
    TZorvComponent *button = root->CreateNewCom(QStringLiteral("Button"), QPointF(0, 0), false, QString());
    ASSERT_TRUE(partner && button);
    partner->SetPoisition(300, 300);
    button->SetPoisition(40, 40);
    const QString id = button->ID();
    button->InteractiveEntries().Items(0)->CreateNewTarget(QStringLiteral("atLongPress"), partner->ID(), true);
    ASSERT_TRUE(Worker->SavePageComsData(true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    Paint();
    const QByteArray before = Saved();
    const QString history = History();
    const QString leftovers = Leftovers();
    const auto wait = [](int AMs) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < AMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    };

    ASSERT_NO_FATAL_FAILURE(EnterPreview());
    const QPointF middle = Com(id)->sceneBoundingRect().center();
    SendMouse(QEvent::GraphicsSceneMouseMove, middle, Qt::LeftButton);
    SendMouse(QEvent::GraphicsSceneMousePress, middle, Qt::LeftButton);
    // Held until the long press has run, however late the machine delivers its 800 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runTime.Started.isEmpty(); }, 10000)) << "the held press never ran";
    Ticks += 850;
    SendMouse(QEvent::GraphicsSceneMouseRelease, middle, Qt::LeftButton);
    EXPECT_EQ(runTime.Started, QStringList({id})) << "the long press ran once, the release no click";

    runTime.Started.clear();
    SendMouse(QEvent::GraphicsSceneMousePress, middle, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(LeavePreview()); // the press still held
    wait(850);
    SendMouse(QEvent::GraphicsSceneMouseRelease, middle, Qt::LeftButton);
    EXPECT_TRUE(runTime.Started.isEmpty()) << "nothing of the stopped preview runs";
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(History(), history);
    EXPECT_EQ(Leftovers(), leftovers);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, KindPreview,
                         ::testing::Combine(::testing::ValuesIn(KindIDs()),
                                            ::testing::Values(sNew, sEdited, sCatalogue)),
                         [](const ::testing::TestParamInfo<TKindCase> &AInfo) {
                             std::string name;
                             for (char ch : std::get<0>(AInfo.param))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name + "_" + kStartNames[std::get<1>(AInfo.param)];
                         });

} // namespace
