/*
 * Tells the user that the phone needs the viewer app and offers three ways on: follow the download
 * link, publish instead, or confirm with OK. The constructor builds the widgets, has
 * InitStringResource fill in their texts, loads the "don't prompt again" state from the
 * application options and only then connects the signals. The caller learns the choice from the
 * dialog result: mrOk from the OK button, mrAbort when publishing was chosen.
 */
#include "FormDownloadApp.h"

#include <controls/VaskControls.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvaneOptions.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// APublish is moved into FPublish and may be empty; the publish button then just closes the dialog
// with mrAbort.
TForm_DownloadApp::TForm_DownloadApp(QWidget *AOwner, TProjectManager *AProjectManager, std::function<void()> APublish)
    : TFrm_Dialog(AOwner), FProjectManager(AProjectManager), FPublish(std::move(APublish))
{
    setObjectName(QStringLiteral("Form_DownloadApp"));
    auto *form = new QVBoxLayout(ContentArea());
    form->setContentsMargins(24, 16, 24, 16);
    form->setSpacing(10);
    Txt_Msg = new QLabel(ContentArea());
    Txt_Msg->setWordWrap(true);
    form->addWidget(Txt_Msg);
    Lbl_Download = new QLabel(ContentArea());
    Lbl_Download->setObjectName(QStringLiteral("Lbl_Download"));
    Lbl_Download->setTextFormat(Qt::RichText);
    Lbl_Download->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    Lbl_Download->setCursor(Qt::PointingHandCursor);
    form->addWidget(Lbl_Download);
    form->addSpacing(8);
    Txt_Publish = new QLabel(ContentArea());
    Txt_Publish->setWordWrap(true);
    Txt_Publish->setStyleSheet(QStringLiteral("color: #888888;"));
    form->addWidget(Txt_Publish);
    auto *publishRow = new QHBoxLayout;
    Btn_Publish = new QPushButton(ContentArea());
    Btn_Publish->setObjectName(QStringLiteral("Btn_Publish"));
    publishRow->addWidget(Btn_Publish);
    publishRow->addStretch(1);
    form->addLayout(publishRow);
    form->addStretch(1);
    auto *bottom = new QHBoxLayout;
    Chk_NoShow = new TVaskCheckBox(ContentArea());
    Chk_NoShow->setObjectName(QStringLiteral("Chk_NoShow"));
    Btn_Helper = new QPushButton(ContentArea());
    Btn_Helper->setObjectName(QStringLiteral("Btn_Helper"));
    Btn_OK = new QPushButton(ContentArea());
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK->setDefault(true);
    bottom->addWidget(Chk_NoShow);
    bottom->addStretch(1);
    bottom->addWidget(Btn_Helper);
    bottom->addWidget(Btn_OK);
    form->addLayout(bottom);

    SetFormSize(460, 260);
    // The button set is empty because the dialog lays out its own bottom row above.
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    InitStringResource();
    // The option says "show the form" while the box says "do not show", so the value is inverted
    // here and again in the toggled handler. Setting it before the connect below keeps this
    // initial load from writing back to the options.
    Chk_NoShow->setChecked(!GetAppOption()->IsShowDownloadAppForm);

    // The label does not open links itself, so a click or key press arrives here as linkActivated.
    // The href text is ignored and the address comes from TURLHelper.
    connect(Lbl_Download, &QLabel::linkActivated, this, [] { OpenURL(TURLHelper::ViewerAppDownloadUrl); });
    connect(Btn_Helper, &QPushButton::clicked, this, [] { OpenURL(TURLHelper::DownloadAppHelpUrl); });
    connect(Btn_OK, &QPushButton::clicked, this, [this] { done(mrOk); });
    // The option changes as soon as the box is toggled, so the choice stays in the options however
    // the dialog is closed afterwards.
    connect(Chk_NoShow, &QCheckBox::toggled, this, [](bool AOn) { GetAppOption()->IsShowDownloadAppForm = !AOn; });
    // The dialog is finished with mrAbort before the callback runs, so publishing does not start
    // with this prompt still up.
    connect(Btn_Publish, &QPushButton::clicked, this, [this] {
        done(mrAbort);
        if (FPublish)
            FPublish();
    });
}

void TForm_DownloadApp::InitStringResource()
{
    SetTitle(MessageTable[msgPrompt]);
    Txt_Msg->setText(MessageTable[msgMobilePreviewDownloadAppTips]);
    // The label shows rich text, so the message is escaped; a "<" or "&" in a translation would
    // otherwise be read as markup.
    Lbl_Download->setText(QStringLiteral("<a href=\"download\">%1</a>").arg(MessageTable[msgMobilePreviewDownloadApp].toHtmlEscaped()));
    Txt_Publish->setText(MessageTable[msgMobilePreviewNoDownloadAppTips]);
    Btn_Publish->setText(MessageTable[msgCloudPublishimmediately]);
    Chk_NoShow->setText(MessageTable[msgDontPromptAgain]);
    Btn_Helper->setText(MessageTable[msgHelp]);
    Btn_OK->setText(MessageTable[msgOK]);
}
