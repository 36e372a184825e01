/*
 * Builds the small modal prompts around a cloud sync or publish on one shared base dialog, and
 * hands four of them to the sync engine as callbacks. The base constructor lays out the message,
 * link, check box and button row; a derived constructor fills in what it needs and ends with
 * Finish. The static show functions run the dialog modally and return its result code, and some
 * return mrOk without showing it when an option says so. A check box writes to the application
 * options as soon as it is toggled, so the choice stays even if the prompt is then cancelled.
 */
#include "FormSyncPrompts.h"

#include "UCloudManager.h"

#include <foundation/HalvikSystemUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvaneOptions.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Puts each value in turn into the first "%s" still in the text: "File: %s" with {"plan"} gives
// "File: plan". Surplus values are dropped and surplus placeholders stay as they are. The search
// starts from the beginning each time, so with several values a "%s" inside one would be taken by
// the next; the callers here pass a single value.
QString Filled(QString AText, const QStringList &AValues)
{
    for (const QString &v : AValues) {
        const qsizetype at = AText.indexOf(QStringLiteral("%s"));
        if (at < 0)
            break;
        AText.replace(at, 2, v);
    }
    return AText;
}

// The href is only a marker: a QLabel does not open links itself by default but emits
// linkActivated, and each dialog opens its own address there. The text is escaped because the
// label shows it as HTML.
QString HelpLink(const QString &AText)
{
    return QStringLiteral("<a href=\"help\">%1</a>").arg(AText.toHtmlEscaped());
}

} // namespace

// The message has stretch 1 and takes the spare height; below it come the link, then the check box
// on the left and the buttons on the right. The button row is still empty here and is filled by
// AddButton.
TSyncPromptDialog::TSyncPromptDialog(QWidget *AParent, int AWidth, int AHeight)
    : TFrm_Dialog(AParent)
{
    auto *root = new QVBoxLayout(ContentArea());
    root->setContentsMargins(30, 16, 30, 16);
    Txt_Message = new QLabel(ContentArea());
    Txt_Message->setObjectName(QStringLiteral("Txt_Message"));
    Txt_Message->setWordWrap(true);
    Txt_Message->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    Lab_Link = new QLabel(ContentArea());
    Lab_Link->setObjectName(QStringLiteral("Lab_Link"));
    // Hidden until a dialog gives it a text and shows it, so prompts without a link leave no gap.
    Lab_Link->hide();
    Chk_NoPrompt = new QCheckBox(ContentArea());
    Chk_NoPrompt->setObjectName(QStringLiteral("Chk_NoPrompt"));
    Lay_Buttons = new QWidget(ContentArea());
    auto *buttons = new QHBoxLayout(Lay_Buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    root->addWidget(Txt_Message, 1);
    root->addWidget(Lab_Link);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Chk_NoPrompt);
    bottom->addStretch(1);
    bottom->addWidget(Lay_Buttons);
    root->addLayout(bottom);
    SetFormSize(AWidth, AHeight);
}

// A click ends the dialog with AResult, which exec() then returns. The buttons stand in the order
// of the calls.
QPushButton *TSyncPromptDialog::AddButton(const QString &AName, const QString &AText, int AResult, bool AHighlight)
{
    auto *button = new QPushButton(AText, Lay_Buttons);
    button->setObjectName(AName);
    button->setMinimumSize(80, 30);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would press one of
    // them; here the keys are governed by the set handed to Finish.
    button->setAutoDefault(false);
    if (AHighlight)
        button->setStyleSheet(QStringLiteral("QPushButton { background: #E53935; color: white; border: none; }"));
    Lay_Buttons->layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, AResult] { done(AResult); });
    return button;
}

// Comes last in every constructor here, once the message and the buttons are in place.
void TSyncPromptDialog::Finish(const QString &ATitle, TDialogShortKeyTypes AShortKeys)
{
    SetTitle(ATitle);
    DoCreateInitia(TDialogButtonTypes{}, AShortKeys, true);
}

// ---------------------------------------------------------------- save prompt

TFrmSavePromptWithSync::TFrmSavePromptWithSync(QWidget *AParent)
    : TSyncPromptDialog(AParent, 550, 240)
{
    Txt_Message->setText(MessageTable[msgCloudBeforeSyncNeedSaveProject]);
    Chk_NoPrompt->setText(MessageTable[msgCloudUploadSavePromptAlert]);
    // The option says "prompt" and the box says "do not prompt", hence the negation here and in
    // the handler. The box is set before the signal is connected, so showing the prompt writes
    // nothing back.
    Chk_NoPrompt->setChecked(!GetAppOption()->IsPromptSyncWithUpload);
    connect(Chk_NoPrompt, &QCheckBox::toggled, this,
            [](bool AChecked) { GetAppOption()->IsPromptSyncWithUpload = !AChecked; });
    AddButton(QStringLiteral("Btn_Yes"), MessageTable[msgYes], mrYes, true);
    // No ends with mrCancel, which the engine takes as a refusal, so the sync stops rather than
    // going on unsaved.
    AddButton(QStringLiteral("Btn_No"), MessageTable[msgNo], mrCancel);
    Finish(MessageTable[msgPrompt], TDialogShortKeyTypes{StReturn, StEscape});
}

