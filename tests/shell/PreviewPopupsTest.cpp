// Every popup kind in the preview of the program's window: a button whose link handle was
// dropped on the popup (the event and command the editor offers for it), or whose interaction
// names the popup's command, opens it when clicked, what opens is drawn on the preview's
// viewport, and it closes as its kind says.

#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "../editor/PageXmlHelpers.h"
#include "ZvLocalService.h"

#include <document/UZorvDocument.h>
#include <shell/UShellPreview.h>

#include <components/UZorvGroup.h>
#include <components/UZorvPopupPanel.h>
#include <controls/UPromptWindows.h>
#include <controls/URootUI.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvPageDocument_new.h>
#include <document/ZipFileEx.h>
#include <editor/UInteractiveTargetComSelector.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvShellFrame.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvServices.h>
#include <interactions/UZorvInteractiveCmdParse.h>
#include <interactions/UZorvInteractiveWorker.h>
#include <kinds/ZvKindsRegistration.h>
#include <preview/FramePreviewPanels.h>
#include <preview/UZorvPreviewController.h>
#include <preview/UZorvPreviewSession.h>

#include <QtCore/private/qabstractanimation_p.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <QToolButton>

using namespace zvtest;

namespace {

/** While it lives no animation of the process moves on: a state an animation passes
 *  through (a panel still opening) holds until the test has acted on it. */
class TFrozenAnimations
{
public:
    TFrozenAnimations()
    {
        QUnifiedTimer *timer = QUnifiedTimer::instance();
        timer->setSlowdownFactor(0); // no time passes for the animations
        timer->setSlowModeEnabled(true);
    }
    ~TFrozenAnimations() { Thaw(); }
    void Thaw()
    {
        QUnifiedTimer *timer = QUnifiedTimer::instance();
        timer->setSlowModeEnabled(false);
        timer->setSlowdownFactor(5); // Qt's own
    }
};

struct TPopupCase
{
    const char *Kind;
    TZorvPlatform Platform;
    const char *Event; ///< what the source's dialog choice is
    bool FillContent;  ///< the empty content kinds get a coloured shape to show
    bool ViaInteraction = false; ///< the command added in the interaction editor, not by the link handle
    bool Fades = false;          ///< the popup fades in and out (its runs take a while)
};

void PrintTo(const TPopupCase &ACase, std::ostream *AOut) { *AOut << ACase.Kind; }

class PreviewPopupsTest : public MainWindowFixture, public ::testing::WithParamInterface<TPopupCase>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds(); // the alert, the menus and the drawer's panel are kinds
        FRunTimeOptions = TAppRuntimeOptions::Values();
        RegisterInteractiveCmdParsers();
        TZorvServices::RegisterService(&RunTime, 0);
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        TZorvServices::UnRegisterService(&RunTime);
        RootUI().Manager()->SetIsStopHook(false);
        TAppRuntimeOptions::SetValues(FRunTimeOptions);
    }

    /** One page: a button "SRC" whose link handle was dropped on the popup "POPUP". */
    QString MakeFixture(const TPopupCase &ACase, bool ALinkToSecondPage = false)
    {
        QStringList pages{QStringLiteral("First")};
        if (ALinkToSecondPage)
            pages << QStringLiteral("Second");
        return MakeProject(QStringLiteral("popups.zv"), pages, [&](TZorvDocument *ADoc) {
            TZorvPage *first = ADoc->GetAllPages().at(0);
            const bool web = ACase.Platform == MtWeb;
            TZorvProjectParams params(ACase.Platform, web ? QSizeF(1200, 800) : QSizeF(375, 667));
            params.SetDefaultPageSize(web ? QSize(1200, 800) : QSize(375, 667));
            TZorvPageWorker w(params);
            w.SetDocument(ADoc);
            ASSERT_TRUE(w.LoadPage(first, false, false));
            TZorvRootGroup *root = w.RootGroup();
            TZorvComponent *src = root->CreateNewCom(QStringLiteral("Button"), QPointF(20, 20), false, QStringLiteral("SRC"));
            auto *popup = qobject_cast<TZorvPopupPanelBase *>(
                root->CreateNewCom(QLatin1String(ACase.Kind), QPointF(web ? 600 : 300, 20), false, QStringLiteral("POPUP")));
            ASSERT_NE(src, nullptr);
            ASSERT_NE(popup, nullptr);
            ASSERT_TRUE(popup->HasPopupParts());
            if (ACase.Fades)
                popup->SetAniType(dnFade);
            if (ALinkToSecondPage) {
                ASSERT_EQ(src->Links().Count(), 1);
                src->Links().Items(0)->SetTargetPageID(ADoc->GetAllPages().at(1)->ID());
            }
            if (ACase.FillContent) {
                auto *content = qobject_cast<TZorvGroup *>(popup->Content());
                ASSERT_NE(content, nullptr);
                content->SetIsForceCreateChild(true);
                TZorvComponent *fill =
                    content->CreateNewCom(QStringLiteral("Shape"), QPointF(0, 0), false, QStringLiteral("FILL"));
                content->SetIsForceCreateChild(false);
                ASSERT_NE(fill, nullptr);
                fill->SetSize(QSizeF(content->Width(), content->Height()));
                fill->SetColor(0xFF20C040);
            }
            // A hover panel is shown by pointing at the button: no event of the button's dialog drives
            // it (the pick is refused), so the page holds its command as a page made elsewhere does.
            if (ACase.ViaInteraction || QLatin1String(ACase.Event) == QLatin1String("atMouseHovered")) {
                // What the interaction editor adds: the popup's own command under the event.
                TInteractiveEntry *entry =
                    src->InteractiveEntries().Count() ? src->InteractiveEntries().Items(0) : src->AddWholeAreaEntry();
                TInteractiveRecord rec;
                src->AddInteractiveCmd(entry, QLatin1String(ACase.Event), rec, true, popup->RequestCommandName(), popup);
                ASSERT_TRUE(rec.Command);
                ASSERT_TRUE(w.SavePageComsData(true));
                return;
            }
            // What the link handle's drop on the popup does, the dialog answered with its offer.
            TInteractiveTargetComSelector selector;
            selector.SetPageWorker(&w);
            selector.SetAsk([&](TZorvComponent *, TZorvComponent *ATarget, TInteractionChoice &AChoice) {
                AChoice.EventType = QLatin1String(ACase.Event);
                AChoice.CommandName = qobject_cast<TZorvPopupPanelBase *>(ATarget)->RequestCommandName();
                return true;
            });
            // The handle carries the entry of the component's link.
            TInteractiveEntry *entry =
                src->InteractiveEntries().Count() ? src->InteractiveEntries().Items(0) : src->AddWholeAreaEntry();
            TInteractiveRecord rec;
            ASSERT_TRUE(selector.Done(src, entry, popup->ID(), QString(), QVariant(), rec));
            ASSERT_TRUE(w.SavePageComsData(true));
            ASSERT_TRUE(w.LoadPage(first, false, false));
            ASSERT_TRUE(w.SavePageComsData(true));
        }, ACase.Platform);
    }

    TZorvPageWorker *Worker() const { return Window->PageWorker(); }
    TZorvComponent *Com(const QString &AID) const
    {
        QList<TZorvComponent *> all;
        Worker()->RootGroup()->GetAllChildComs(all);
        for (TZorvComponent *c : all)
            if (c->Alias() == AID)
                return c;
        return nullptr;
    }
    QRect ViewportRect(const TZorvComponent *ACom) const
    {
        return MapWorkRect(Worker(), ACom->sceneBoundingRect(), TZorvCoordSpace::Scene, TZorvCoordSpace::Viewport)
            .toAlignedRect();
    }
    QImage Shot() const
    {
        QCoreApplication::processEvents();
        return Worker()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    /** Share of the pixels of ARect (clipped to the pictures) that differ between A and B. */
    static double Changed(const QImage &A, const QImage &B, const QRect &ARect)
    {
        const QRect r = ARect.intersected(A.rect()).intersected(B.rect());
        if (r.isEmpty())
            return 0;
        qint64 n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += A.pixel(x, y) != B.pixel(x, y);
        return double(n) / (qint64(r.width()) * r.height());
    }

    TInteractiveManager RunTime;
    QVariantMap FRunTimeOptions;
};

} // namespace

