/*
 * Ties a menu entry or a button to a command: state flows from the command to the control through
 * Follow, and clicks flow back through Run. The control is the link's parent and so deletes the
 * link with itself. Command and control are held in guarded pointers, which read as null once
 * their object is gone.
 */
#include "UMainActionLinks.h"

#include <QAbstractButton>
#include <QAction>

TMainActionLink::TMainActionLink(QAction *AItem, bool AOwnText) : QObject(AItem), FItem(AItem), FOwnText(AOwnText)
{
    connect(AItem, &QAction::triggered, this, [this] { Run(); });
    Follow();
}

TMainActionLink::TMainActionLink(QAbstractButton *AButton) : QObject(AButton), FButton(AButton)
{
    connect(AButton, &QAbstractButton::clicked, this, [this] { Run(); });
    Follow();
}

void TMainActionLink::SetAction(QAction *AAction)
{
    if (AAction == FAction)
        return;
    // Cut first, or the former command would go on triggering Follow after it was replaced.
    disconnect(FChanged);
    FAction = AAction;
    if (AAction)
        FChanged = connect(AAction, &QAction::changed, this, [this] { Follow(); });
    Follow();
}

void TMainActionLink::Follow()
{
    QAction *a = FAction;
    if (FItem) {
        FItem->setVisible(a && a->isVisible());
        FItem->setEnabled(a && a->isEnabled());
        if (a && !FOwnText)
            FItem->setText(a->text());
    }
    if (FButton)
        FButton->setEnabled(a && a->isEnabled());
}

void TMainActionLink::Run()
{
    // The command decides by its own state, as its keys and its other entries do.
    if (FAction && FAction->isEnabled())
        FAction->trigger();
}

QAction *TMainActionLink::Action() const
{
    return FAction;
}

QAction *TMainActionLink::Item() const
{
    return FItem;
}

QAbstractButton *TMainActionLink::Button() const
{
    return FButton;
}
