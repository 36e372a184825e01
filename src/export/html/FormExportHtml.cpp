/*
 * Collects the settings of an HTML export and hands them back as one options value; the export
 * itself is not started here. The constructor builds the widgets, the first show fills them from
 * the stored export settings, and OK goes through TryOk, which asks its questions, stores the
 * choices and closes with mrOk. GetExportHtmlOptions reads the widgets directly, so the caller has
 * to fetch the options while the dialog still exists.
 */
#include "FormExportHtml.h"

#include "FormExportApp.h"
#include "FormExportSettingDlg.h"
#include "UExportUtils.h"

#include <cloud/publish/FrameHtmlOptions.h>
#include <controls/VaskControls.h>
#include <document/UZorvProjectManager.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UURLHelper.h>
#include <foundation/UMessageTable.h>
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
#include <QVBoxLayout>

TFrm_ExportHtml::TFrm_ExportHtml(QWidget *AOwner, TProjectManager *AProjectManager)
    : TFrm_Dialog(AOwner), FProjectManager(AProjectManager)
{
    setObjectName(QStringLiteral("Frm_ExportHtml"));
    // Two columns of equal stretch: folder, scope and check boxes on the left, the prototype
    // options on the right.
    auto *columns = new QHBoxLayout(ContentArea());
    columns->setContentsMargins(24, 16, 24, 8);
    columns->setSpacing(24);
    auto *form = new QVBoxLayout;
    form->setSpacing(10);
    columns->addLayout(form, 1);

    auto *r = new QHBoxLayout;
    Lab_FilePath = new QLabel(ContentArea());
    Edt_ExportFolder = new QLineEdit(ContentArea());
    Edt_ExportFolder->setObjectName(QStringLiteral("Edt_ExportFolder"));
    Btn_OpenFloder = new QPushButton(ContentArea());
    Btn_OpenFloder->setObjectName(QStringLiteral("Btn_OpenFloder"));
    r->addWidget(Lab_FilePath);
    r->addWidget(Edt_ExportFolder, 1);
    r->addWidget(Btn_OpenFloder);
    form->addLayout(r);

    r = new QHBoxLayout;
    Lab_Scope = new QLabel(ContentArea());
    RadioButton_AllProject = new QRadioButton(ContentArea());
    RadioButton_AllProject->setObjectName(QStringLiteral("RadioButton_AllProject"));
    RadioButton_Selected = new QRadioButton(ContentArea());
    RadioButton_Selected->setObjectName(QStringLiteral("RadioButton_Selected"));
    auto *scope = new QButtonGroup(this);
    scope->addButton(RadioButton_AllProject);
    scope->addButton(RadioButton_Selected);
    r->addWidget(Lab_Scope);
    r->addWidget(RadioButton_AllProject);
    r->addWidget(RadioButton_Selected);
    r->addStretch(1);
    form->addLayout(r);

    // The package is always zipped: the row stays for the remembered choice only.
    Lay_Zip = new QWidget(ContentArea());
    auto *zl = new QHBoxLayout(Lay_Zip);
    zl->setContentsMargins(0, 0, 0, 0);
    Chk_Zip = new TVaskCheckBox(Lay_Zip);
    Chk_Zip->setObjectName(QStringLiteral("Chk_Zip"));
    zl->addWidget(Chk_Zip);
    Lay_Zip->hide();
    form->addWidget(Lay_Zip);
    Chk_OpenFolderAfterExport = new TVaskCheckBox(ContentArea());
    Chk_OpenFolderAfterExport->setObjectName(QStringLiteral("Chk_OpenFolderAfterExport"));
    form->addWidget(Chk_OpenFolderAfterExport);
    form->addStretch(1);

    auto *right = new QVBoxLayout;
    r = new QHBoxLayout;
    Lab_Settings = new QLabel(ContentArea());
    Image_Help = new QPushButton(QStringLiteral("?"), ContentArea());
    Image_Help->setObjectName(QStringLiteral("Image_Help"));
    Image_Help->setFlat(true);
    Image_Help->setFixedSize(20, 20);
    r->addWidget(Lab_Settings);
    r->addWidget(Image_Help);
    r->addStretch(1);
    right->addLayout(r);
    Lay_HtmlOptions = new QWidget(ContentArea());
    Lay_HtmlOptions->setObjectName(QStringLiteral("Lay_HtmlOptions"));
    auto *ol = new QVBoxLayout(Lay_HtmlOptions);
    ol->setContentsMargins(0, 0, 0, 0);
    Frame_HtmlOptions = new TFrm_HtmlOptions(Lay_HtmlOptions);
    Frame_HtmlOptions->SetProjectManager(FProjectManager);
    // Without an open document the options frame is simply not told a platform.
    if (FProjectManager && FProjectManager->Document())
        Frame_HtmlOptions->SetProjectPlatform(FProjectManager->Document()->ProjectParam().Params.ZorvPlatform);
    Frame_HtmlOptions->SetIsOnline(false);
    ol->addWidget(Frame_HtmlOptions);
    right->addWidget(Lay_HtmlOptions, 1);
    columns->addLayout(right, 1);

    SetFormSize(750, 300);
    DoCreateInitia(TDialogButtonTypes{BtOk, BtCancel}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    // Drops the button's existing connections to this dialog, so that a click reaches TryOk alone
    // and a refused question can leave the dialog open. It stands after DoCreateInitia so that
    // connections made there are dropped as well.
    disconnect(ButtonOK(), nullptr, this, nullptr);
    connect(ButtonOK(), &QPushButton::clicked, this, [this] { TryOk(); });
    // OK stays disabled until the folder field holds text. The first show normally enables it,
    // because filling the field fires the textChanged handler connected below.
    ButtonOK()->setEnabled(false);
    InitStringResource();

    // Blanks do not count as a folder: a field holding three spaces trims to nothing and disables
    // OK.
    connect(Edt_ExportFolder, &QLineEdit::textChanged, this,
            [this](const QString &AText) { ButtonOK()->setEnabled(!AText.trimmed().isEmpty()); });
    connect(Btn_OpenFloder, &QPushButton::clicked, this, [this] { Browse(); });
    connect(Image_Help, &QPushButton::clicked, this, [] { OpenURL(TURLHelper::SpriteHelpUrl); });
}

// Sets the captions from the message table. It dereferences the widgets, so the constructor calls
// it only after building them.
void TFrm_ExportHtml::InitStringResource()
{
    SetTitle(MessageTable[msgExportHtml]);
    setWindowTitle(MessageTable[msgExportHtml]);
    Lab_FilePath->setText(MessageTable[msgExportSelectPathCation]);
    Btn_OpenFloder->setText(MessageTable[msgBrowse]);
    Lab_Scope->setText(MessageTable[msgScope]);
    RadioButton_Selected->setText(MessageTable[msgCurrentSelection]);
    RadioButton_AllProject->setText(MessageTable[msgWholeProject]);
    Chk_Zip->setText(MessageTable[msgExportHtmlAfterPackZip]);
    Chk_OpenFolderAfterExport->setText(MessageTable[msgExportCompleteOpenFolder]);
    Lab_Settings->setText(MessageTable[msgExportHtmlPreviewOptions]);
}

void TFrm_ExportHtml::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // Later shows keep what the user has entered; without the flag, hiding and showing the dialog
    // would put the stored settings back.
    if (FLoaded)
        return;
    FLoaded = true;
    const TExportData &data = *GetAppOption()->ExportData();
    Edt_ExportFolder->setText(QDir::toNativeSeparators(ExportStartFolder(data.HtmlTargetDir)));
    (data.IsHtmlScopeAll ? RadioButton_AllProject : RadioButton_Selected)->setChecked(true);
    // The box is hidden, but loading it lets TryOk write the same value back; otherwise accepting
    // the dialog would reset the stored choice to false.
    Chk_Zip->setChecked(data.IsHtmlCompressZip);
    Chk_OpenFolderAfterExport->setChecked(data.IsHtmlAfterOpenFolder);
    Edt_ExportFolder->setFocus();
}