TEST_P(PreviewPopupsTest, ALinkFromAButtonOpensThePopupOnThePreviewAndLeavesNothingChanged)
{
    const TPopupCase &kase = GetParam();
    const QString file = MakeFixture(kase);
    // For a look by hand: ZV_KEEP_PREVIEW_FIXTURE=DIR keeps a copy of each fixture there.
    if (const QString keep = qEnvironmentVariable("ZV_KEEP_PREVIEW_FIXTURE"); !keep.isEmpty())
        QFile::copy(file, QDir(keep).filePath(QStringLiteral("popup-%1-%2.zv").arg(QLatin1String(kase.Kind)).arg(int(kase.Platform))));
    TFrm_Main &w = ShowWindow();
    w.resize(1400, 1000);
    PrepareMainWindowPreview(w);
    w.OpenProjectFromFile(file, true);
    ASSERT_EQ(ShownPage(), QStringLiteral("First"));
    const int hooksBefore = RootUI().Manager()->HookCount();
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_F5);
    TZorvPreviewSession *s = MainWindowPreview(w);
    ASSERT_NE(s, nullptr);
    TZorvPreviewController *c = s->Controller();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->IsStarted() && RootUI().Manager()->HookCount() > hooksBefore; }, 10000));
    auto *popup = qobject_cast<TZorvPopupPanelBase *>(Com(QStringLiteral("POPUP")));
    TZorvComponent *src = Com(QStringLiteral("SRC"));
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(src, nullptr);
    const QImage before = Shot();
    const QString stored = pagexml::NodeXml(Worker()->CurrentPage()->PageDocument()->ControlsData());

    const QPoint at = ViewportRect(src).center();
    QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, at);
    // Opened, and its show script has run (the run starts a moment after the click).
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->IsOpened() && popup->Content()->isVisible() && !RunTime.IsRunning(); },
                                10000))
        << kase.Kind;
    // What opened is on the viewport where its content is.
    const QImage after = Shot();
    SaveShot(after, QStringLiteral("preview-popup-%1-%2.png").arg(QLatin1String(kase.Kind)).arg(int(kase.Platform)));
    const QRect content = ViewportRect(popup->Content());
    ASSERT_FALSE(content.intersected(after.rect()).isEmpty()) << kase.Kind << " content off the viewport";
    EXPECT_GT(Changed(before, after, content), 0.5) << kase.Kind << " content at " << content.x() << ","
                                                    << content.y() << " " << content.width() << "x"
                                                    << content.height();

    // It closes as its kind says: at a click outside what it shows (the menu at any click).
    const QRect source = ViewportRect(src);
    QPoint away;
    for (const QPoint p : {QPoint(8, after.height() - 8), QPoint(after.width() - 8, after.height() - 8), QPoint(8, 8),
                           QPoint(after.width() - 8, 8)})
        if (!content.contains(p) && !source.contains(p)) {
            away = p;
            break;
        }
    QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, away);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->IsOpened() && !RunTime.IsRunning(); }, 10000)) << kase.Kind;
    EXPECT_LT(Changed(before, Shot(), content), 0.05) << kase.Kind << " still drawn after it closed";

    QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return MainWindowPreview(w) == nullptr; }, 10000));
    // The popup changed nothing the page stores.
    EXPECT_EQ(pagexml::NodeXml(Worker()->CurrentPage()->PageDocument()->ControlsData()), stored);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PreviewPopupsTest,
                         ::testing::Values(TPopupCase{"PopupPanel", MtWeb, "atClick", true},
                                           TPopupCase{"AlertWindow", MtWeb, "atClick", false},
                                           TPopupCase{"SlidingDrawer", MtMobile, "atClick", true},
                                           TPopupCase{"AlertWindow", MtMobile, "atClick", false},
                                           TPopupCase{"PopupMenu", MtMobile, "atClick", false},
                                           // at the top-right corner of a page wider than the view
                                           TPopupCase{"PopupMenu", MtWeb, "atClick", false},
                                           TPopupCase{"PopupPanel", MtWeb, "atClick", true, true},
                                           TPopupCase{"AlertWindow", MtMobile, "atClick", false, true},
                                           TPopupCase{"SlidingDrawer", MtMobile, "atClick", true, true},
                                           TPopupCase{"PopupMenu", MtMobile, "atClick", false, true}),
                         [](const ::testing::TestParamInfo<TPopupCase> &AInfo) {
                             return std::string(AInfo.param.Kind) + "_" + std::to_string(AInfo.index) +
                                    (AInfo.param.ViaInteraction ? "_interaction" : "_link");
                         });

