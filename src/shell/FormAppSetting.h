#pragma once

#include <controls/UDialogForm.h>

#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class TNumberEdit;
class TProjectManager;
class TVaskCheckBox;
class TVaskComboColorBox;
class TVaskRadioButton;
class TVasklabel;
class TZorvPageWorkContainer;
class TZorvPageWorker;

enum TSettingType { StPage, StSystem, StSync };

/**
 * The options dialog: every change is written into the options at once and,
 * when an editor, work area or project is attached, applied to them as well.
 * The options file itself is saved when the program ends.
 */
class TFrmAppSetting : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrmAppSetting(QWidget *AParent = nullptr);

    void SetPageWorker(TZorvPageWorker *AWorker) { FPageWorker = AWorker; }
    void SetProjectManager(TProjectManager *AManager) { FProjectManager = AManager; }
    void SetPageWorkerContainer(TZorvPageWorkContainer *AContainer) { FPageWorkerContainer = AContainer; }
    /** Raised when the link-mark option changes while no editor is attached. */
    std::function<void(QObject *)> OnComLinkFlagVisibleChanged;

    void SwitchAppSetting(TSettingType ASettingType);
    TSettingType CurrentSetting() const { return FCurrent; }
    /** Sets every control from the options (no option is written). */
    void LoadOptions();

    QListWidget *Lst_Control = nullptr;
    QWidget *Lay_Pages = nullptr;
    QWidget *Lay_System = nullptr;
    QWidget *Lay_Sync = nullptr;
    // Edit page
    QWidget *Lay_ShellFrame2 = nullptr;
    QLabel *Lab_ShellFrameTitle = nullptr;
    TVaskCheckBox *Chk_WorkShellFrameDefault = nullptr;
    QWidget *Lay_PageWorkerShellFrame = nullptr;
    TVaskComboColorBox *Cmb_WorkShellFrameFillColor = nullptr;
    TVaskComboColorBox *Cmb_WorkShellFrameStrokeColor = nullptr;
    TVaskComboColorBox *GuideLineColorBox1 = nullptr;
    TVaskCheckBox *Chk_Page_SnapAlign = nullptr;
    TVaskComboColorBox *Ccb_Page_SnapLineColor = nullptr;
    TVaskCheckBox *Chk_Page_SnapToGrid = nullptr;
    TVaskCheckBox *Chk_Page_ShowGrid = nullptr;
    TVaskComboColorBox *Ccb_Page_GridLineColor = nullptr;
    QComboBox *Cmb_Page_GridSize = nullptr;
    TVaskRadioButton *Rb_Page_Transparent = nullptr;
    TVaskRadioButton *Rb_Page_Opacity = nullptr;
    TVaskRadioButton *Rb_Page_Translucent = nullptr;
    TVaskCheckBox *Chk_Page_SelectComIntersect = nullptr;
    TVaskCheckBox *Chk_UseSinglLetterShortcut = nullptr;
    QWidget *Lay_LetterShortcut = nullptr;
    // System page
    TVaskCheckBox *Chk_System_AutoUpdate = nullptr;
    TVaskCheckBox *Chk_ShowStartupForm = nullptr;
    TVaskCheckBox *Chk_DeleteMorePageAlert = nullptr;
    TVaskCheckBox *Chk_Paste = nullptr;
    TVaskCheckBox *Chk_ShowLinks = nullptr;
    TVaskCheckBox *Chk_SystemBackupAlertClean = nullptr;
    QComboBox *Cmb_SystemBackupDirectorySize = nullptr;
    QPushButton *Btn_SystemBackupClean = nullptr;
    TVaskCheckBox *chk_System_AutoBackup = nullptr;
    TNumberEdit *NumberEdit_BackupInternal = nullptr;
    /** How long copies of replaced files stay among the backups (item data: days, 0 for
     *  until the user removes them). */
    QLabel *Lab_KeptBackupAge = nullptr;
    QComboBox *Cmb_KeptBackupAge = nullptr;
    // Sync page
    QCheckBox *Chk_Prompty_with_Open = nullptr;
    QCheckBox *Chk_Prompt_with_Close = nullptr;
    QCheckBox *Chk_Prompt_With_Push = nullptr;
    // Bottom
    TVasklabel *Lab_RestoreDefault = nullptr;
    QPushButton *Btn_Close = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;

private:
    void BuildPages();
    void BuildEditPage(QVBoxLayout *APages);
    void BuildSystemPage(QVBoxLayout *APages);
    void BuildSyncPage(QVBoxLayout *APages);
    void ConnectControls();
    void ConnectSystemControls();
    void ApplyToEditor();
    void RepaintEditor();
    void ApplyShellFrame();
    void ApplyGridSize(const QString &AText);
    void RestoreDefaults();

    QPointer<TZorvPageWorker> FPageWorker;
    TProjectManager *FProjectManager = nullptr;
    QPointer<TZorvPageWorkContainer> FPageWorkerContainer;
    TSettingType FCurrent = StSystem;
    bool FLoading = false;
    QList<QLabel *> FTexts;
};
