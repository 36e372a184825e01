/*
 * Collects the choices for a project's demo packages in a dialog and keeps them as the defaults
 * for the next time. The constructor builds the controls, fills them from the shared export data
 * and only then connects the signals that keep the OK button in step with the form. Accepting goes
 * through TryOk, which asks about a partial export and about files it would replace before it
 * closes the dialog with mrOk. No package is written here: the caller gets the options from
 * GetExportAppOptions, which also stores them in the export data.
 */
#include "FormExportApp.h"

#include "FormExportSettingDlg.h"
#include "UExportAppResource.h"

#include <controls/VaskControls.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation_ui/UZorvHints.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

// The answer about asking again is stored only together with a Yes; after another answer the flag
// keeps its value and the next export asks again. Once the stored flag is false, the function
// returns true without a dialog.
bool ConfirmExportOnlySelected()
{
    TExportData &data = *GetAppOption()->ExportData();
    if (!data.IsAppScopeSelectedPromptAgain)
        return true;
    bool again = true;
    if (TAlert::PromptAgain(TDialogButtonTypes{BtYes, BtNo}, MessageTable[msgExportAppOnlySelectedAlert], again) !=
        arYes)
        return false;
    data.IsAppScopeSelectedPromptAgain = again;
    return true;
}

QString ExportStartFolder(const QString &ARemembered)
{
    return ARemembered.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : ARemembered;
}

namespace {

// Adding the row to AForm hands over its ownership, so callers fill the returned layout and do not
// delete it.
QHBoxLayout *Row(QVBoxLayout *AForm)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    AForm->addLayout(row);
    return row;
}

} // namespace

