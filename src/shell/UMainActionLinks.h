#pragma once

// A menu entry or a button of its own that runs one of the window's commands:
// it shows the command's state (enabled, and for an entry shown and, unless it
// has a caption of its own, the command's caption) and a click runs the command
// while it is enabled. The command can be changed: the cloud entries run the
// personal or the team command by the kind of project open.

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QAction;

class TMainActionLink : public QObject
{
public:
    /** An entry; AOwnText: the window's texts give it its caption. */
    TMainActionLink(QAction *AItem, bool AOwnText);
    TMainActionLink(QAbstractButton *AButton);
    /** The command it runs from now on; null: none (an entry is then hidden, a button disabled). */
    void SetAction(QAction *AAction);
    /** The command it runs (null: none), and where the user finds it: an entry or a button. */
    QAction *Action() const;
    QAction *Item() const;
    QAbstractButton *Button() const;
    /** Shows the command's state again (after the owner changed the entry). */
    void Refresh() { Follow(); }

private:
    void Follow();
    void Run();

    QPointer<QAction> FItem;
    QPointer<QAbstractButton> FButton;
    QPointer<QAction> FAction;
    QMetaObject::Connection FChanged;
    bool FOwnText = false;
};
