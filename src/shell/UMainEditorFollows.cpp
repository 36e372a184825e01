// How the window keeps its companions in step with what the page editor shows:
// the project tree's open page, the property rows a component shows or hides,
// the link target's thumbnail and the guide lines' caption.
#include "UMainEditorAnswers.h"

#include "FormMain.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvProjectManager.h>
#include <editor/ULinkBarList.h>
#include <editor/ULinkDragButtons.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UMessageTable.h>
#include <panels/UPageLinkPanel.h>
#include <panels/UPropPanelContainer.h>

#include <QAction>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>

void TMainEditorAnswers::HookFollows(TZorvPageWorker *AWorker)
{
    QPointer<TMainEditorAnswers> self(this);
    auto visible = AWorker->OnComVisibleChangeFromInspector;
    AWorker->OnComVisibleChangeFromInspector = [self, visible](QObject *S, const QString &AProp, bool AVisible,
                                                               bool AAtOnce) {
        if (visible)
            visible(S, AProp, AVisible, AAtOnce);
        if (self)
            self->RelayComPropVisible(S, AProp, AVisible, AAtOnce);
    };
    if (TPageLinkPanel *links = FWindow->FPropPanelContainer ? FWindow->FPropPanelContainer->PageLinkPanel() : nullptr) {
        links->OnShowTargetPageThumb = [self](QObject *, TZorvLink *ALink, QPointF APos, bool AShow) {
            if (self)
                self->ShowTargetPageThumb(ALink, APos, AShow);
        };
    }
    // The work area outlives its editors: its guide-line event is taken once, after the
    // window's own (which writes the lines into the page and the options).
    if (TZorvPageWorkContainer *c = FWindow->WorkContainer(); c && !FGuideLinesHooked) {
        FGuideLinesHooked = true;
        auto changed = c->OnGuideLineValueChanged;
        c->OnGuideLineValueChanged = [self, changed](TZorvPageWorkContainer *S, int AIndex, float AValue) {
            if (changed)
                changed(S, AIndex, AValue);
            if (self)
                self->GuideLineChanged();
        };
    }
}

void TMainEditorAnswers::OpenEditorPageInTree()
{
    if (FTreeOpenPending)
        return;
    FTreeOpenPending = true;
    // After the change that raised it: opening a page in the tree clears the selection, which
    // must not happen in the middle of the editor's own work on it.
    QTimer::singleShot(0, this, [this] {
        FTreeOpenPending = false;
        TZorvPageWorker *w = Worker();
        TProjectManager *pm = FWindow->ProjectManager();
        if (!w || !pm || !pm->Display() || w->Status() != WsNormal || w->GetIsPreview())
            return;
        TZorvPage *page = w->CurrentPage();
        if (page && pm->Display()->GetCurrentOpenPage() != page)
            pm->Display()->OpenPage(page);
    });
}

void TMainEditorAnswers::RelayComPropVisible(QObject *ASender, const QString &AProp, bool AVisible,
                                             bool AUpdateAtOnce)
{
    TZorvPageWorker *w = Worker();
    TZorvPropPanelContainer *c = FWindow->FPropPanelContainer;
    if (!w || !c || w->Status() == WsLoadingPage)
        return;
    // The rows belong to the selection the panel shows: a component loading or drawn elsewhere
    // must not hide a row of another one.
    auto *com = qobject_cast<TZorvComponent *>(ASender);
    if (!com || !c->CurrentComs().contains(com))
        return;
    c->SetComPropVisible(AProp, AVisible, AUpdateAtOnce);
}

void TMainEditorAnswers::ShowTargetPageThumb(TZorvLink *ALink, QPointF APos, bool AShow)
{
    TZorvPageWorker *w = Worker();
    if (!w)
        return;
    TZorvLinkBarList &bars = LinkBarList(*w);
    if (!AShow) {
        // The pointer may be on its way to the thumbnail (a click there opens the page): it goes
        // only when the pointer is not on it a moment later.
        // A thumbnail shown again meanwhile (the pointer came back) is not the one left.
        QPointer<TZorvPageWorker> worker(w);
        QPointer<TZorvLinkTargetPageThumbPanel> panel(bars.ThumbPanel());
        const int shown = panel ? panel->property("zvShownCount").toInt() : 0;
        QTimer::singleShot(ThumbLeaveDelayMs, this, [this, worker, panel, shown] {
            if (worker && panel && !FThumbHovered && panel->property("zvShownCount").toInt() == shown)
                LinkBarList(*worker).HideLinkTargetPagePanel();
        });
        return;
    }
    TProjectManager *pm = FWindow->ProjectManager();
    TZorvDocument *doc = pm ? pm->Document() : nullptr;
    if (!ALink || !doc || ALink->TargetPageID().isEmpty())
        return;
    TZorvPage *target = doc->FindPageByID(ALink->TargetPageID());
    if (!target)
        return;
    // The thumbnail stands left of the section, its top level with the target line, inside the window.
    QWidget *host = w->window();
    const int width = bars.ThumbPanel() ? bars.ThumbPanel()->width() : 220;
    QPoint at = host->mapFromGlobal(APos.toPoint()) - QPoint(width + 8, 0);
    at.setX(std::max(0, at.x()));
    at.setY(std::clamp(at.y(), 0, std::max(0, host->height() - width)));
    bars.ShowLinkTargetPageThumbPanel(target, QPointF(at));
    if (TZorvLinkTargetPageThumbPanel *panel = bars.ThumbPanel()) {
        panel->setProperty("zvShownCount", panel->property("zvShownCount").toInt() + 1);
        if (!panel->property("zvLeaveHides").toBool()) {
            panel->setProperty("zvLeaveHides", true);
            panel->installEventFilter(this);
        }
        QPointer<TMainEditorAnswers> self(this);
        panel->OnSkip = [self](QObject *, const QString &AComID, const QString &APageID) {
            if (self)
                self->SkipToTargetPage(AComID, APageID);
        };
    }
}

bool TMainEditorAnswers::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The pointer on the thumbnail keeps it; leaving it puts it away.
    if (auto *panel = qobject_cast<TZorvLinkTargetPageThumbPanel *>(AWatched)) {
        if (AEvent->type() == QEvent::Enter) {
            FThumbHovered = true;
        } else if (AEvent->type() == QEvent::Leave || AEvent->type() == QEvent::Hide) {
            FThumbHovered = false;
            if (AEvent->type() == QEvent::Leave)
                panel->HidePanel();
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}

void TMainEditorAnswers::GuideLineChanged()
{
    TZorvPageWorker *w = Worker();
    if (!w || !w->CurrentPage())
        return;
    w->CurrentPage()->SetIsModified(true);
    if (QAction *a = FWindow->Action(QStringLiteral("Act_ShowGuideLines")))
        a->setText(MessageTable[msgMainHideAllGuideLine]);
}
