/*
 * Translates key events of a page worker into canvas edits through an event filter that is
 * attached at most once per worker. Space is handled ahead of the preview test, so its presses and
 * releases reach the panning code in preview too. The other keys pass through one switch, which
 * handles the text size itself or yields a direction that the modifiers turn into a move or a
 * resize. A result of true consumes the key, and false leaves it to the worker.
 */
#include "UCanvasKeyBindings.h"

#include "UCanvasEditing.h"
#include "UPageArrange.h"
#include "UZorvPageWorker.h"

#include <QKeyEvent>

TCanvasKeyBindings::TCanvasKeyBindings(TZorvPageWorker *AWorker) : QObject(AWorker), FWorker(AWorker) {}

TCanvasKeyBindings *TCanvasKeyBindings::Install(TZorvPageWorker *AWorker)
{
    if (!AWorker)
        return nullptr;
    // A second call gets the existing filter back, as two filters would each see the same key
    // events.
    if (auto *existing = AWorker->findChild<TCanvasKeyBindings *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto *b = new TCanvasKeyBindings(AWorker);
    AWorker->installEventFilter(b);
    return b;
}

bool TCanvasKeyBindings::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched != FWorker || (AEvent->type() != QEvent::KeyPress && AEvent->type() != QEvent::KeyRelease))
        return false;
    auto *e = static_cast<QKeyEvent *>(AEvent);
    if (e->key() == Qt::Key_Space) {
        // Held Space pans; the auto-repeat of a held key changes nothing.
        if (!e->isAutoRepeat())
            SetIsDragging(*FWorker, AEvent->type() == QEvent::KeyPress);
        return true;
    }
    if (AEvent->type() != QEvent::KeyPress || FWorker->GetIsPreview())
        return false;
    // KeypadModifier is masked out because Qt sets it for arrow keys on macOS, where the equality
    // tests below would otherwise fail.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    TPosDirection dir;
    switch (e->key()) {
    case Qt::Key_Left: dir = DtLeft; break;
    case Qt::Key_Right: dir = DtRight; break;
    case Qt::Key_Up: dir = DtUp; break;
    case Qt::Key_Down: dir = DtDown; break;
    case Qt::Key_BracketRight:
    case Qt::Key_BracketLeft:
        if (mods != Qt::ControlModifier)
            return false;
        ChangeSelTextSize(*FWorker, e->key() == Qt::Key_BracketRight);
        return true;
    default:
        return false;
    }
    if (mods == Qt::NoModifier || mods == Qt::ShiftModifier)
        MoveCom(*FWorker, dir, mods == Qt::ShiftModifier);
    else if (mods == Qt::AltModifier)
        SizeComByOnePixel(*FWorker, dir);
    else
        return false;
    return true;
}
