#pragma once

#include <components/UZorvComBase.h>
#include <controls/UDialogForm.h>

#include <QList>
#include <QPointer>

class QLabel;
class QListWidget;

/**
 * Which event of the source triggers which command on the target of a link
 * drop. Offers the source's events the target accepts and the target's
 * commands that fit it, preselects the choices remembered in the options and
 * remembers the new ones when closed with OK.
 */
class TFrm_InteractionSet : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_InteractionSet(QWidget *parent = nullptr);

    /** Stores both components and fills the event list. */
    void SetCom(TZorvComponent *ASourceCom, TZorvComponent *ATargetCom);
    /** Fills the command list and preselects both lists; showing the dialog runs it. */
    void FormShow();

    QString SelEventType() const;
    QString SelCommandName() const;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QWidget *Rect_Event = nullptr;
    QWidget *Rect_Command = nullptr;
    QListWidget *lst_Event = nullptr;
    QListWidget *Lst_Command = nullptr;
    QLabel *Lab_Info = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void UpdateInfoText();
    void LayoutCommandCells();
    const TEventReco *CurrentEvent() const;
    TInteractiveCommand *CurrentCommand() const;

    QPointer<TZorvComponent> FSourceCom, FTargetCom;
    QList<TEventReco> FEvents;
    bool FShown = false;
};

/** Whether the target offers the command to this source (self-only, property and text rules). */
bool IsInteractionCommandOffered(TZorvComponent *ASource, TZorvComponent *ATarget, const QString &ACmdName);
/** The 32 x 32 picture of a command in the dialog; null for a command without one. */
QPixmap InteractionCommandIcon(const QString &ACmdName);
