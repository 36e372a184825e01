// Every pair of a page link's event and an interaction's event on one component, played in the
// window's preview: each event plays what is set for it. The gesture of the interaction's event
// plays the interaction and stays on the page, unless the same gesture holds the link's event
// (then the link leaves the page first); the link's gesture follows the link. A back link goes
// back in the preview as it does in the HTML package, and the link's target line names it.
#include "InteractionDriving.h"
#include "SystemInput.h"
#include "ZvLocalService.h"

#include <EnglishMessageTexts.h>

#include <components/UZorvComBase.h>
#include <components/UZorvComInput.h>
#include <components/UZorvGroup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvInteractiveCommandFactory.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <panels/UPageLinkPanel.h>
#include <panels/UPropPanelContainer.h>
#include <preview/FramePreviewPanels.h>
#include <preview/UZorvPreviewController.h>
#include <preview/UZorvPreviewSession.h>
#include <shell/UShellPreview.h>
#include <controls/VaskControls.h>

#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace zvtest;

namespace {

struct TPair
{
    TPageLinkEventType LinkEvent;
    QString Event;
    QString Source, Target;
};

QString LinkEventName(TPageLinkEventType AType)
{
    switch (AType) {
    case AtClick: return QStringLiteral("AtClick");
    case AtRightClick: return QStringLiteral("AtRightClick");
    case AtDoubleClick: return QStringLiteral("AtDoubleClick");
    }
    return QString();
}

/** The gesture of a link's event. */
QString GestureOf(TPageLinkEventType AType)
{
    switch (AType) {
    case AtClick: return QStringLiteral("atClick");
    case AtRightClick: return QStringLiteral("atRightClick");
    case AtDoubleClick: return QStringLiteral("atDoubleClick");
    }
    return QString();
}

/** Whether the gesture of AEvent holds the link's event: a double click begins with a click. */
bool Holds(const QString &AEvent, TPageLinkEventType ALink)
{
    return AEvent == GestureOf(ALink) || (AEvent == QLatin1String("atDoubleClick") && ALink == AtClick);
}

std::shared_ptr<TInteractiveCommand> Hide()
{
    TInteractiveCommandList list;
    list.InitVisibilityCmd();
    const QString name = QStringLiteral("Change Visibility");
    list.AssignParam(name, QStringLiteral("Value"), QVariant::fromValue(uchar(vbHide)));
    list.AssignParam(name, QStringLiteral("AniDuration"), 0);
    std::shared_ptr<TInteractiveCommand> cmd = list.TakeCmd(name);
    cmd->IsChecked = true;
    return cmd;
}

class PreviewEventPairsTest : public InteractionDriving
{
protected:
    TEnglishMessageTexts English;
    quint32 Ticks = 100000;

    QString Shown() const { return Worker() && Worker()->CurrentPage() ? Worker()->CurrentPage()->Title() : QString(); }

    /** Sources with a link to "Second" on each link event and an interaction hiding a target on
     *  each event a source offers, in a grid. */
    QList<TPair> MakePage(TZorvPageWorker &W, const QList<TPageLinkEventType> &ALinkEvents)
    {
        QList<TPair> pairs;
        TZorvPage *second = nullptr;
        for (TZorvPage *p : static_cast<TZorvDocument *>(W.WorkerDocument())->GetAllPages())
            if (p->Title() == QLatin1String("Second"))
                second = p;
        EXPECT_NE(second, nullptr);
        if (!second)
            return pairs;
        int n = 0;
        for (const TPageLinkEventType link : ALinkEvents) {
            TZorvComponent *probe = Make(W, QStringLiteral("Button"), QPointF(0, 0), QStringLiteral("probe"));
            const QList<TEventReco> events = probe->QueryInteractiveEventsSupported();
            W.RootGroup()->RemoveItem(probe);
            delete probe;
            for (const TEventReco &e : events) {
                const QString s = QStringLiteral("S%1").arg(n), t = QStringLiteral("B%1").arg(n);
                // Below the preview's navigation bar, which lies over the top of a page.
                const QPointF at(20 + (n % 4) * 85, 160 + (n / 4) * 60);
                TZorvComponent *source = Make(W, QStringLiteral("Button"), at, s);
                TZorvComponent *target = Make(W, QStringLiteral("Shape"), at + QPointF(0, 30), t);
                source->SetSize(QSizeF(70, 26));
                target->SetSize(QSizeF(70, 20));
                source->Links().SetEventType(link);
                source->Links().Items(0)->SetTargetPageID(second->ID());
                source->Links().Items(0)->Area().Coords = source->LocalRect();
                TInteractiveEntry *entry = source->InteractiveEntries().Items(0);
                entry->Area().Coords = source->LocalRect();
                TInteractiveRecord rec = entry->CreateNewTarget(e.EventType, t, true);
                rec.Target->CommandItems.Add(Hide());
                pairs << TPair{link, e.EventType, s, t};
                ++n;
            }
        }
        return pairs;
    }

