#include "ZvTextsWhenShown.h"

#include <QEvent>

TTextsWhenShown::TTextsWhenShown(QWidget *AWidget, std::function<void()> AApply)
    : QObject(AWidget), FWidget(AWidget), FApply(std::move(AApply))
{
}

void TTextsWhenShown::Refresh()
{
    if (!FWidget)
        return;
    if (FWidget->isVisible()) {
        if (FStale) {
            FStale = false;
            FWidget->removeEventFilter(this);
        }
        FApply();
        return;
    }
    // Watched only while stale: a control in sight costs no filter on its events.
    if (!FStale) {
        FStale = true;
        FWidget->installEventFilter(this);
    }
}

bool TTextsWhenShown::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // A control becoming visible (itself or with its window) gets its show event before
    // its first paint.
    if (FStale && AWatched == FWidget && AEvent->type() == QEvent::Show) {
        FStale = false;
        FWidget->removeEventFilter(this);
        FApply();
    }
    return QObject::eventFilter(AWatched, AEvent);
}
