// Every kind in the window's preview: a phone project with one page per kind, played
// with F5. Each kind's page is shown from the preview's page list and its component
// clicked, then another page is shown and clicked, then the kind's page again: no
// error, and once the kind's page is left nothing it hooked, filtered or started is
// still there. Ending the preview on a page that holds every kind leaves the window as
// it was before.

#include "MainWindowFixture.h"
#include "LeftBehind.h"
#include "../editor/KindSweepSupport.h"
#include "ZvLocalService.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <components/UZorvPagePlacement.h>
#include <controls/URootUI.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/UAppRuntimeOptions.h>
#include <kinds/UZorvComWidgetKinds.h>
#include <kinds/ZvKindsRegistration.h>
#include <foundation/UZorvServices.h>
#include <interactions/UZorvInteractiveCmdParse.h>
#include <interactions/UZorvInteractiveWorker.h>
#include <panels/UZorvSimpleProject.h>
#include <panels/UZorvTreeView.h>
#include <preview/FramePreviewPanels.h>
#include <preview/UZorvPreviewController.h>
#include <preview/UZorvPreviewSession.h>
#include <shell/UShellPreview.h>

#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace zvtest;

namespace {

constexpr char OtherTitle[] = "Other";
constexpr char AllTitle[] = "All";

class PreviewKindSweepTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // What the program registers as it starts: the kinds and the interaction run time.
        ZvRegisterKinds();
        RegisterInteractiveCmdParsers();
        TZorvServices::RegisterService(&RunTime, 0);
        FRunTimeOptions = TAppRuntimeOptions::Values();
        FOldHandler = SetDeferredExceptionHandler([this](std::exception_ptr AError) {
            try {
                std::rethrow_exception(AError);
            } catch (const std::exception &e) {
                Errors << QString::fromUtf8(e.what());
            } catch (...) {
                Errors << QStringLiteral("unknown error");
            }
        });
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        TZorvServices::UnRegisterService(&RunTime);
        SetDeferredExceptionHandler(FOldHandler);
        RootUI().Manager()->SetIsStopHook(false);
        TAppRuntimeOptions::SetValues(FRunTimeOptions);
    }

    TZorvPageWorker *Worker() const { return Window->PageWorker(); }
    QString Shown() const
    {
        return Worker() && Worker()->CurrentPage() ? Worker()->CurrentPage()->Title() : QString();
    }

    /** A click on the viewport over a scene point of the page shown. */
    void ClickAt(const QPointF &AScenePos)
    {
        const QPoint p = MapWorkPoint(Worker(), AScenePos, TZorvCoordSpace::Scene, TZorvCoordSpace::Viewport).toPoint();
        QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, p);
        Settle(*Live);
    }

    /** The page chosen in the preview's page list, as a click on its row; with ASettle false
     *  only what the click does at once has run. */
    void ShowFromList(TZorvPreviewController *AController, const QString &ATitle, bool ASettle = true)
    {
        TZorvSimpleProjectTree *tree = AController->LeftPanel()->Tree();
        TZorvPage *page = nullptr;
        for (TZorvPage *p : Doc()->GetAllPages())
            if (p->Title() == ATitle)
                page = p;
        ASSERT_NE(page, nullptr);
        TZorvTreeViewItem *item = tree->FindTreeViewItem(page);
        ASSERT_NE(item, nullptr);
        tree->scrollToItem(item);
        QCoreApplication::processEvents();
        const QRect r = tree->visualItemRect(item);
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
        if (ASettle)
            Settle(*Live);
        ASSERT_EQ(Shown(), ATitle);
    }

    /** The middle of the page's first component, or an empty spot of a page without one. */
    QPointF Target() const
    {
        const QList<TZorvComponent *> items = Worker()->RootGroup()->Items();
        if (!items.isEmpty())
            return items.first()->sceneBoundingRect().center();
        return Worker()->RootGroup()->mapToScene(QPointF(180, 500));
    }

    /** The errors the window would have reported since the last look, one a line. */
    std::string ErrorsText()
    {
        const std::string text = Errors.join(u'\n').toStdString();
        Errors.clear();
        return text;
    }

    /** The preview's page list, once it holds the project's pages. */
    static bool WaitForTree(TZorvPreviewController *AController, TZorvPage *APage)
    {
        return zvtest::WaitFor([&] {
            return AController->LeftPanel()->Tree() && AController->LeftPanel()->Tree()->FindTreeViewItem(APage);
        });
    }

    TInteractiveManager RunTime;
    std::unique_ptr<TLiveObjects> Live = std::make_unique<TLiveObjects>();
    QStringList Errors;

