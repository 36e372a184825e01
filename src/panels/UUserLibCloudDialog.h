#pragma once

// What the library dialogs that wait on the service share: the grey veil with its
// busy text laid over the content while a request runs, the first showing starting
// the dialog's request, and labels that show the service's texts as plain text.

#include <controls/UDialogForm.h>

class QLabel;

/** A label of that object name that never reads its text as markup. */
QLabel *UserLibPlainLabel(QWidget *AParent, const char *AName);

class TUserLibCloudDialog : public TFrm_Dialog
{
    Q_OBJECT
public:
    /** Lays (or lifts) the veil over the content; @p ABusyPart is disabled meanwhile. */
    void ShowShade(bool AOn);

    QWidget *Rect_SyncHint = nullptr;
    QLabel *Ani_SyncProcess = nullptr;

protected:
    explicit TUserLibCloudDialog(QWidget *AOwner);
    /** Makes the veil; called once the content is in, with the part it disables. */
    void AddVeil(QWidget *ABusyPart);
    /** The first showing: the dialog asks the service. */
    virtual void DoShow() = 0;
    void showEvent(QShowEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    QWidget *FBusyPart = nullptr;
    bool FShown = false;
};