TFrmExportApp::TFrmExportApp(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FrmExportApp"));
    auto *form = new QVBoxLayout(ContentArea());
    form->setContentsMargins(24, 16, 24, 8);
    form->setSpacing(10);

    QHBoxLayout *r = Row(form);
    Lab_FilePath = new QLabel(ContentArea());
    edt_FilePath = new QLineEdit(ContentArea());
    edt_FilePath->setObjectName(QStringLiteral("edt_FilePath"));
    btn_OpenFile = new QPushButton(ContentArea());
    btn_OpenFile->setObjectName(QStringLiteral("btn_OpenFile"));
    r->addWidget(Lab_FilePath);
    r->addWidget(edt_FilePath, 1);
    r->addWidget(btn_OpenFile);

    r = Row(form);
    Chk_ExportWinExe = new TVaskCheckBox(ContentArea());
    Chk_ExportWinExe->setObjectName(QStringLiteral("Chk_ExportWinExe"));
    Chk_ExportMacApp = new TVaskCheckBox(ContentArea());
    Chk_ExportMacApp->setObjectName(QStringLiteral("Chk_ExportMacApp"));
    Img_HelpMac = new QPushButton(ContentArea());
    Img_HelpMac->setObjectName(QStringLiteral("Img_HelpMac"));
    Img_HelpMac->setFlat(true);
    Img_HelpMac->setText(QStringLiteral("?"));
    Img_HelpMac->setFixedSize(20, 20);
    r->addWidget(Chk_ExportWinExe);
    r->addSpacing(24);
    r->addWidget(Chk_ExportMacApp);
    r->addWidget(Img_HelpMac);
    r->addStretch(1);

    Lab_Tip = new QLabel(ContentArea());
    Lab_Tip->setWordWrap(true);
    Lab_Tip->setStyleSheet(QStringLiteral("color: #888888;"));
    form->addWidget(Lab_Tip);

    r = Row(form);
    Lab_Scope = new QLabel(ContentArea());
    RadioButton_AllProject = new QRadioButton(ContentArea());
    RadioButton_AllProject->setObjectName(QStringLiteral("RadioButton_AllProject"));
    RadioButton_Selected = new QRadioButton(ContentArea());
    RadioButton_Selected->setObjectName(QStringLiteral("RadioButton_Selected"));
    // The group makes the two scope buttons exclusive, so the code below has to check only one of
    // them.
    auto *scope = new QButtonGroup(this);
    scope->addButton(RadioButton_AllProject);
    scope->addButton(RadioButton_Selected);
    r->addWidget(Lab_Scope);
    r->addWidget(RadioButton_AllProject);
    r->addWidget(RadioButton_Selected);
    r->addStretch(1);

    r = Row(form);
    Chk_ShowPanel = new TVaskCheckBox(ContentArea());
    Chk_ShowPanel->setObjectName(QStringLiteral("Chk_ShowPanel"));
    chk_CompleteOpenFile = new TVaskCheckBox(ContentArea());
    chk_CompleteOpenFile->setObjectName(QStringLiteral("chk_CompleteOpenFile"));
    r->addWidget(Chk_ShowPanel);
    r->addSpacing(24);
    r->addWidget(chk_CompleteOpenFile);
    r->addStretch(1);
    form->addStretch(1);

    SetFormSize(640, 320);
    DoCreateInitia(TDialogButtonTypes{BtOk, BtCancel}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    // Cuts the connections from the OK button to this dialog that the base set-up may have made,
    // so a click goes through TryOk and its questions. It has to come after DoCreateInitia.
    disconnect(ButtonOK(), nullptr, this, nullptr);
    connect(ButtonOK(), &QPushButton::clicked, this, [this] { TryOk(); });
    ButtonOK()->setEnabled(false);
    // Needs the labels, check boxes and buttons to exist already, since it writes to them without
    // a null check.
    InitStringResource();

    const TExportData &data = *GetAppOption()->ExportData();
    // The field shows the path with the platform's separators; TryOk and GetExportAppOptions
    // convert it back before they use it.
    edt_FilePath->setText(QDir::toNativeSeparators(ExportStartFolder(data.AppTargetDir)));
    chk_CompleteOpenFile->setChecked(data.IsAppAfterOpenFolder);
    Chk_ExportWinExe->setChecked(data.IsAppExportWinApp);
    // The Mac bundle is made from a template that only some installations carry.
    const bool mac = TZorvExportAppResource::HasMacTemplate();
    Chk_ExportMacApp->setEnabled(mac);
    // Without a template the box is cleared whatever was remembered, so UpdateOk cannot count it
    // as a chosen package.
    Chk_ExportMacApp->setChecked(mac && data.IsAppExportMacApp);
    Chk_ShowPanel->setChecked(data.IsAppShowControllerPanel);
    (data.IsAppScopeAll ? RadioButton_AllProject : RadioButton_Selected)->setChecked(true);

    // Connected after the initial values are in place, so filling the form does not run UpdateOk
    // for each control; the single call at the end sets the button's first state.
    connect(edt_FilePath, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    for (QCheckBox *c : {static_cast<QCheckBox *>(Chk_ExportWinExe), static_cast<QCheckBox *>(Chk_ExportMacApp),
                         static_cast<QCheckBox *>(Chk_ShowPanel)})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateOk(); });
    connect(btn_OpenFile, &QPushButton::clicked, this, [this] {
        const QString dir =
            ExportFileDialogs().ChooseFolder(this, MessageTable[msgExportSelectPathCation], edt_FilePath->text());
        // An empty result leaves the path that is already in the field.
        if (!dir.isEmpty())
            edt_FilePath->setText(QDir::toNativeSeparators(dir));
    });
    connect(Img_HelpMac, &QPushButton::clicked, this, [] { OpenURL(TURLHelper::ExportAppMacHelpUrl); });
    UpdateOk();
}

void TFrmExportApp::InitStringResource()
{
    SetTitle(MessageTable[msgExportAppCation]);
    Lab_FilePath->setText(MessageTable[msgExportSelectPathCation]);
    btn_OpenFile->setText(MessageTable[msgBrowse]);
    Lab_Tip->setText(MessageTable[msgExportAppTip]);
    Chk_ExportWinExe->setText(MessageTable[msgExportAppLinuxProgram]);
    Chk_ExportMacApp->setText(MessageTable[msgExportAppMacApp]);
    Chk_ShowPanel->setText(MessageTable[msgExportHtmlShowControlPanel]);
    chk_CompleteOpenFile->setText(MessageTable[msgExportCompleteOpenFolder]);
    Lab_Scope->setText(MessageTable[msgScope]);
    RadioButton_Selected->setText(MessageTable[msgCurrentSelection]);
    RadioButton_AllProject->setText(MessageTable[msgWholeProject]);
}