    TZorvInputDispatcher *Dispatcher() const { return TZorvInputDispatcher::Find(Worker()->scene()); }

    /** A point of the component the viewport itself shows (no panel of the preview over it). */
    QPoint VisiblePoint(TZorvComponent *ACom) const
    {
        QWidget *vp = Worker()->viewport();
        const QRectF r = ACom->LocalRect();
        for (const double fy : {0.5, 0.25, 0.75})
            for (const double fx : {0.5, 0.25, 0.75, 0.1, 0.9}) {
                const QPoint p = Worker()->mapFromScene(ACom->mapToScene(QPointF(r.left() + r.width() * fx, r.top() + r.height() * fy)));
                if (vp->rect().contains(p) && vp->window()->childAt(vp->mapTo(vp->window(), p)) == vp)
                    return p;
            }
        ADD_FAILURE() << "nothing of " << ACom->ID().toStdString() << " shows";
        return Worker()->mapFromScene(ACom->mapToScene(r.center()));
    }

    void Press(TZorvComponent *ACom, bool ADown)
    {
        QWidget *vp = Worker()->viewport();
        const QPoint p = VisiblePoint(ACom);
        const QPoint global = vp->mapToGlobal(p);
        SendToWindow(SystemTargetAt(vp, global), ADown ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, global,
                     Qt::LeftButton, ADown ? Qt::LeftButton : Qt::NoButton, {});
        QCoreApplication::processEvents();
    }