// ExportSource builds its target from the same SafeExportFileTitle call plus ".zip", so the two
// must stay in step, or the replace question would ask about a different file than the export aims
// at. Without a project manager the title is made from an empty name.
QString TFrm_ExportHtml::ZipName() const
{
    return SafeExportFileTitle(FProjectManager ? FProjectManager->Name() : QString()) + QStringLiteral(".zip");
}

bool TFrm_ExportHtml::ZipExists(const QString &AFolder) const
{
    // Anything of that name counts, a folder included, because only existence is tested.
    return QFileInfo::exists(QDir(QDir::fromNativeSeparators(AFolder)).filePath(ZipName()));
}

void TFrm_ExportHtml::Browse()
{
    const QString dir = ExportFileDialogs().ChooseFolder(this, MessageTable[msgSave], Edt_ExportFolder->text());
    // A cancelled chooser returns an empty string; that, or a path that is no folder, leaves the
    // field as it was.
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return;
    // The package is always zipped, so the question is asked whatever the hidden box says.
    if (ZipExists(dir)) {
        TAlert::YesNo(FormatMsg(msgExportHtmlFileExistToReplace, {ZipName()}));
        if (TAlert::LastResult() != arYes)
            return;
        FIsAlreadAlert = true;
    }
    // Reached only when no package of that name is there or the user agreed to replace it, so a No
    // keeps the previous folder in the field.
    Edt_ExportFolder->setText(QDir::toNativeSeparators(dir));
}

