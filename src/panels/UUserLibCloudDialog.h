#pragma once

// What the library dialogs that wait on the service share: the grey veil with its
// busy text laid over the content while a request runs, the first showing starting
// the dialog's request, and labels that show the service's texts as plain text.

#include <controls/UDialogForm.h>

class QLabel;
class QPushButton;
class QScrollArea;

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

    /** The frame a list of libraries stands in, the object names given by the dialog. */
    struct TLibListFrame {
        QWidget *Libs = nullptr;      ///< the box with its rows; hidden while the service answers
        QWidget *Box = nullptr;       ///< the bordered white box itself
        QScrollArea *Scroll = nullptr; ///< the rows' scroll area; the dialog gives it its rows
        QLabel *NoLibs = nullptr;     ///< the hint shown in the box instead of rows
        QLabel *Busy = nullptr;       ///< the busy text shown in the box's place
        QPushButton *Close = nullptr; ///< ends the dialog
    };
    /** Lays the list frame out as the whole content. */
    TLibListFrame BuildLibListFrame(const char *ALibsName, const char *ABoxName, const char *AScrollName);
    /** The first showing: the dialog asks the service. */
    virtual void DoShow() = 0;
    void showEvent(QShowEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    QWidget *FBusyPart = nullptr;
    bool FShown = false;
};