    /** The gesture of an event on the component, as the designer makes it. */
    ::testing::AssertionResult Gesture(const QString &AEvent, TZorvComponent *ACom, TZorvComponent *ATarget)
    {
        // Far from any earlier release: no gesture makes a double click with the one before.
        Ticks += 5000;
        QWidget *vp = Worker()->viewport();
        const QPoint inside = VisiblePoint(ACom);
        if (AEvent == QLatin1String("atClick")) {
            ClickOnCanvas(ACom);
        } else if (AEvent == QLatin1String("atRightClick")) {
            ClickOnCanvas(ACom, Qt::RightButton);
        } else if (AEvent == QLatin1String("atDoubleClick")) {
            ClickOnCanvas(ACom);
            Ticks += 200;
            ClickOnCanvas(ACom);
        } else if (AEvent == QLatin1String("atLongPress")) {
            // Held until the long press has played (its own timer), then let go.
            Press(ACom, true);
            const bool played = WaitFor([&] { return !ATarget || !ATarget->IsShow(); });
            Ticks += 900;
            Press(ACom, false);
            if (!played)
                return ::testing::AssertionFailure() << "the long press played nothing";
        } else if (AEvent == QLatin1String("atLoad")) {
            // Played as the page was shown.
        } else if (AEvent == QLatin1String("atMouseEnter") || AEvent == QLatin1String("atMouseHovered")) {
            SystemMove(vp, inside + QPoint(0, 200));
            SystemMove(vp, inside);
        } else if (AEvent == QLatin1String("atMouseLeave")) {
            SystemMove(vp, inside);
            SystemMove(vp, inside + QPoint(0, 200));
        } else {
            return ::testing::AssertionFailure() << "no gesture for " << AEvent.toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    /** Back to the first page by the bar's back button. */
    void Back()
    {
        TZorvPreviewController *c = MainWindowPreview(*Window)->Controller();
        SystemClick(c->NavigateBar()->Btn_back, c->NavigateBar()->Btn_back->rect().center());
        ASSERT_TRUE(WaitFor([&] { return Shown() == QLatin1String("Home"); })) << "back: " << Shown().toStdString();
    }

    void Sweep(TZorvPlatform APlatform, const QList<TPageLinkEventType> &ALinkEvents)
    {
        QList<TPair> pairs;
        OpenSized(QSize(1366, 768), [&](TZorvPageWorker &W) { pairs = MakePage(W, ALinkEvents); }, APlatform);
        ASSERT_FALSE(pairs.isEmpty());
        ASSERT_NE(StartPreview(), nullptr);
        ASSERT_NE(Dispatcher(), nullptr);
        Dispatcher()->TickCount = [this] { return Ticks; };
        QStringList problems;
        for (const TPair &p : pairs) {
            const std::string label = ("link " + LinkEventName(p.LinkEvent) + ", interaction " + p.Event).toStdString();
            SCOPED_TRACE(label);
            for (const QString &gesture : {p.Event, GestureOf(p.LinkEvent)}) {
                ASSERT_EQ(Shown(), QStringLiteral("Home"));
                TZorvComponent *source = Com(p.Source), *target = Com(p.Target);
                ASSERT_TRUE(source && target);
                const bool link = gesture != p.Event || Holds(gesture, p.LinkEvent);
                // The page-load interaction plays as the page is shown.
                if (p.Event == QLatin1String("atLoad") && !WaitFor([&] { return !target->IsShow(); }))
                    problems << QString::fromStdString(label) + QStringLiteral(": the page-load interaction did not play");
                ASSERT_TRUE(Gesture(gesture, source, target));
                if (link) {
                    if (!WaitFor([&] { return Shown() == QLatin1String("Second"); }))
                        problems << QString::fromStdString(label) + QStringLiteral(", gesture ") + gesture +
                                        QStringLiteral(": the link was not followed");
                    else
                        Back();
                } else {
                    if (!WaitFor([&] { return !target->IsShow() || Shown() != QLatin1String("Home"); }))
                        problems << QString::fromStdString(label) + QStringLiteral(": the interaction did not play");
                    else if (Shown() != QLatin1String("Home"))
                        problems << QString::fromStdString(label) + QStringLiteral(": the page was left");
                    if (Shown() != QLatin1String("Home"))
                        Back();
                }
                if (HasFatalFailure())
                    return;
            }
        }
        Dispatcher()->TickCount = nullptr;
        StopPreview();
        EXPECT_EQ(problems.join(u'\n').toStdString(), std::string());
        EXPECT_EQ(ErrorsText(), std::string());
    }
};

} // namespace

TEST_F(PreviewEventPairsTest, OnAWebPageEachEventOfALinkAndAnInteractionPlaysItsOwn)
{
    Sweep(MtWeb, {AtClick, AtRightClick, AtDoubleClick});
}

TEST_F(PreviewEventPairsTest, OnAPhonePageEachEventOfALinkAndAnInteractionPlaysItsOwn)
{
    // A phone takes clicks and long presses; a link on either other event is never played there.
    Sweep(MtMobile, {AtClick});
}

// A back link made with the link section's button: the target line names where it leads, and
// in the preview the link goes back to the page shown before.
TEST_F(PreviewEventPairsTest, ABackLinkIsNamedOnItsTargetLineAndGoesBackInThePreview)
{
    QString secondID;
    OpenSized(QSize(1366, 768), [&](TZorvPageWorker &W) {
        for (TZorvPage *p : static_cast<TZorvDocument *>(W.WorkerDocument())->GetAllPages())
            if (p->Title() == QLatin1String("Second"))
                secondID = p->ID();
        TZorvComponent *go = Make(W, QStringLiteral("Button"), QPointF(40, 40), QStringLiteral("GO"));
        go->Links().Items(0)->SetTargetPageID(secondID);
        go->Links().Items(0)->Area().Coords = go->LocalRect();
        Make(W, QStringLiteral("Button"), QPointF(40, 140), QStringLiteral("BK"));
        // On the second page a back link, as a designer makes it on the page a link leads to.
        auto *doc = static_cast<TZorvDocument *>(W.WorkerDocument());
        TZorvPageWorker second(W.ProjectParams());
        second.SetDocument(doc);
        ASSERT_TRUE(second.LoadPage(doc->FindPageByID(secondID), false, false));
        TZorvComponent *back = Make(second, QStringLiteral("Button"), QPointF(40, 40), QStringLiteral("BACK"));
        back->Links().Items(0)->SetTargetPageID(ZorvLinkCommandBack);
        back->Links().Items(0)->Area().Coords = back->LocalRect();
        ASSERT_TRUE(second.SavePageComsData(true));
    });
    ASSERT_FALSE(secondID.isEmpty());
    TZorvComponent *bk = Com(QStringLiteral("BK"));
    ASSERT_NE(bk, nullptr);
    ClickOnCanvas(bk);
    ShowInteractions();
    TPageLinkPanel *section = Window->FPropPanelContainer->PageLinkPanel();
    ASSERT_TRUE(section && section->isVisible());
    QWidget *button = section->PageLinkToolbar()->BtnBack();
    ASSERT_TRUE(button->isVisible());
    // The window asks once whether the designer means it.
    Boxes.Answers << arOk;
    SystemClick(button, button->rect().center());
    ASSERT_EQ(Com(QStringLiteral("BK"))->Links().Items(0)->TargetPageID(), ZorvLinkCommandBack);
    EXPECT_EQ(section->LinkSetBar()->Label()->text(), MessageTable[msgLinkTargetGoBack]);
    // Picked again, the component's line names the back link as well.
    ClickOnCanvas(Com(QStringLiteral("GO")));
    ClickOnCanvas(Com(QStringLiteral("BK")));
    EXPECT_EQ(section->LinkSetBar()->Label()->text(), MessageTable[msgLinkTargetGoBack]);

    // GO to the second page, its back link returns.
    ASSERT_NE(StartPreview(), nullptr);
    ClickOnCanvas(Com(QStringLiteral("GO")));
    ASSERT_TRUE(WaitFor([&] { return Shown() == QLatin1String("Second"); }));
    ASSERT_NE(Com(QStringLiteral("BACK")), nullptr);
    ClickOnCanvas(Com(QStringLiteral("BACK")));
    EXPECT_TRUE(WaitFor([&] { return Shown() == QLatin1String("Home"); })) << "the back link went nowhere";
    StopPreview();
    EXPECT_EQ(ErrorsText(), std::string());
}

// A button laid on an image carousel takes its own clicks in the preview: the carousel's
// picture switching is asked first, and leaves a press on a component in front of it alone.
TEST_F(PreviewEventPairsTest, AButtonInFrontOfACarouselPlaysItsOwnClick)
{
    OpenSized(QSize(1366, 768), [&](TZorvPageWorker &W) {
        TZorvComponent *carousel = Make(W, QStringLiteral("ImageCarousel"), QPointF(40, 200), QStringLiteral("C"));
        ASSERT_NE(carousel, nullptr);
        carousel->SetSize(QSizeF(400, 200));
        TZorvComponent *front = Make(W, QStringLiteral("Button"), QPointF(80, 240), QStringLiteral("F"));
        TZorvComponent *target = Make(W, QStringLiteral("Shape"), QPointF(600, 200), QStringLiteral("H"));
        ASSERT_TRUE(front && target);
        TInteractiveEntry *entry = front->InteractiveEntries().Items(0);
        entry->Area().Coords = front->LocalRect();
        TInteractiveRecord rec = entry->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("H"), true);
        rec.Target->CommandItems.Add(Hide());
    });
    ASSERT_NE(StartPreview(), nullptr);
    TZorvComponent *target = Com(QStringLiteral("H"));
    ASSERT_TRUE(target && target->IsShow());
    ClickOnCanvas(Com(QStringLiteral("F")));
    EXPECT_TRUE(WaitFor([&] { return !target->IsShow(); })) << "the click on the button in front of the carousel played nothing";
    StopPreview();
    EXPECT_EQ(ErrorsText(), std::string());
}
