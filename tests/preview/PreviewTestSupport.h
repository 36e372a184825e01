/*
 * Builds and tears down everything a preview test needs, and gives tests short calls to find,
 * click and link components. SetUp prepares the shared state first, then the project and its
 * pages, then the window with the worker, and ends with the first page shown. A test adds links or
 * interactions, calls StartPreview and drives the viewport with mouse events. TearDown goes back
 * in the opposite direction, because the preview uses the window and project, and these use the
 * registered services and factories.
 */
#pragma once

// A project of three pages shown in a work area on a window, the real page
// worker and run time on a manual clock, and the preview driven as the
// program drives it. Options, services and factories are put back afterwards.

#include "../editor/PageXmlHelpers.h"
#include "../editor/ProjectShellStubs.h"
#include "../interactions/ManualClock.h"
#include "ScriptedAlerts.h"
#include "ZvLocalService.h"

#include <components/UZorvComBase.h>
#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <components/UZorvTextComponent.h>
#include <components/ZvComponentsRegistration.h>
#include <controls/URootUI.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UZorvServices.h>
#include <foundation/UZorvaneOptions.h>
#include <interactions/UZorvInteractiveCmdParse.h>
#include <interactions/UZorvInteractiveWorker.h>
#include <preview/FramePreviewPanels.h>
#include <preview/UTextInputManager.h>
#include <preview/UZorvPreviewController.h>
#include <preview/UZorvPreviewSession.h>

#include <foundation/UMessageTable.h>

#include <QApplication>
#include <QToolButton>
#include <QElapsedTimer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ptest {

/** A text kind that may be typed into in the preview (the text kinds are not built yet). */
class TTypableText : public TZorvTextComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TTypableText(TZorvGroupBase *G, int Z, TZorvComData *D, const QString &ID, IPageWorker *C)
        : TZorvTextComponent(G, Z, D, ID, C)
    {
        // Set in the constructor, so a component made by the factory while a page loads accepts
        // typing without further setup.
        SetCanInputTextWhenPreview(true);
    }
};

/** The same with several lines. */
class TTypableMemo : public TZorvTextComponent
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TTypableMemo(TZorvGroupBase *G, int Z, TZorvComData *D, const QString &ID, IPageWorker *C)
        : TZorvTextComponent(G, Z, D, ID, C)
    {
        SetCanInputTextWhenPreview(true);
    }
};

/** Waits (for a condition, never for a time) while events run, up to the shared ceiling. */
inline bool WaitUntil(const std::function<bool()> &ADone)
{
    return zvtest::WaitFor(ADone);
}

// The constructor's platform picks the page size, and ShapePages is the point where a derived
// fixture changes the pages. A derived SetUp has to call this one first, since Worker and the
// pages are null until then.
class PreviewFixture : public ::testing::Test
{
protected:
    explicit PreviewFixture(TZorvPlatform APlatform = MtWeb) : Platform(APlatform) {}

