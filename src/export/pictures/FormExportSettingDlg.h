// The image export dialog: target folder, scope, format and what the pictures
// contain, with a live preview of the open page; remembers every choice.
#pragma once

#include <export/UExportUtils.h>

#include <controls/UDialogForm.h>
#include <editor/UPageExport.h>

#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;
class TProjectManager;
class TZorvAbstractNode;
class TZorvPageWorker;

/** The folder and file choosers of the export dialogs (tests script them). */
class IExportFileDialogs
{
public:
    virtual ~IExportFileDialogs() = default;
    /** A folder, or empty when the user cancelled. */
    virtual QString ChooseFolder(QWidget *AParent, const QString &ATitle, const QString &AStart) = 0;
    /** A file to write, or empty when the user cancelled. */
    virtual QString ChooseSaveFile(QWidget *AParent, const QString &ATitle, const QString &AStart,
                                   const QString &AFilter) = 0;
};

/** The choosers in use (the system's own unless replaced). */
IExportFileDialogs &ExportFileDialogs();
/** Replaces the choosers (not owned; null puts the system's back); returns the previous (null: the system's). */
IExportFileDialogs *SetExportFileDialogs(IExportFileDialogs *ADialogs);

class TExportSettingDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TExportSettingDlg(QWidget *AParent = nullptr);
    ~TExportSettingDlg() override;

    /** The page editor whose platform picks the rows and whose page the preview shows (not owned). */
    void SetPageWorker(TZorvPageWorker *AValue);
    /** The project whose pages are exported (not owned); applies the scope. */
    void SetProjectManager(TProjectManager *AValue);

    TExportPictureSetting GetSetting() const;
    /** The nodes the export walks: the selected pages, or the project's main module. */
    QList<TZorvAbstractNode *> ExportNodes() const;
    void SaveToHistory();
    int PageNumbers() const { return FPageNumbers; }
    TProjectTreeScope ExportScope() const { return FExportScope; }
    /** How often the preview was painted (tests). */
    int PreviewCount() const { return FPreviewCount; }

    QLineEdit *edt_FilePath = nullptr;
    QPushButton *btn_OpenFile = nullptr;
    QLabel *Lab_FilePath = nullptr, *Lab_Scope = nullptr, *Lab_Scale = nullptr, *Lab_Format = nullptr,
           *Lab_Quality = nullptr, *Lab_Margin = nullptr;
    QRadioButton *RadioButton_Selected = nullptr, *RadioButton_AllProject = nullptr;
    QCheckBox *Chk_ContianChildPage = nullptr, *chk_Transparent = nullptr, *chk_OpenFolder = nullptr,
              *Chk_ShowFrame = nullptr, *chk_AutoSort = nullptr, *Chk_AddBorder = nullptr,
              *chk_IncludeOverComs = nullptr, *chk_IncludeCommentCom = nullptr, *Chk_OverrideSave = nullptr,
              *Chk_ExportEffectiveArea = nullptr;
    QRadioButton *Rb_IOS = nullptr, *Rb_Android = nullptr;
    QRadioButton *RadioBtn_OneScale = nullptr, *RadioBtn_TwoScale = nullptr, *RadioBtn_ThreeScale = nullptr;
    QRadioButton *Rb_PNG = nullptr, *Rb_JPG = nullptr;
    QSpinBox *LSB_Quality = nullptr;
    QSpinBox *SpinBox_MarginTop = nullptr, *SpinBox_MarginBottom = nullptr, *SpinBox_MarginLeft = nullptr,
             *SpinBox_MarginRight = nullptr;
    QLabel *Img_Preview = nullptr;
    QWidget *Rect_Preview = nullptr;
    /** The rows the platform shows or hides. */
    QWidget *Row_Shell = nullptr, *Row_Border = nullptr, *Row_Scale = nullptr, *Row_Effective = nullptr,
            *Row_MarginTopBottom = nullptr, *Row_MarginLeftRight = nullptr, *Row_Quality = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;
    /** Return presses OK only while it is enabled. */
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    TZorvPlatform Platform() const;
    bool IsPhoneLike() const;
    bool IsPhoneOrPad() const;
    void BuildRows(QWidget *ALeft, QVBoxLayout *AForm);
    void ConnectControls();
    void LoadHistory();
    void UpdateScope();
    void ScopeChanged();
    void RefreshPreview();
    void ShellChanged();
    void FormatChanged();
    void EffectiveAreaChanged();
    /** The choices a platform's pictures do not follow show the platform's value and are off. */
    void FixChoicesThatChangeNothing();
    double ChosenScale() const;

    QPointer<TZorvPageWorker> FPageWorker;
    double FZoomScale = 1;
    TProjectTreeScope FExportScope = esSelNodes;
    int FPageNumbers = 0;
    TExportOptions FOptions;
    bool IsShow = false;
    QString Extension = QStringLiteral(".png");
    TProjectManager *FProjectManager = nullptr;
    bool FLoading = false;
    bool FPreviewHooked = false;
    int FPreviewCount = 0;
};