namespace {

using PreviewHoverTest = PreviewPopupsTest;

} // namespace

/** A hover panel, driven by the pointer over the button whose handle was dropped on it: the pointer
 *  entering the button shows what the panel holds, leaving it hides it again, every time; also when
 *  the button links to a page, and when the pointer leaves while the panel is still opening. */
TEST_F(PreviewHoverTest, ThePointerOverItsButtonShowsTheHoverPanelAndLeavingHidesIt)
{
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "button linked to a page" : "button without a page link");
        // A fading panel: the pointer may leave while the panel still opens.
        const TPopupCase kase{"HoverPanel", MtWeb, "atMouseHovered", true, false, true};
        const QString file = MakeFixture(kase, linked);
        TFrm_Main &w = ShowWindow();
        w.resize(1400, 1000);
        PrepareMainWindowPreview(w);
        w.OpenProjectFromFile(file, true);
        ASSERT_EQ(ShownPage(), QStringLiteral("First"));
        const int hooksBefore = RootUI().Manager()->HookCount();
        w.activateWindow();
        QTest::keyClick(&w, Qt::Key_F5);
        TZorvPreviewSession *s = MainWindowPreview(w);
        ASSERT_NE(s, nullptr);
        TZorvPreviewController *c = s->Controller();
        ASSERT_TRUE(QTest::qWaitFor([&] { return c->IsStarted() && RootUI().Manager()->HookCount() > hooksBefore; }, 10000));
        auto *popup = qobject_cast<TZorvPopupPanelBase *>(Com(QStringLiteral("POPUP")));
        TZorvComponent *src = Com(QStringLiteral("SRC"));
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(src, nullptr);
        QWidget *view = Worker()->viewport();
        const QRect source = ViewportRect(src);
        const QPoint outside(source.right() + 150, source.bottom() + 150);
        QTest::mouseMove(view, outside);
        const QImage before = Shot();
        const QRect content = ViewportRect(popup->Content());
        ASSERT_FALSE(content.intersects(source));
        ASSERT_FALSE(content.contains(outside));
        auto shown = [&] { return popup->Content()->isVisible() && !RunTime.IsRunning(); };
        auto hidden = [&] { return !popup->Content()->isVisible() && !RunTime.IsRunning(); };
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            QTest::mouseMove(view, source.center());
            ASSERT_TRUE(QTest::qWaitFor(shown, 10000)) << "the pointer entered the button";
            const QImage over = Shot();
            SaveShot(over, QStringLiteral("preview-hover-%1.png").arg(int(linked)));
            EXPECT_GT(Changed(before, over, content), 0.5) << "what the panel holds is drawn";
            QTest::mouseMove(view, outside);
            ASSERT_TRUE(QTest::qWaitFor(hidden, 10000)) << "the pointer left the button";
            EXPECT_LT(Changed(before, Shot(), content), 0.05) << "still drawn after the pointer left";
        }
        // In and out before the panel has finished opening: it ends hidden, and opens again.
        // The opening is held while the pointer passes, however slow the machine.
        {
            TFrozenAnimations frozen;
            QTest::mouseMove(view, source.center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return popup->Content()->isVisible() && RunTime.IsRunning(); }, 10000));
            QTest::mouseMove(view, outside);
            frozen.Thaw();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !RunTime.IsRunning(); }, 10000));
        }
        EXPECT_TRUE(QTest::qWaitFor(hidden, 10000)) << "a quick pass over the button leaves the panel hidden";
        QTest::mouseMove(view, source.center());
        EXPECT_TRUE(QTest::qWaitFor(shown, 10000));
        QTest::mouseMove(view, outside);
        EXPECT_TRUE(QTest::qWaitFor(hidden, 10000));
        EXPECT_EQ(ShownPage(), QStringLiteral("First")) << "hovering follows no link";

        QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return MainWindowPreview(w) == nullptr; }, 10000));
        Window.reset();
    }
}