    void SetUp() override
    {
        // Read before the next line overwrites the global; TearDown writes it back.
        FOldType = CurrentProjectType;
        CurrentProjectType = ptPersonalProject;
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        ZvRegisterComponents();
        // Comes after the general registration, so the typable creators are the last ones set for
        // their names.
        RegisterTextKinds();
        RegisterInteractiveCmdParsers();
        // The manager gets the fixture's clock before it is registered as a service, so whoever
        // finds it there already gets one that runs on that clock.
        Manager.SetScheduler(Clock.Scheduler());
        TZorvServices::RegisterService(&Manager, 0);
        // Also resets the preview options to their defaults, so it comes before the project and
        // the worker are built.
        SaveOptions();
        FRunTimeOptions = TAppRuntimeOptions::Values();

        PM = std::make_unique<TProjectManager>();
        PM->SetDisplayFactory(&Displays);
        PM->SetShell(&Shell);
        // Web pages are 800 by 600 and those of every other platform 360 by 640. The same size
        // goes into the project and its default page size, so the pages added below match the
        // first.
        const bool web = Platform == MtWeb;
        TZorvProjectParams params(Platform, web ? QSizeF(800, 600) : QSizeF(360, 640));
        params.SetDefaultPageSize(web ? QSize(800, 600) : QSize(360, 640));
        // A fatal failure here leaves SetUp early and skips the test body, but TearDown still
        // runs, so it has to cope with Form and Session being null.
        ASSERT_TRUE(PM->CreateNew(nullptr, nullptr, params));
        Doc = PM->Document();
        P1 = Doc->GetFirstPage();
        P1->SetTitle(QStringLiteral("One"));
        P2 = Doc->AddPage(Doc->GetMainModule(), QStringLiteral("Two"));
        P3 = Doc->AddPage(Doc->GetMainModule(), QStringLiteral("Three"));
        // Called from SetUp and not from the constructor, where a derived override would not be
        // reached. The pages exist by now but Worker does not, so an override can add XML but
        // cannot use Com.
        ShapePages();

        Form = std::make_unique<QWidget>();
        Form->resize(1100, 800);
        auto *lay = new QVBoxLayout(Form.get());
        lay->setContentsMargins(0, 0, 0, 0);
        // The layout makes the container a child of Form, which deletes it; the raw pointer is
        // dead once Form is reset.
        Container = new TZorvPageWorkContainer(Form.get());
        lay->addWidget(Container);
        Worker = new TZorvPageWorker(params, Container);
        Worker->SetDocument(Doc);
        Container->SetWorker(Worker);
        Form->show();
        // The page is shown only after the window is really on screen, so that mapped points and
        // mouse events meet a laid out view.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get(), zvtest::WaitCeilingMs));
        ASSERT_TRUE(ZvShowPageInWorkArea(Container, P1));
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The session goes first because it was given raw pointers to the form, the container and
        // the project manager.
        Session.reset();
        TTextInputManager::FreeSelf();
        Form.reset();
        PM.reset();
        // The registry was given the address of a member, so it has to let go before the fixture
        // is destroyed.
        TZorvServices::UnRegisterService(&Manager);
        RestoreOptions();
        TAppRuntimeOptions::SetValues(FRunTimeOptions);
        UnregisterTextKinds();
        ReleaseFactoryInstance();
        CurrentProjectType = FOldType;
        RootUI().Manager()->SetIsStopHook(false);
    }

    /** The pages' components; a test adds what it needs before the window shows them. */
    virtual void ShapePages()
    {
        // The numbers are the stacking order, then left, top, width and height: B is second from
        // the bottom at (20, 200), 120 wide and 40 high.
        AddControls(P1, pagexml::SizedControl("A", "Button", 0, 20, 20, 120, 40) +
                            pagexml::SizedControl("B", "Button", 1, 20, 200, 120, 40) +
                            pagexml::SizedControl("C", "Button", 2, 300, 300, 80, 40));
        AddControls(P2, pagexml::SizedControl("D", "Button", 0, 40, 40, 100, 40) +
                            pagexml::SizedControl("E", "Button", 1, 40, 200, 100, 40));
        AddControls(P3, pagexml::SizedControl("F", "Button", 0, 60, 60, 100, 40));
    }

    static void AddControls(TZorvPage *APage, const QString &AXml)
    {
        pagexml::AppendControls(APage->PageDocument()->ControlsData(), AXml);
    }

    // Searches the live components of the page in the work area, nested ones included, and gives
    // null for an unknown ID. Look a component up again after navigating instead of keeping the
    // pointer.
    TZorvComponent *Com(const QString &AID) const
    {
        QList<TZorvComponent *> all;
        Worker->RootGroup()->GetAllChildComs(all);
        for (TZorvComponent *c : all)
            if (c->ID() == AID)
                return c;
        return nullptr;
    }

