// The demo package dialog: target folder, which packages, control panel, scope.
#pragma once

#include <controls/UDialogForm.h>

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TProjectManager;
class TVaskCheckBox;

struct TExportAppOptions
{
    QString FilePath;
    /** The package of this platform's program (the Linux one here). */
    bool IsExportWin = false;
    bool IsExportMac = false;
    bool IsAfterOpenFloder = false;
    bool IsShowControllerPanel = false;
    bool IsOnlyExportSelected = false;
};

/** Asked before exporting only the selected pages, unless the user said never again;
 *  true when the export may go on. Shared by the demo package and HTML dialogs. */
bool ConfirmExportOnlySelected();

/** A folder for the export dialogs: the remembered one, else the Documents folder. */
QString ExportStartFolder(const QString &ARemembered);

class TFrmExportApp : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrmExportApp(QWidget *AParent = nullptr);
    void SetProjectManager(TProjectManager *AValue) { FProjectManager = AValue; }
    /** The choices, which become the remembered ones. */
    TExportAppOptions GetExportAppOptions();

    QLabel *Lab_FilePath = nullptr;
    QLineEdit *edt_FilePath = nullptr;
    QPushButton *btn_OpenFile = nullptr;
    TVaskCheckBox *chk_CompleteOpenFile = nullptr;
    TVaskCheckBox *Chk_ExportWinExe = nullptr;
    TVaskCheckBox *Chk_ExportMacApp = nullptr;
    QPushButton *Img_HelpMac = nullptr;
    QLabel *Lab_Tip = nullptr;
    TVaskCheckBox *Chk_ShowPanel = nullptr;
    QLabel *Lab_Scope = nullptr;
    QRadioButton *RadioButton_AllProject = nullptr;
    QRadioButton *RadioButton_Selected = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;

private:
    void UpdateOk();
    void TryOk();
    QString ProjectTitle() const;

    TProjectManager *FProjectManager = nullptr;
};