void TFrmExportApp::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    GetHintManager()->SetHint(Img_HelpMac, MessageTable[msgExportAppDemoCannotRunOnMac]);
}

// OK needs a path that is not just white space and at least one chosen package. A path of three
// spaces keeps the button disabled even with both boxes checked; whether the folder exists is not
// tested here.
void TFrmExportApp::UpdateOk()
{
    ButtonOK()->setEnabled(!edt_FilePath->text().trimmed().isEmpty() &&
                           (Chk_ExportWinExe->isChecked() || Chk_ExportMacApp->isChecked()));
}

QString TFrmExportApp::ProjectTitle() const
{
    // Has to give the same name that packing uses, or TryOk would look for the wrong files.
    return FProjectManager ? TZorvExportAppResource::PackageName(FProjectManager) : QStringLiteral("demo");
}

// Each question can end the attempt with the dialog still open and the choices intact. The scope
// is asked about first, then the existing files; mrOk is reached only when neither was declined.
void TFrmExportApp::TryOk()
{
    if (!ButtonOK()->isEnabled())
        return;
    if (RadioButton_Selected->isChecked() && !ConfirmExportOnlySelected())
        return;
    const QDir folder(QDir::fromNativeSeparators(edt_FilePath->text().trimmed()));
    QStringList existing;
    // For a project named plan the files looked for are plan-Linux.zip and plan-Mac.zip; a name is
    // listed in the question only when its box is checked and the file exists.
    const QString linuxName = ProjectTitle() + QStringLiteral("-Linux.zip");
    const QString macName = ProjectTitle() + QStringLiteral("-Mac.zip");
    if (Chk_ExportWinExe->isChecked() && QFileInfo::exists(folder.filePath(linuxName)))
        existing << linuxName;
    if (Chk_ExportMacApp->isChecked() && QFileInfo::exists(folder.filePath(macName)))
        existing << macName;
    if (!existing.isEmpty()) {
        TAlert::YesNo(FormatMsg(msgExportHtmlFileExistToReplace, {existing.join(u',')}) + QStringLiteral("\r\n\r\n") +
                      MessageTable[msgExportHtmlFileExistToOverwrite]);
        if (TAlert::LastResult() != arYes)
            return;
    }
    done(mrOk);
}

// Besides reading the controls, this overwrites the remembered choices in the shared export data.
// Call it for an accepted dialog, not to peek at the form.
TExportAppOptions TFrmExportApp::GetExportAppOptions()
{
    TExportAppOptions o;
    o.FilePath = QDir::fromNativeSeparators(edt_FilePath->text().trimmed());
    o.IsExportWin = Chk_ExportWinExe->isChecked();
    o.IsExportMac = Chk_ExportMacApp->isChecked();
    o.IsAfterOpenFloder = chk_CompleteOpenFile->isChecked();
    o.IsShowControllerPanel = Chk_ShowPanel->isChecked();
    o.IsOnlyExportSelected = !RadioButton_AllProject->isChecked();
    TExportData &data = *GetAppOption()->ExportData();
    data.AppTargetDir = o.FilePath;
    data.IsAppExportWinApp = o.IsExportWin;
    // A disabled box is unchecked for lack of a template, not by the user's choice; skipping it
    // keeps the remembered Mac choice for a run in which the template is present.
    if (Chk_ExportMacApp->isEnabled())
        data.IsAppExportMacApp = o.IsExportMac;
    data.IsAppAfterOpenFolder = o.IsAfterOpenFloder;
    data.IsAppShowControllerPanel = o.IsShowControllerPanel;
    data.IsAppScopeAll = !o.IsOnlyExportSelected;
    return o;
}