// All questions come before the first write to the stored settings, so a No at any of them leaves
// both the dialog open and the settings unchanged.
void TFrm_ExportHtml::TryOk()
{
    if (!ButtonOK()->isEnabled())
        return;
    // Exporting the whole project needs no confirmation; the short-circuit calls the question only
    // for a selection.
    if (RadioButton_Selected->isChecked() && !ConfirmExportOnlySelected())
        return;
    if (!FIsAlreadAlert && ZipExists(Edt_ExportFolder->text().trimmed())) {
        TAlert::YesNo(FormatMsg(msgExportHtmlFileExistToReplace, {ZipName()}) + QStringLiteral("\r\n\r\n") +
                      MessageTable[msgExportHtmlFileExistToOverwrite]);
        if (TAlert::LastResult() != arYes)
            return;
    }
    TExportData &data = *GetAppOption()->ExportData();
    // Stored trimmed and with forward slashes, the reverse of what showEvent displays: on Windows
    // "C:\Out " is kept as "C:/Out".
    data.HtmlTargetDir = QDir::fromNativeSeparators(Edt_ExportFolder->text().trimmed());
    data.IsHtmlScopeAll = RadioButton_AllProject->isChecked();
    data.IsHtmlCompressZip = Chk_Zip->isChecked();
    data.IsHtmlAfterOpenFolder = Chk_OpenFolderAfterExport->isChecked();
    // The options frame saves its own settings, and only once the dialog is being accepted.
    Frame_HtmlOptions->SaveOptions();
    done(mrOk);
}

TExportHtmlOptions TFrm_ExportHtml::GetExportHtmlOptions() const
{
    TExportHtmlOptions o;
    // Converted exactly as in TryOk, so the exported folder equals the remembered one. It is not
    // empty after an accepted dialog, which matters because ExportSource raises an error for an
    // empty target.
    o.TargetFloder = QDir::fromNativeSeparators(Edt_ExportFolder->text().trimmed());
    o.IsOnlyExportSelected = RadioButton_Selected->isChecked();
    // Fixed to true whatever the hidden box holds, so ExportSource takes its zip branch and not
    // the one that writes a folder.
    o.IsCompressZip = true;
    o.IsOpenFloder = Chk_OpenFolderAfterExport->isChecked();
    o.RunCfg = Frame_HtmlOptions->GetHtmlOptions();
    return o;
}
