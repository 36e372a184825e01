// The HTML export dialog: target folder, scope, open afterwards, and the prototype
// settings of the shared options frame.
#pragma once

#include "UExportHtml.h"

#include <controls/UDialogForm.h>

// Declares the dialog that asks for the settings of an HTML export and returns them by value, so
// the result outlives the dialog.
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFrm_HtmlOptions;
class TProjectManager;
class TVaskCheckBox;

class TFrm_ExportHtml : public TFrm_Dialog
{
    Q_OBJECT
public:
    // The project manager is not owned and may be null; the zip name is then built from an empty
    // title.
    TFrm_ExportHtml(QWidget *AOwner, TProjectManager *AProjectManager);
    TExportHtmlOptions GetExportHtmlOptions() const;

    QLabel *Lab_FilePath = nullptr;
    QLineEdit *Edt_ExportFolder = nullptr;
    QPushButton *Btn_OpenFloder = nullptr;
    QWidget *Lay_Zip = nullptr;
    // Sits in the hidden row and carries the stored choice through; the returned options ignore
    // it.
    TVaskCheckBox *Chk_Zip = nullptr;
    TVaskCheckBox *Chk_OpenFolderAfterExport = nullptr;
    QLabel *Lab_Scope = nullptr;
    QRadioButton *RadioButton_Selected = nullptr;
    QRadioButton *RadioButton_AllProject = nullptr;
    QLabel *Lab_Settings = nullptr;
    QPushButton *Image_Help = nullptr;
    QWidget *Lay_HtmlOptions = nullptr;
    TFrm_HtmlOptions *Frame_HtmlOptions = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;

private:
    QString ZipName() const;
    bool ZipExists(const QString &AFolder) const;
    void Browse();
    void TryOk();

    TProjectManager *FProjectManager = nullptr;
    bool FIsAlreadAlert = false;
    // Set by the first show, which alone loads the stored settings.
    bool FLoaded = false;
};