// Keeps the answer in a static member for LastResult. The Return key yields mrOk, which is turned
// into mrYes, so callers of LastResult see one code for consent.
int TFrmSavePromptWithSync::Show(QWidget *AParent)
{
    TFrmSavePromptWithSync dialog(AParent);
    FLastResult = dialog.exec();
    // Return answers Yes, as the highlighted button.
    if (FLastResult == mrOk)
        FLastResult = mrYes;
    return FLastResult;
}

// ---------------------------------------------------------------- version notice

TForm_VersionUpgradeTips::TForm_VersionUpgradeTips(QWidget *AParent, TSyncType AType)
    : TSyncPromptDialog(AParent, 700, 550)
{
    const QString before =
        AType == StRelease ? MessageTable[msgCloudBeforePublish] : MessageTable[msgCloudBeforeSync];
    // The values are filled in before escaping, so they are escaped with the sentence. The
    // two-argument arg() replaces both places in one pass, so a "%2" inside the first text is not
    // taken for a placeholder.
    Txt_Message->setText(QStringLiteral("<h3>%1</h3><p>%2</p>")
                             .arg(Filled(MessageTable[msgCloudBeforeYouShouldKnow], {before}).toHtmlEscaped(),
                                  Filled(MessageTable[msgCloudBefore23ProjectInfo], {ClientVersion()}).toHtmlEscaped()));
    Lab_Link->setText(HelpLink(MessageTable[msgCloudBeforeSeeMore]));
    Lab_Link->show();
    connect(Lab_Link, &QLabel::linkActivated, this, [] { OpenURL(TURLHelper::CloudNamesHelpUrl); });
    Chk_NoPrompt->setText(MessageTable[msgDontPromptAgain]);
    Chk_NoPrompt->setChecked(GetAppOption()->Cloud()->NoShowUpgradePolicy());
    // Here the box and the option have the same sense, so the value passes through unnegated.
    connect(Chk_NoPrompt, &QCheckBox::toggled, this,
            [](bool AChecked) { GetAppOption()->Cloud()->SetNoShowUpgradePolicy(AChecked); });
    AddButton(QStringLiteral("Btn_YesIKnow"), MessageTable[msgYesIKnow], mrYes, true);
    Finish(MessageTable[msgPrompt], TDialogShortKeyTypes{});
}

// The "seen" and "unseen" answers differ, mrYes and mrOk, but the engine accepts both as consent.
int TForm_VersionUpgradeTips::Show(QWidget *AParent, TSyncType AType)
{
    if (GetAppOption()->Cloud()->NoShowUpgradePolicy())
        return mrOk;
    TForm_VersionUpgradeTips dialog(AParent, AType);
    return dialog.exec();
}

// ---------------------------------------------------------------- name notice

TForm_ProjectNameConflict::TForm_ProjectNameConflict(QWidget *AParent, const QString &AKey, const QString &ARootName,
                                                     const QString &AFileName)
    : TSyncPromptDialog(AParent, 600, 420)
{
    // The four-argument arg() substitutes in one pass, so a project or file name that contains
    // "%1" stays as it is. Both names are escaped, since the label renders this text as HTML.
    Txt_Message->setText(QStringLiteral("<p>%1</p><p>%2<br>%3</p><p>%4</p>")
                             .arg(MessageTable[msgCloudYourProjectInfo].toHtmlEscaped(),
                                  Filled(MessageTable[msgCloudYourProjectFileName], {AFileName}).toHtmlEscaped(),
                                  Filled(MessageTable[msgCloudYourProjectRootName], {ARootName}).toHtmlEscaped(),
                                  Filled(MessageTable[msgCloudYourProjectNameCompareInfo], {ARootName}).toHtmlEscaped()));
    Lab_Link->setText(HelpLink(MessageTable[msgCloudPublishHelp]));
    Lab_Link->show();
    connect(Lab_Link, &QLabel::linkActivated, this, [] { OpenURL(TURLHelper::CloudNamesHelpUrl); });
    Chk_NoPrompt->setText(MessageTable[msgDontPromptAgain]);
    // AKey is captured by value: the handler runs after the constructor has returned.
    connect(Chk_NoPrompt, &QCheckBox::toggled, this, [AKey](bool AChecked) {
        // Only a tick is remembered: the list keeps names, not flags.
        if (AChecked)
            GetAppOption()->Cloud()->SetIsShow(AKey, true);
    });
    AddButton(QStringLiteral("Btn_YesIKnow"), MessageTable[msgYesIKnow], mrOk, true);
    Finish(MessageTable[msgPrompt], TDialogShortKeyTypes{});
}