/** A click on the hover panel's button that follows the button's page link, once the panel shows
 *  and as soon as the pointer is on the button (its show still to come): the page left takes its
 *  panel along, the page shown is drawn bare, and going back shows the first page with it hidden. */
TEST_F(PreviewHoverTest, AClickOnItsButtonFollowingALinkLeavesThePanelBehindWithItsPage)
{
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "clicked as the pointer arrives" : "clicked once the panel shows");
        const TPopupCase kase{"HoverPanel", MtWeb, "atMouseHovered", true, false, true};
        const QString file = MakeFixture(kase, true);
        TFrm_Main &w = ShowWindow();
        w.resize(1400, 1000);
        PrepareMainWindowPreview(w);
        w.OpenProjectFromFile(file, true);
        ASSERT_EQ(ShownPage(), QStringLiteral("First"));
        const int hooksBefore = RootUI().Manager()->HookCount();
        w.activateWindow();
        QTest::keyClick(&w, Qt::Key_F5);
        TZorvPreviewSession *s = MainWindowPreview(w);
        ASSERT_NE(s, nullptr);
        TZorvPreviewController *c = s->Controller();
        ASSERT_TRUE(QTest::qWaitFor([&] { return c->IsStarted() && RootUI().Manager()->HookCount() > hooksBefore; }, 10000));
        const int hooksPlaying = RootUI().Manager()->HookCount();
        QPointer<TZorvPopupPanelBase> popup = qobject_cast<TZorvPopupPanelBase *>(Com(QStringLiteral("POPUP")));
        TZorvComponent *src = Com(QStringLiteral("SRC"));
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(src, nullptr);
        QWidget *view = Worker()->viewport();
        const QRect source = ViewportRect(src);
        const QPoint outside(source.right() + 150, source.bottom() + 150);
        QTest::mouseMove(view, outside);
        const QImage before = Shot();
        const QRect content = ViewportRect(popup->Content()).intersected(before.rect());
        ASSERT_FALSE(content.isEmpty());
        QTest::mouseMove(view, source.center());
        if (!atOnce) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return popup->Content()->isVisible() && !RunTime.IsRunning(); }, 10000));
            ASSERT_GT(Changed(before, Shot(), content), 0.5) << "what the panel holds is drawn";
        }

        QTest::mouseClick(view, Qt::LeftButton, {}, source.center());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return ShownPage() == QStringLiteral("Second") && !RunTime.IsRunning(); }, 10000));
        QTest::qWait(300); // what was still to come for the page left has come
        // The empty page is one colour: where the panel was looks like a corner of the page.
        const QImage second = Shot();
        SaveShot(second, QStringLiteral("preview-hover-followed-%1.png").arg(int(atOnce)));
        const QRect page = MapWorkRect(Worker(), Worker()->Content()->sceneBoundingRect(), TZorvCoordSpace::Scene,
                                       TZorvCoordSpace::Viewport)
                               .toAlignedRect()
                               .intersected(second.rect());
        ASSERT_TRUE(page.contains(content)) << "the panel's place is on the page";
        QImage bare(second.size(), second.format());
        bare.fill(second.pixel(page.topLeft() + QPoint(2, 2)));
        EXPECT_LT(Changed(bare, second, content), 0.01) << "the panel is still drawn on the page shown";
        QTest::mouseMove(view, outside);
        QTest::qWait(50);
        EXPECT_LT(Changed(bare, Shot(), content), 0.01) << "the panel is still drawn after the pointer left";
        EXPECT_EQ(RootUI().Manager()->HookCount(), hooksPlaying) << "the page left still takes the window's clicks";

        // Back: the first page, its panel hidden until the pointer is over the button again.
        for (TToast *t : w.findChildren<TToast *>())
            delete t;
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : static_cast<QWidget *>(&w), Qt::Key_Left);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return ShownPage() == QStringLiteral("First") && !RunTime.IsRunning(); }, 10000));
        // One press is one step back: the key reaches the preview once, and there was a step to go back to.
        for (TToast *t : w.findChildren<TToast *>())
            EXPECT_NE(t->Label()->text(), MessageTable[msgPreviewNoPreviousStep]);
        popup = qobject_cast<TZorvPopupPanelBase *>(Com(QStringLiteral("POPUP")));
        ASSERT_NE(popup, nullptr);
        EXPECT_FALSE(popup->Content()->isVisible());
        EXPECT_LT(Changed(before, Shot(), content), 0.05) << "the first page shows its panel while the pointer is away";

        QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return MainWindowPreview(w) == nullptr; }, 10000));
        Window.reset();
    }
}

