// In-place text input on the canvas: the page worker opens the text editor
// over a single selected text component and closes it committing or
// discarding. The worker owns its editor (TZorvTextInputer); a canvas test
// may hand it a stand-in instead (SetWorkerTextInputer).
#pragma once

#include <QPoint>
#include <QPointF>
#include <QString>

class TZorvComponent;
class TZorvPageWorker;

class ITextInputer
{
public:
    virtual ~ITextInputer() = default;
    /** Opens over AMaster at a scene point with all its text selected. */
    virtual void Popup(TZorvComponent *AMaster, QPointF AScenePos, const QString &AText) = 0;
    virtual bool IsVisible() const = 0;
    virtual TZorvComponent *Master() const = 0;
    /** The text as typed so far. */
    virtual QString Text() const = 0;
    virtual void Hide() = 0;
    /** The editor is open over the canvas (its parent is the main form). */
    virtual bool IsOpenOverCanvas() const { return true; }
    /** Whether a point of the main form lies inside the open editor. */
    virtual bool ContainsFormPoint(const QPoint &APos) const
    {
        Q_UNUSED(APos);
        return false;
    }
    /** Called after a closing that wrote a changed text into the master. */
    virtual void AfterCommit(int ACloseResult) { Q_UNUSED(ACloseResult); }
};

enum TTextInputCloseResult { ticCommit = 1, ticDiscard = 2 };

/** The editor the worker types with: its own TZorvTextInputer (made on
 *  first use) unless another was handed in. */
ITextInputer *WorkerTextInputer(TZorvPageWorker &AWorker);
/** Hands the worker another editor (not owned); null gives back its own. */
void SetWorkerTextInputer(TZorvPageWorker &AWorker, ITextInputer *AInputer);
/** Frees the worker's own editor; the worker calls it as it goes. */
void ReleaseWorkerTextInputer(TZorvPageWorker &AWorker);

/** With exactly one selected component that takes typed text: opens the editor. */
bool ShowTextInputer(TZorvPageWorker &AWorker, ITextInputer &AInputer);
/** Closes the editor; ticCommit writes a changed text as one undo step. */
void HideTextInputer(TZorvPageWorker &AWorker, ITextInputer &AInputer, int ACloseResult);