private:
    TDeferredExceptionHandler FOldHandler;
    QVariantMap FRunTimeOptions;
};

} // namespace

TEST_F(PreviewKindSweepTest, EveryKindsPageLeftInThePreviewLeavesNothingBehindAndTakesClicksAgain)
{
    const TLiveObjects &live = *Live;
    const QStringList kinds = kindsweep::PageKinds(MtMobile);
    ASSERT_GT(kinds.size(), 100);
    QStringList titles{QString::fromLatin1(OtherTitle)};
    titles += kinds;
    titles << QString::fromLatin1(AllTitle);
    const QString file = MakeProject(
        QStringLiteral("kinds.zv"), titles,
        [&](TZorvDocument *ADoc) {
            TZorvProjectParams params(MtMobile, QSizeF(375, 667));
            params.SetDefaultPageSize(QSize(375, 667));
            TZorvPageWorker w(params);
            w.SetDocument(ADoc);
            const QList<TZorvPage *> pages = ADoc->GetAllPages();
            // The other page's button takes its clicks: a press on the bare page of a phone
            // runs the page's long press 800 ms later, which each click would wait out.
            ASSERT_TRUE(w.LoadPage(pages[0], false, false));
            ASSERT_NE(w.RootGroup()->CreateNewCom(QStringLiteral("Button"), QPointF(40, 300), false, QStringLiteral("B")),
                      nullptr);
            ASSERT_TRUE(w.SavePageComsData(true));
            for (int i = 1; i + 1 < pages.size(); ++i) {
                ASSERT_TRUE(w.LoadPage(pages[i], false, false));
                ASSERT_NE(w.RootGroup()->CreateNewCom(pages[i]->Title(), QPointF(40, 60), false, QStringLiteral("K")),
                          nullptr)
                    << pages[i]->Title().toStdString();
                ASSERT_TRUE(w.SavePageComsData(true));
            }
            // Every kind side by side, in a grid of a tall page.
            pages.last()->PageDocument()->SetPageSize(QSize(1200, 12000));
            ASSERT_TRUE(w.LoadPage(pages.last(), false, false));
            qreal x = 10, y = 10, rowHeight = 0;
            for (const QString &kind : kinds) {
                TZorvComponent *k = w.RootGroup()->CreateNewCom(kind, QPointF(0, 0), false, QString());
                ASSERT_NE(k, nullptr) << kind.toStdString();
                // What covers or runs along a phone page takes a cell here like the others.
                if (dynamic_cast<IPlacedOnMobilePage *>(k))
                    k->SetSize(QSizeF(120, 120));
                if (x > 10 && x + k->Width() > 1180) {
                    x = 10;
                    y += rowHeight + 30;
                    rowHeight = 0;
                }
                k->SetPoisition(float(x), float(y));
                x += k->Width() + 30;
                rowHeight = std::max(rowHeight, qreal(k->Height()));
            }
            ASSERT_LT(y + rowHeight, 12000.0) << "every kind on the page";
            ASSERT_TRUE(w.SavePageComsData(true));
        },
        MtMobile);
    // The hotspots' flash after a click on a spot without a link is an animation of 0.8 s
    // that each click would wait out; the options go back with the fixture.
    GetAppOption()->Preview()->IsHintLinksWhenClick = false;

    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_EQ(Shown(), QString::fromLatin1(OtherTitle));
    w.activateWindow();
    Settle(live);
    const TLeftBehind editor = ReadLeftBehind(live);

    QTest::keyClick(&w, Qt::Key_F5);
    ASSERT_NE(MainWindowPreview(w), nullptr);
    TZorvPreviewController *c = MainWindowPreview(w)->Controller();
    ASSERT_TRUE(zvtest::WaitFor([&] { return c->IsStarted() && MainWindowPreviewOverlay(w) == nullptr; }));
    ASSERT_TRUE(WaitForTree(c, Doc()->GetFirstPage()));

    ShowFromList(c, QString::fromLatin1(OtherTitle));
    ClickAt(Target());
    const TLeftBehind atOther = ReadLeftBehind(live);
    for (const QString &kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        ShowFromList(c, kind);
        ClickAt(Target());
        const TPageObjects page(Worker()->RootGroup()->Items());
        ShowFromList(c, QString::fromLatin1(OtherTitle), false);
        // Nothing of the page left runs on: no timer of its own, no animation.
        EXPECT_EQ(page.Running().join(u',').toStdString(), std::string()) << "still running for the page left";
        Settle(live);
        ClickAt(Target());
        const TLeftBehind now = ReadLeftBehind(live);
        EXPECT_EQ(now.Text(), atOther.Text()) << "what the page of " << kind.toStdString() << " left behind";
        ShowFromList(c, kind);
        ClickAt(Target());
        EXPECT_EQ(ErrorsText(), std::string());
        if (HasFatalFailure())
            return;
    }

    // The preview ends on the page that holds every kind, played and clicked.
    ShowFromList(c, QString::fromLatin1(AllTitle));
    ClickAt(Target());
    ASSERT_EQ(Worker()->RootGroup()->Items().size(), kinds.size());
    EXPECT_GT(RootUI().Manager()->HookCount(), atOther.Hooks) << "the sliders and lists of the page watch the input";
    EXPECT_EQ(ErrorsText(), std::string());
    QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
    ASSERT_TRUE(zvtest::WaitFor([&] { return MainWindowCanStartPreview(w); }));
    ASSERT_EQ(MainWindowPreview(w), nullptr);
    Settle(live);
    const TLeftBehind after = ReadLeftBehind(live);
    EXPECT_EQ(after.Text(), editor.Text()) << "what the preview left behind";
    EXPECT_EQ(ErrorsText(), std::string());
}