namespace {

using PreviewShellTest = PreviewPopupsTest;

} // namespace

TEST_F(PreviewShellTest, APhoneProjectOpenedFromItsFileIsPlayedInTheShellOfItsDevice)
{
    struct Case
    {
        TZorvMobileType Device;
        TShellOS Shell;
    } cases[] = {{mmtAndroid, SoAndroid}, {mmtIOS, SoIOS}};
    for (const Case &c : cases) {
        const QString file = MakeProject(QStringLiteral("device-%1.zv").arg(int(c.Device)), {QStringLiteral("First")},
                                          [&](TZorvDocument *ADoc) { ADoc->ProjectParam().Params.FMobileType = c.Device; },
                                          MtMobile);
        TFrm_Main &w = ShowWindow();
        PrepareMainWindowPreview(w);
        w.OpenProjectFromFile(file, true);
        const int hooksBefore = RootUI().Manager()->HookCount();
        w.activateWindow();
        QTest::keyClick(&w, Qt::Key_F5);
        TZorvPreviewSession *s = MainWindowPreview(w);
        ASSERT_NE(s, nullptr);
        TZorvPreviewController *ctl = s->Controller();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ctl->IsStarted() && RootUI().Manager()->HookCount() > hooksBefore; }, 10000));
        EXPECT_EQ(ctl->LeftPanel()->ShellOS(), int(c.Shell)) << c.Device;
        auto *frame = dynamic_cast<TZorvShellFrame *>(Worker()->ShellFrame());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->ShellOS(), c.Shell) << c.Device;
        SaveShot(Shot(), QStringLiteral("preview-device-%1.png").arg(int(c.Device)));
        QTest::mouseClick(ctl->NavigateBar()->Btn_Exit, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return MainWindowPreview(w) == nullptr; }, 10000));
        Window.reset();
    }
}

TEST_F(PreviewShellTest, ThePreviewOptionStartsOnTheHomePageWhateverPageWasEditedLast)
{
    const QString file = MakeProject(QStringLiteral("last-edited.zv"), {QStringLiteral("First"), QStringLiteral("Second")},
                                     [](TZorvDocument *ADoc) {
                                         ADoc->GetAllPages().at(0)->SetIsLastOpen(false);
                                         ADoc->GetAllPages().at(1)->SetIsLastOpen(true);
                                     });
    // The window opens such a project on the page edited last.
    {
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        ASSERT_EQ(ShownPage(), QStringLiteral("Second"));
        Window.reset();
    }
    // What "zorvane --preview FILE" runs.
    Window = std::make_unique<TFrm_Main>();
    TFrm_Main &w = *Window;
    const int hooksBefore = RootUI().Manager()->HookCount();
    PrepareMainWindowPreview(w, file);
    w.resize(1200, 800);
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        TZorvPreviewSession *s = MainWindowPreview(w);
        return s && s->Controller()->IsStarted() && RootUI().Manager()->HookCount() > hooksBefore;
    }, 10000));
    EXPECT_EQ(ShownPage(), QStringLiteral("First"));
    QTest::mouseClick(MainWindowPreview(w)->Controller()->NavigateBar()->Btn_Exit, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return MainWindowPreview(w) == nullptr; }, 10000));
}