    /** A link from a component of the shown page, written into the page as the editor saves it. */
    TZorvLink *AddLink(const QString &AComID, const QString &ATargetPageID, TZorvLinkAnimateType AAni = AmNone)
    {
        TZorvComponent *c = Com(AComID);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_NE(c, nullptr);
        TZorvLink *l = c->____AddLink(ATargetPageID, nullptr);
        l->Animate = AAni;
        l->AnimateDuration = 300;
        // The animation is set on the link and on the component's link list alike, so the two
        // agree when the page is saved.
        c->Links().SetAnimate(AAni);
        c->Links().SetAnimateDuration(300);
        Worker->SavePageComsData(false);
        return l;
    }

    /** An interaction on a component of the shown page: on AEvent, ACommand on ATarget. */
    void AddInteraction(const QString &AComID, const QString &AEvent, const QString &ATargetID,
                        const QString &ACommand, const QVariantMap &AValues);

    /** The preview as the program starts it (no delay, input hooks at once). */
    TZorvPreviewController *StartPreview()
    {
        Session = std::make_unique<TZorvPreviewSession>(Form.get(), Container, PM.get());
        // Assigned before Start, so an end during the start is counted too.
        Session->OnEnded = [this] { ++Ended; };
        EXPECT_TRUE(Session->Start(0));
        TZorvPreviewController *c = Session->Controller();
        // The controller is fetched after Start, and its transitions then run on the same clock as
        // the interactions.
        c->SetTransitionScheduler(Clock.Scheduler());
        QCoreApplication::processEvents();
        return c;
    }

    /** The viewport point over the centre of a component of the shown page. */
    QPoint CentreOf(const QString &AComID) const
    {
        TZorvComponent *c = Com(AComID);
        // Goes from the component's own coordinates to the scene and then to the viewport, so
        // scroll and zoom are taken into account. QTest wants the final whole-pixel point relative
        // to the viewport.
        const QPointF scene = c->mapToScene(c->LocalRect().center());
        return MapWorkPoint(Worker, scene, TZorvCoordSpace::Scene, TZorvCoordSpace::Viewport).toPoint();
    }

    // The press goes to whatever lies on top at that point, which need not be the named component.
    void ClickOn(const QString &AComID)
    {
        const QPoint p = CentreOf(AComID);
        QTest::mouseClick(Worker->viewport(), Qt::LeftButton, {}, p);
    }

    QString Shown() const { return Worker->CurrentPage() ? Worker->CurrentPage()->Title() : QString(); }

    static QStringList Titles(const QList<TZorvPage *> &AList)
    {
        QStringList r;
        for (TZorvPage *p : AList)
            r << p->Title();
        return r;
    }

    // Members are destroyed in reverse order, so the order matters: the clock outlives the
    // manager, the displays and shell outlive PM, and the form outlives the session.
    TZorvPlatform Platform;
    itest::TManualClock Clock;
    TInteractiveManager Manager;
    zvtest::TScriptedAlerts Boxes;
    TTestProjectDisplays Displays;
    TTestProjectShell Shell;
    std::unique_ptr<TProjectManager> PM;
    TZorvDocument *Doc = nullptr;
    TZorvPage *P1 = nullptr, *P2 = nullptr, *P3 = nullptr;
    std::unique_ptr<QWidget> Form;
    TZorvPageWorkContainer *Container = nullptr;
    TZorvPageWorker *Worker = nullptr;
    std::unique_ptr<TZorvPreviewSession> Session;
    // Counts the session's OnEnded calls, so a test can tell one end from two.
    int Ended = 0;

private:
    void SaveOptions();
    void RestoreOptions();
    static void RegisterTextKinds();
    static void UnregisterTextKinds();
    // The first map holds the preview options by property name, the second the run-time options as
    // one whole set.
    QVariantMap FOptions, FRunTimeOptions;
    TZorvProjectType FOldType = ptPersonalProject;
};

} // namespace ptest