TEST_F(PreviewKindSweepTest, ASliderPageLeftInThePreviewOfTheStartOptionTakesNoFurtherClick)
{
    // What "zorvane --preview FILE" plays: two phone pages, the first with both sliders.
    const QString file = MakeProject(
        QStringLiteral("sliders.zv"), {"Sliders", "Second"},
        [](TZorvDocument *ADoc) {
            TZorvProjectParams params(MtMobile, QSizeF(375, 667));
            params.SetDefaultPageSize(QSize(375, 667));
            TZorvPageWorker w(params);
            w.SetDocument(ADoc);
            ASSERT_TRUE(w.LoadPage(ADoc->GetFirstPage(), false, false));
            ASSERT_NE(w.RootGroup()->CreateNewCom(QStringLiteral("HSlider"), QPointF(40, 60), false, QStringLiteral("H")),
                      nullptr);
            ASSERT_NE(w.RootGroup()->CreateNewCom(QStringLiteral("Slider"), QPointF(40, 160), false, QStringLiteral("S")),
                      nullptr);
            ASSERT_TRUE(w.SavePageComsData(true));
        },
        MtMobile);
    Window = std::make_unique<TFrm_Main>();
    TFrm_Main &w = *Window;
    PrepareMainWindowPreview(w, file);
    w.resize(1200, 800);
    w.show();
    ASSERT_TRUE(zvtest::WaitFor([&] {
        TZorvPreviewSession *s = MainWindowPreview(w);
        return s && s->Controller()->IsStarted() && MainWindowPreviewOverlay(w) == nullptr;
    }));
    TZorvPreviewController *c = MainWindowPreview(w)->Controller();
    ASSERT_TRUE(WaitForTree(c, Doc()->GetFirstPage()));
    ASSERT_EQ(Shown(), QStringLiteral("Sliders"));
    const int hooksOnSliders = RootUI().Manager()->HookCount();

    ShowFromList(c, QStringLiteral("Second"));
    EXPECT_LT(RootUI().Manager()->HookCount(), hooksOnSliders) << "the sliders' hooks stayed with the page left";
    // Any click: an empty spot, the page list, the navigation bar's home.
    ClickAt(Target());
    EXPECT_EQ(ErrorsText(), std::string());
    ShowFromList(c, QStringLiteral("Sliders"));
    EXPECT_EQ(ErrorsText(), std::string());
    EXPECT_EQ(RootUI().Manager()->HookCount(), hooksOnSliders);
    ShowFromList(c, QStringLiteral("Second"));
    QTest::mouseClick(c->NavigateBar()->Btn_home, Qt::LeftButton);
    Settle(*Live);
    EXPECT_EQ(Shown(), QStringLiteral("Sliders"));
    EXPECT_EQ(ErrorsText(), std::string());
    // The sliders still follow a drag on their page.
    auto *slider = qobject_cast<TZorvSliderEx *>(Worker()->RootGroup()->Items().first());
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->ProgressValue(), 30);
    const QRectF r = slider->sceneBoundingRect();
    ClickAt(QPointF(r.right() - 1, r.center().y()));
    EXPECT_EQ(slider->ProgressValue(), 100) << "a press at the slider's end";
    EXPECT_EQ(ErrorsText(), std::string());
    QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
    EXPECT_TRUE(zvtest::WaitFor([&] { return MainWindowPreview(w) == nullptr; }));
    EXPECT_EQ(ErrorsText(), std::string());
}