namespace {

/** A hand-made project of one web page in the older page format AVersion: a button beside a
 *  popup panel filled green, a button beside an alert window whose alert stands straight under
 *  it (reading wraps it into the content). No links or interactions. */
QString WriteOlderPopupProject(const QString &ADir, const QString &AVersion)
{
    const QString pageId = QStringLiteral("B7710000-0000-4000-8000-000000000001");
    const QString folder = QDir(ADir).filePath(QStringLiteral("older-%1").arg(AVersion));
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("ZBX")));
    auto write = [](const QString &APath, const QString &AText) {
        QFile f(APath);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(AText.toUtf8());
        return true;
    };
    const QString project = QStringLiteral(
        "<project version=\"2.4\" name=\"Older\" ID=\"B7710000-0000-4000-8000-0000000000AA\">\n"
        "  <params>\n"
        "    <pageParam version=\"%2\" minAllowVersion=\"%2\" />\n"
        "    <projectParam version=\"2.4\" minAllowVersion=\"2.4\" platform=\"MtWeb\" pageSize=\"(1200,800)\" "
        "backgroundColor=\"4294967295\" fontSize=\"14\" fontFamily=\"Arial\" projectType=\"ptPersonalProject\" />\n"
        "    <previewParam version=\"1.0\" />\n"
        "    <colorParam version=\"1.0\" />\n"
        "  </params>\n"
        "  <pages>\n"
        "    <page name=\"Older\" ID=\"%1\" expanded=\"False\" isLastOpen=\"True\" status=\"psWhite\" isfolder=\"False\" />\n"
        "  </pages>\n"
        "  <masters />\n"
        "</project>\n").arg(pageId, AVersion);
    // The parts as the program writes them ("background", "content"); the alert window as
    // pages before the content wrapping wrote it: its alert straight under the popup.
    const QString background = QStringLiteral(
        "<control controlID=\"%1\" controlTypeID=\"Panel\" x=\"0\" y=\"0\" w=\"1200\" h=\"800\" zOrder=\"0\">"
        "<controlProperties><basic alias=\"background\"/></controlProperties></control>");
    const QString page = QStringLiteral(
        "<zizaze version=\"%1\" platform=\"mtweb\" ID=\"%2\">\n"
        "  <controls>\n"
        "    <control controlID=\"O_BP\" controlTypeID=\"Button\" x=\"40\" y=\"40\" w=\"120\" h=\"40\" zOrder=\"0\">"
        "<controlProperties><basic alias=\"O_BP\"/></controlProperties></control>\n"
        "    <control controlID=\"O_BA\" controlTypeID=\"Button\" x=\"40\" y=\"120\" w=\"120\" h=\"40\" zOrder=\"1\">"
        "<controlProperties><basic alias=\"O_BA\"/></controlProperties></control>\n"
        "    <control controlID=\"O_PANEL\" controlTypeID=\"PopupPanel\" x=\"600\" y=\"40\" w=\"46\" h=\"46\" zOrder=\"2\">"
        "<controlProperties><basic alias=\"O_PANEL\"/><groupChildrenDescriptors>%3"
        "<control controlID=\"O_PC\" controlTypeID=\"PopupPanelContent\" x=\"450\" y=\"300\" w=\"300\" h=\"200\" zOrder=\"1\">"
        "<controlProperties><basic alias=\"content\"/><groupChildrenDescriptors>"
        "<control controlID=\"O_FILL\" controlTypeID=\"Shape\" x=\"0\" y=\"0\" w=\"300\" h=\"200\" zOrder=\"0\">"
        "<controlProperties><basic color=\"4280336448\"/></controlProperties></control>"
        "</groupChildrenDescriptors></controlProperties></control>"
        "</groupChildrenDescriptors></controlProperties></control>\n"
        "    <control controlID=\"O_ALERT\" controlTypeID=\"AlertWindow\" x=\"700\" y=\"40\" w=\"46\" h=\"46\" zOrder=\"3\">"
        "<controlProperties><basic alias=\"O_ALERT\"/><groupChildrenDescriptors>%4"
        "<control controlID=\"O_AL\" controlTypeID=\"Alert\" x=\"450\" y=\"300\" w=\"300\" h=\"195\" zOrder=\"1\"/>"
        "</groupChildrenDescriptors></controlProperties></control>\n"
        "  </controls>\n"
        "</zizaze>\n")
                             .arg(AVersion, pageId, background.arg(QStringLiteral("O_PB")), background.arg(QStringLiteral("O_AB")));
    if (!write(QDir(folder).filePath(QStringLiteral("Main.zvk")), project) ||
        !write(QDir(folder).filePath(QStringLiteral("ZBX/%1.zbx").arg(pageId)), page))
        return QString();
    const QString file = QDir(ADir).filePath(QStringLiteral("older-%1.zv").arg(AVersion));
    TZipFileEx::ZipDirectoryContents(file, folder);
    return QFile::exists(file) ? file : QString();
}