int TForm_ProjectNameConflict::ShowTips(QWidget *AParent, const QString &AKey, const QString &ARootName,
                                        const QString &AFileName)
{
    if (!GetAppOption()->Cloud()->GetIsShow(AKey))
        return mrOk;
    TForm_ProjectNameConflict dialog(AParent, AKey, ARootName, AFileName);
    return dialog.exec();
}

// ---------------------------------------------------------------- publish introduction

TForm_CloundInfo::TForm_CloundInfo(QWidget *AParent)
    : TSyncPromptDialog(AParent, 600, 300)
{
    Txt_Message->setText(MessageTable[msgUserUpgradePublishTip]);
    Lab_Link->setText(HelpLink(MessageTable[msgCloudPublishHelp]));
    Lab_Link->show();
    connect(Lab_Link, &QLabel::linkActivated, this, [] { OpenURL(TURLHelper::CloudProjectHelpUrl); });
    Chk_NoPrompt->setText(MessageTable[msgDontPromptAgain]);
    // Ticking clears the option that TSyncManager::Execute reads before it asks for this prompt;
    // ShowInfo itself does not check it.
    connect(Chk_NoPrompt, &QCheckBox::toggled, this,
            [](bool AChecked) { GetAppOption()->IsShowCloudInfoForm = !AChecked; });
    AddButton(QStringLiteral("Btn_OK"), MessageTable[msgOK], mrOk, true);
    AddButton(QStringLiteral("Btn_Cancel"), MessageTable[msgCancel], mrCancel);
    Finish(MessageTable[msgPrompt], TDialogShortKeyTypes{StReturn, StEscape});
}

// The platform is unnamed because the text does not depend on it; it is there to fit the
// PublishIntroduction callback.
int TForm_CloundInfo::ShowInfo(QWidget *AParent, TZorvPlatform)
{
    TForm_CloundInfo dialog(AParent);
    return dialog.exec();
}

// ---------------------------------------------------------------- old cloud project

TForm_UpgradeCloudProject::TForm_UpgradeCloudProject()
    : TSyncPromptDialog(nullptr, 600, 260)
{
    // Set before exec() starts its event loop, so a call to Show made from within that loop finds
    // it set.
    FShowing = true;
    // The message holds its line breaks as the four characters \r\n, which become one real
    // newline. replace() works in place, hence the copy.
    Txt_Message->setText(QString(MessageTable[msgCloudProjectUpgradeTips]).replace(QStringLiteral("\\r\\n"), QStringLiteral("\n")));
    Chk_NoPrompt->hide();
    AddButton(QStringLiteral("Btn_DownloadAndOpen"), MessageTable[msgCloudDownloadAndOpen], mrOk, true);
    // A third answer besides OK and Cancel, so the caller can tell "go on without downloading"
    // from both.
    AddButton(QStringLiteral("Btn_Continue"), MessageTable[msgCloudContinue], mrContinue);
    AddButton(QStringLiteral("Btn_Cancel"), MessageTable[msgCancel], mrCancel);
    Finish(MessageTable[msgPrompt], TDialogShortKeyTypes{StReturn, StEscape});
}

// Clearing the flag in the destructor covers each way out of Show, an exception included.
TForm_UpgradeCloudProject::~TForm_UpgradeCloudProject()
{
    FShowing = false;
}

int TForm_UpgradeCloudProject::Show()
{
    if (FShowing)
        return 0;
    TForm_UpgradeCloudProject dialog;
    return dialog.exec();
}

// ---------------------------------------------------------------- the engine's prompts

TSyncPrompts TSyncPrompts::Dialogs(QWidget *AMainForm)
{
    // The callbacks may outlive the main form. The QPointer then turns null and the prompts open
    // without a parent instead of using a dangling pointer.
    const QPointer<QWidget> owner(AMainForm);
    TSyncPrompts prompts;
    prompts.SavePrompt = [owner] { return TFrmSavePromptWithSync::Show(owner); };
    prompts.VersionNotice = [owner](TSyncType AType) { return TForm_VersionUpgradeTips::Show(owner, AType); };
    prompts.NameNotice = [owner](const QString &AKey, const QString &ARoot, const QString &AFile) {
        return TForm_ProjectNameConflict::ShowTips(owner, AKey, ARoot, AFile);
    };
    prompts.PublishIntroduction = [owner](TZorvPlatform APlatform) { return TForm_CloundInfo::ShowInfo(owner, APlatform); };
    return prompts;
}
