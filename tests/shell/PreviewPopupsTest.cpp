// Every popup kind in the preview of the program's window: a button whose link handle was
// dropped on the popup (the event and command the editor offers for it) opens it when
// clicked, and what opens is drawn on the preview's viewport.

#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "../editor/PageXmlHelpers.h"

#include <shell/UShellPreview.h>

#include <components/UZorvGroup.h>
#include <components/UZorvPopupPanel.h>
#include <controls/URootUI.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UInteractiveTargetComSelector.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvShellFrame.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UZorvServices.h>
#include <interactions/UZorvInteractiveCmdParse.h>
#include <interactions/UZorvInteractiveWorker.h>
#include <kinds/ZvKindsRegistration.h>
#include <preview/FramePreviewPanels.h>
#include <preview/UZorvPreviewController.h>
#include <preview/UZorvPreviewSession.h>

#include <QPainter>
#include <QToolButton>

using namespace zvtest;

namespace {

struct TPopupCase
{
    const char *Kind;
    TZorvPlatform Platform;
    const char *Event; ///< what the source's dialog choice is
    bool FillContent;  ///< the empty content kinds get a coloured shape to show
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
    QString MakeFixture(const TPopupCase &ACase)
    {
        return MakeProject(QStringLiteral("popups.zv"), {QStringLiteral("First")}, [&](TZorvDocument *ADoc) {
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
            // What the link handle's drop on the popup does, the dialog answered with its offer.
            TInteractiveTargetComSelector selector;
            selector.SetPageWorker(&w);
            selector.SetAsk([&](TZorvComponent *, TZorvComponent *ATarget, TInteractionChoice &AChoice) {
                AChoice.EventType = QLatin1String(ACase.Event);
                AChoice.CommandName = qobject_cast<TZorvPopupPanelBase *>(ATarget)->RequestCommandName();
                return true;
            });
            TInteractiveEntry *entry = src->AddWholeAreaEntry();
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->IsStarted() && RootUI().Manager()->HookCount() > hooksBefore; }, 5000));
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
                                5000))
        << kase.Kind;
    // What opened is on the viewport where its content is.
    const QImage after = Shot();
    SaveShot(after, QStringLiteral("preview-popup-%1.png").arg(QLatin1String(kase.Kind)));
    const QRect content = ViewportRect(popup->Content());
    ASSERT_FALSE(content.intersected(after.rect()).isEmpty()) << kase.Kind << " content off the viewport";
    EXPECT_GT(Changed(before, after, content), 0.5) << kase.Kind << " content at " << content.x() << ","
                                                    << content.y() << " " << content.width() << "x"
                                                    << content.height();

    QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return MainWindowPreview(w) == nullptr; }, 5000));
    // The popup changed nothing the page stores.
    EXPECT_EQ(pagexml::NodeXml(Worker()->CurrentPage()->PageDocument()->ControlsData()), stored);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PreviewPopupsTest,
                         ::testing::Values(TPopupCase{"PopupPanel", MtWeb, "atClick", true},
                                           TPopupCase{"AlertWindow", MtWeb, "atClick", false},
                                           TPopupCase{"SlidingDrawer", MtMobile, "atClick", true},
                                           TPopupCase{"AlertWindow", MtMobile, "atClick", false},
                                           TPopupCase{"PopupMenu", MtMobile, "atClick", false}),
                         [](const ::testing::TestParamInfo<TPopupCase> &AInfo) {
                             return std::string(AInfo.param.Kind) + "_" + std::to_string(AInfo.index);
                         });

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
        ASSERT_TRUE(QTest::qWaitFor([&] { return ctl->IsStarted() && RootUI().Manager()->HookCount() > hooksBefore; }, 5000));
        EXPECT_EQ(ctl->LeftPanel()->ShellOS(), int(c.Shell)) << c.Device;
        auto *frame = dynamic_cast<TZorvShellFrame *>(Worker()->ShellFrame());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->ShellOS(), c.Shell) << c.Device;
        SaveShot(Shot(), QStringLiteral("preview-device-%1.png").arg(int(c.Device)));
        QTest::mouseClick(ctl->NavigateBar()->Btn_Exit, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return MainWindowPreview(w) == nullptr; }, 5000));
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
    }, 5000));
    EXPECT_EQ(ShownPage(), QStringLiteral("First"));
    QTest::mouseClick(MainWindowPreview(w)->Controller()->NavigateBar()->Btn_Exit, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return MainWindowPreview(w) == nullptr; }, 5000));
}