class PreviewOlderPagePopupsTest : public PreviewPopupsTest
{
};

/** The case of the page format AVersion (the kind field names the version). */
TPopupCase Older(const char *AVersion) { return TPopupCase{AVersion, MtWeb, "atClick", false}; }

} // namespace

/** The popups of a page read from an older format open and close in the preview like those of
 *  a new page, each from the button whose interaction names its command. */
TEST_P(PreviewOlderPagePopupsTest, APopupReadFromAnOlderPageOpensInThePreview)
{
    const QString version = QString::fromLatin1(GetParam().Kind);
    const std::string v = version.toStdString();
    const QString file = WriteOlderPopupProject(Dir.path(), version);
    ASSERT_FALSE(file.isEmpty());
    TFrm_Main &w = ShowWindow();
    w.resize(1400, 1000);
    PrepareMainWindowPreview(w);
    w.OpenProjectFromFile(file, true);
    ASSERT_EQ(ShownPage(), QStringLiteral("Older")) << v;
    // The share of the content's pixels that opening changes: the green panel all of them, the
    // white alert on the white page its frame and caption.
    struct Pair
    {
        const char *Source, *Popup;
        double Changed;
    } pairs[] = {{"O_BP", "O_PANEL", 0.5}, {"O_BA", "O_ALERT", 0.02}};
    // The designer adds each button's interaction in the editor.
    for (const Pair &p : pairs) {
        TZorvComponent *src = Com(QLatin1String(p.Source));
        auto *popup = qobject_cast<TZorvPopupPanelBase *>(Com(QLatin1String(p.Popup)));
        ASSERT_NE(src, nullptr) << v << " " << p.Source;
        ASSERT_NE(popup, nullptr) << v << " " << p.Popup;
        ASSERT_TRUE(popup->HasPopupParts()) << v << " " << p.Popup;
        TInteractiveEntry *entry = src->InteractiveEntries().Count() ? src->InteractiveEntries().Items(0)
                                                                     : src->AddWholeAreaEntry();
        TInteractiveRecord rec;
        src->AddInteractiveCmd(entry, QStringLiteral("atClick"), rec, true, popup->RequestCommandName(), popup);
        ASSERT_TRUE(rec.Command) << v << " " << p.Source;
    }
    ASSERT_TRUE(Worker()->SavePageComsData(true));
    Worker()->CurrentPage()->SetIsModified(true);

    const int hooksBefore = RootUI().Manager()->HookCount();
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_F5);
    TZorvPreviewSession *s = MainWindowPreview(w);
    ASSERT_NE(s, nullptr) << v;
    TZorvPreviewController *c = s->Controller();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->IsStarted() && RootUI().Manager()->HookCount() > hooksBefore; }, 10000));
    for (const Pair &p : pairs) {
        auto *popup = qobject_cast<TZorvPopupPanelBase *>(Com(QLatin1String(p.Popup)));
        TZorvComponent *src = Com(QLatin1String(p.Source));
        ASSERT_TRUE(popup && src) << v;
        const QImage before = Shot();
        QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, ViewportRect(src).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->IsOpened() && popup->Content()->isVisible() && !RunTime.IsRunning(); },
                                    10000))
            << v << " " << p.Popup;
        const QImage after = Shot();
        const QRect content = ViewportRect(popup->Content());
        EXPECT_GT(Changed(before, after, content), p.Changed) << v << " " << p.Popup;
        if (version == QLatin1String("2.1"))
            SaveShot(after, QStringLiteral("preview-older-%1-%2.png").arg(version, QLatin1String(p.Popup)));
        // A click beside it closes it.
        QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, QPoint(8, after.height() - 8));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->IsOpened() && !RunTime.IsRunning(); }, 10000))
            << v << " " << p.Popup;
    }
    QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return MainWindowPreview(w) == nullptr; }, 10000));
}

// Every older page format the program reads (the version written in the page), and one older still.
INSTANTIATE_TEST_SUITE_P(Formats, PreviewOlderPagePopupsTest,
                         ::testing::Values(Older("2.0"), Older("2.1"), Older("2.2"), Older("2.3"),
                                           Older("2.4"), Older("2.5"), Older("2.6"), Older("2.7"),
                                           Older("2.8"), Older("2.9"), Older("3.0"), Older("3.1"),
                                           Older("3.2"), Older("3.3"), Older("3.4"), Older("3.5"),
                                           Older("3.6"), Older("3.7"), Older("3.8"), Older("4.0"),
                                           Older("4.1"), Older("4.2"), Older("4.3"), Older("4.4"),
                                           Older("4.5")),
                         [](const ::testing::TestParamInfo<TPopupCase> &AInfo) {
                             std::string v = AInfo.param.Kind;
                             std::replace(v.begin(), v.end(), '.', '_');
                             return "v" + v;
                         });

namespace {

using PreviewPopupPartsTest = PreviewPopupsTest;

} // namespace

/** A hand-made phone project whose page "Popups" is in an older format: an alert window and a
 *  popup menu as pages wrote them before popups had a backdrop (reading wraps their alert and
 *  list into a content), and an alert window with nothing under it. Each button's link handle
 *  dropped on its popup: a click in the preview shows the popup, a click beside it hides it. */
TEST_F(PreviewPopupPartsTest, APopupReadWithoutItsBackdropOrContentStillShowsInThePreview)
{
    const QString file = Dir.filePath(QStringLiteral("older-phone.zv"));
    TZipFileEx::ZipDirectoryContents(file, zvtest::DataPath(QStringLiteral("projects/older-phone")));
    TFrm_Main &w = ShowWindow();
    w.resize(1400, 1000);
    PrepareMainWindowPreview(w);
    w.OpenProjectFromFile(file, true);
    ASSERT_EQ(ShownPage(), QStringLiteral("Popups"));
    struct Pair
    {
        const char *Source, *Popup;
    } pairs[] = {{"S_ALERT", "P_ALERT"}, {"S_MENU", "P_MENU"}, {"S_BARE", "P_BARE"}};
    for (const Pair &p : pairs) {
        TZorvComponent *src = TZorvComponent::FindComponentByID(Worker()->RootGroup(), QLatin1String(p.Source));
        auto *popup = qobject_cast<TZorvPopupPanelBase *>(TZorvComponent::FindComponentByID(Worker()->RootGroup(), QLatin1String(p.Popup)));
        ASSERT_NE(src, nullptr) << p.Source;
        ASSERT_NE(popup, nullptr) << p.Popup;
        // What the link handle's drop on the popup runs, its dialog answered with the offer.
        TInteractiveTargetComSelector selector;
        selector.SetPageWorker(Worker());
        selector.SetAsk([](TZorvComponent *, TZorvComponent *ATarget, TInteractionChoice &AChoice) {
            AChoice.EventType = QStringLiteral("atClick");
            AChoice.CommandName = qobject_cast<TZorvPopupPanelBase *>(ATarget)->RequestCommandName();
            return true;
        });
        TInteractiveEntry *entry =
            src->InteractiveEntries().Count() ? src->InteractiveEntries().Items(0) : src->AddWholeAreaEntry();
        TInteractiveRecord rec;
        ASSERT_TRUE(RunInteractiveTargetSelect(selector, src, entry, popup->ID(), QString(), QVariant(), rec)) << p.Source;
    }

    const int hooksBefore = RootUI().Manager()->HookCount();
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_F5);
    TZorvPreviewSession *s = MainWindowPreview(w);
    ASSERT_NE(s, nullptr);
    TZorvPreviewController *c = s->Controller();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->IsStarted() && RootUI().Manager()->HookCount() > hooksBefore; }, 10000));
    for (const Pair &p : pairs) {
        auto *popup = qobject_cast<TZorvPopupPanelBase *>(TZorvComponent::FindComponentByID(Worker()->RootGroup(), QLatin1String(p.Popup)));
        TZorvComponent *src = TZorvComponent::FindComponentByID(Worker()->RootGroup(), QLatin1String(p.Source));
        ASSERT_TRUE(popup && src) << p.Popup;
        const QImage before = Shot();
        QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, ViewportRect(src).center());
        const bool shown = zvtest::WaitFor(
            [&] { return popup->IsOpened() && popup->Content() && popup->Content()->isVisible() && !RunTime.IsRunning(); });
        const QImage after = Shot();
        SaveShot(after, QStringLiteral("preview-old-parts-%1.png").arg(QLatin1String(p.Popup)));
        // Where the content is drawn (without one, anywhere): the white alert on the white page
        // changes its frame and title, the grey list all of it.
        const QRect content = popup->Content() ? ViewportRect(popup->Content()) : after.rect();
        EXPECT_GT(Changed(before, after, content), 0.02) << p.Popup << ": the click changed no pixel there";
        ASSERT_TRUE(shown) << p.Popup;
        QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, QPoint(8, after.height() - 8));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->IsOpened() && !RunTime.IsRunning(); }, 10000)) << p.Popup;
        EXPECT_LT(Changed(before, Shot(), content), 0.01) << p.Popup << " still drawn after it closed";
    }
    QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return MainWindowPreview(w) == nullptr; }, 10000));
}
