/*
 * Builds and drives the dialog that follows a publish. The constructor creates a QR code column
 * and a column with the key, addresses and actions, and wires the buttons; SetPublishParam then
 * fills them and hides the phone parts for other platforms. Show runs these steps in order and
 * blocks until the dialog closes. The values kept by SetPublishParam feed two child dialogs: the
 * options dialog may replace the share password, and a review dialog opened afterwards gets the
 * new one.
 */
#include "FormReleaseAlert.h"

#include "FormSendReview.h"
#include "FormShareOptions.h"
#include "UTeamRecords.h"

#include <controls/UDialogRows.h>
#include <controls/UPromptWindows.h>
#include <controls/USysUtilsUi.h>
#include <controls/VaskQRCode.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One slot for the options dialog on screen: ShowOptions fills and empties it, ShareOptionsShown
// reads it. The QPointer also turns null by itself if the dialog is destroyed while still
// registered.
QPointer<TForm_ShareOptions> &ShownOptions()
{
    static QPointer<TForm_ShareOptions> shown;
    return shown;
}

// AWidth is a minimum, not a fixed width: 70 gives at least 70 pixels and lets a longer caption
// widen the button, while 0 leaves the width to the layout.
QPushButton *Button(QWidget *AParent, const char *AName, int AWidth = 0)
{
    auto *b = new QPushButton(AParent);
    b->setObjectName(QLatin1String(AName));
    // Keeps Return from pressing whichever button has the focus; the constructor names the
    // dialog's shortcut keys in DoCreateInitia.
    b->setAutoDefault(false);
    b->setFixedHeight(28);
    if (AWidth > 0)
        b->setMinimumWidth(AWidth);
    return b;
}

// Read-only rather than disabled, so the text can still be selected and copied by hand.
QLineEdit *ReadOnlyEdit(QWidget *AParent, const char *AName)
{
    auto *e = new QLineEdit(AParent);
    e->setObjectName(QLatin1String(AName));
    e->setReadOnly(true);
    e->setFixedHeight(28);
    return e;
}

// Either positive result counts as acceptance, whether the dialog ended with mrOk or mrYes.
bool Confirmed(int AResult)
{
    return AResult == mrOk || AResult == mrYes;
}

} // namespace

// The order matters: both Build methods and the bottom row must have created their widgets before
// the connects and InitStringResource use them, since neither checks for null.
TFrm_ReleaseAlert::TFrm_ReleaseAlert(QWidget *AOwner)
    : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_ReleaseAlert"));
    QWidget *content = ContentArea();
    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(24, 16, 24, 16);
    root->setSpacing(10);

    Txt_Msg = new QLabel(content);
    Txt_Msg->setObjectName(QStringLiteral("Txt_Msg"));
    QFont big = Txt_Msg->font();
    // Scales the inherited size, so a 10 point default becomes 13 points.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    Txt_Msg->setFont(big);
    root->addWidget(Txt_Msg);

    auto *body = new QHBoxLayout;
    body->setSpacing(16);
    root->addLayout(body, 1);

    BuildQRCodeColumn(content, body);

    Splitter = new QWidget(content);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setFixedWidth(1);
    Splitter->setAttribute(Qt::WA_StyledBackground);
    Splitter->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    body->addWidget(Splitter);

    auto *share = new QVBoxLayout;
    share->setSpacing(8);
    body->addLayout(share, 1);

    BuildShareColumn(content, share);
    // Takes up the spare height, so the rows stay together at the top even when Lay_Key is hidden.
    share->addStretch(1);

    auto *bottom = new QHBoxLayout;
    Btn_Helper = Button(content, "Btn_Helper", 70);
    Btn_Close = Button(content, "Btn_Close", 86);
    DialogRows::Fill(bottom, {Btn_Helper, nullptr, Btn_Close});
    root->addLayout(bottom);

    // The lambdas read the edits and FShareURL at the click, not now. That is why they can be
    // wired here, before SetPublishParam has supplied any value.
    connect(Btn_CopyKey, &QPushButton::clicked, this, [this] { CopyText(Edt_Key->text()); });
    connect(Btn_CopyHtmlURL, &QPushButton::clicked, this, [this] { CopyText(FShareURL); });
    connect(Btn_CheckHtml, &QPushButton::clicked, this, [this] { OpenWebAddress(FShareURL); });
    connect(Btn_CheckView, &QPushButton::clicked, this, [this] { OpenWebAddress(Edt_URL->text()); });
    connect(Btn_Helper, &QPushButton::clicked, this, [this] { OpenWebAddress(TURLHelper::CloudProjectHelpUrl); });
    connect(Btn_OptionSetting, &QPushButton::clicked, this, [this] { ShowOptions(); });
    connect(Btn_Review, &QPushButton::clicked, this, [this] { ShowReview(); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrOk); });

    // Only a starting height; SetPublishParam chooses the final one by platform.
    SetFormSize(640, PhoneHeight);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StReturn, StEscape}, true);
    InitStringResource();
}

/** The code a phone scans to open the project, at the top of its column. */
void TFrm_ReleaseAlert::BuildQRCodeColumn(QWidget *AContent, QHBoxLayout *ABody)
{
    Lay_QRCode = new QWidget(AContent);
    Lay_QRCode->setObjectName(QStringLiteral("Lay_QRCode"));
    Lay_QRCode->setFixedWidth(200);
    auto *qrColumn = new QVBoxLayout(Lay_QRCode);
    qrColumn->setContentsMargins(0, 0, 0, 0);
    Lay_QRCode_Content = new QWidget(Lay_QRCode);
    Lay_QRCode_Content->setObjectName(QStringLiteral("Lay_QRCode_Content"));
    auto *qrFill = new QVBoxLayout(Lay_QRCode_Content);
    qrFill->setContentsMargins(0, 0, 0, 0);
    FQRCode = new TVaskQRCode(Lay_QRCode_Content);
    FQRCode->setObjectName(QStringLiteral("FQRCode"));
    // The code is 180 wide and centred in a column fixed at 200 without margins, which leaves 10
    // pixels on each side.
    FQRCode->setFixedSize(180, 180);
    qrFill->addWidget(FQRCode, 0, Qt::AlignHCenter | Qt::AlignTop);
    qrFill->addStretch(1);
    qrColumn->addWidget(Lay_QRCode_Content, 1);
    ABody->addWidget(Lay_QRCode);
}

/** The key and its help, the project's address and the published page's, and what can be done with it. */
void TFrm_ReleaseAlert::BuildShareColumn(QWidget *AContent, QVBoxLayout *AShare)
{
    Lay_Key = new QWidget(AContent);
    Lay_Key->setObjectName(QStringLiteral("Lay_Key"));
    auto *keyGrid = new QGridLayout(Lay_Key);
    keyGrid->setContentsMargins(0, 0, 0, 0);
    Lab_Tips = new QLabel(Lay_Key);
    Lab_Tips->setObjectName(QStringLiteral("Lab_Tips"));
    Lab_Tips->setWordWrap(true);
    Lbl_Info = new QLabel(Lay_Key);
    Lbl_Info->setObjectName(QStringLiteral("Lbl_Info"));
    Edt_Key = ReadOnlyEdit(Lay_Key, "Edt_Key");
    Btn_CopyKey = Button(Lay_Key, "Btn_CopyKey", 70);
    Lab_Help = new QLabel(Lay_Key);
    Lab_Help->setObjectName(QStringLiteral("Lab_Help"));
    Lab_Help->setTextFormat(Qt::PlainText);
    Lab_Help->setCursor(Qt::PointingHandCursor);
    Lab_Help->setStyleSheet(QStringLiteral("color: #1E88E5;"));
    // A QLabel has no clicked signal, so its mouse events are routed through eventFilter, which
    // opens the help page.
    Lab_Help->installEventFilter(this);
    // The grid has three columns: the tips span all of them, the key row puts one widget in each,
    // and the help starts below the edit and spans the last two.
    keyGrid->addWidget(Lab_Tips, 0, 0, 1, 3);
    keyGrid->addWidget(Lbl_Info, 1, 0);
    keyGrid->addWidget(Edt_Key, 1, 1);
    keyGrid->addWidget(Btn_CopyKey, 1, 2);
    keyGrid->addWidget(Lab_Help, 2, 1, 1, 2);
    AShare->addWidget(Lay_Key);

    Lay_URL = new QWidget(AContent);
    Lay_URL->setObjectName(QStringLiteral("Lay_URL"));
    auto *urlRow = new QHBoxLayout(Lay_URL);
    urlRow->setContentsMargins(0, 0, 0, 0);
    Edt_URL = ReadOnlyEdit(Lay_URL, "Edt_URL");
    Btn_CheckView = Button(Lay_URL, "Btn_CheckView", 70);
    urlRow->addWidget(Edt_URL, 1);
    urlRow->addWidget(Btn_CheckView);
    Lay_URL->hide();
    AShare->addWidget(Lay_URL);

    Lab_HtmlURL = new QLabel(AContent);
    Lab_HtmlURL->setObjectName(QStringLiteral("Lab_HtmlURL"));
    AShare->addWidget(Lab_HtmlURL);
    auto *htmlRow = new QHBoxLayout;
    Edt_HtmlURL = ReadOnlyEdit(AContent, "Edt_HtmlURL");
    Btn_CopyHtmlURL = Button(AContent, "Btn_CopyHtmlURL", 80);
    htmlRow->addWidget(Edt_HtmlURL, 1);
    htmlRow->addWidget(Btn_CopyHtmlURL);
    AShare->addLayout(htmlRow);
    auto *actions = new QHBoxLayout;
    Btn_CheckHtml = Button(AContent, "Btn_CheckHtml", 80);
    Btn_OptionSetting = Button(AContent, "Btn_OptionSetting", 80);
    Btn_Review = Button(AContent, "Btn_Review", 80);
    DialogRows::Fill(actions, {Btn_CheckHtml, Btn_OptionSetting, Btn_Review, nullptr});
    AShare->addLayout(actions);
}

// Sets the fixed captions only. The published values come from SetPublishParam, so running this
// again leaves them as they are.
void TFrm_ReleaseAlert::InitStringResource()
{
    SetTitle(MessageTable[msgPrompt]);
    Txt_Msg->setText(MessageTable[msgCloudPublishCompleted]);
    Lab_Tips->setText(MessageTable[msgCloudPublishAfterTips]);
    Lbl_Info->setText(MessageTable[msgCloudPublishMatchKey]);
    Lab_HtmlURL->setText(MessageTable[msgCloudURL]);
    Btn_CopyKey->setText(MessageTable[msgCopy]);
    Btn_CopyHtmlURL->setText(MessageTable[msgCloudCopyURL]);
    Btn_CheckHtml->setText(MessageTable[msgCloudViewProject]);
    Btn_CheckView->setText(MessageTable[msgCloudViewProject]);
    Btn_OptionSetting->setText(MessageTable[msgExportHtmlPreviewOptions] + QStringLiteral("..."));
    Btn_Review->setText(MessageTable[msgEnterpriseProjectNotifyReview]);
    Btn_Helper->setText(MessageTable[msgHelp]);
    Lab_Help->setText(MessageTable[msgCloudPublishClickHereToCheckHelp]);
    Btn_Close->setText(MessageTable[msgClose]);
}

// Copies what it needs out of APublishParam, so the caller's record need not outlive the call. The
// submit routine is kept for ShowOptions, which hands it to the options dialog.
void TFrm_ReleaseAlert::SetPublishParam(const TPublishProjectParam &APublishParam, TPublishSubmitProc ASubmitProc)
{
    // Phone and tablet projects get a height of 450 with the QR column, the splitter and the key
    // block. Other platforms get 300 without those three, leaving the share column alone.
    const bool phone = APublishParam.Platform == MtMobile || APublishParam.Platform == MtPad;
    SetFormHeight(phone ? PhoneHeight : OtherHeight);
    Lay_QRCode->setVisible(phone);
    Splitter->setVisible(phone);
    Lay_Key->setVisible(phone);

    Edt_Key->setText(APublishParam.Key);
    Edt_URL->setText(APublishParam.URL);
    FProjectID = APublishParam.ID;
    FSharePassword = APublishParam.Password;
    // The two password copies must change together; ShowOptions updates both as well after an
    // accepted change.
    LastSharePassword = APublishParam.Password;
    FProjectType = APublishParam.IsTeamProject ? ptTeamProject : ptPersonalProject;
    FProjectPlatForm = APublishParam.Platform;
    FShareURL = APublishParam.ShareURL;
    Edt_HtmlURL->setText(FShareURL);
    // Setting the text leaves the cursor at its end, which would scroll a long address to its
    // tail. Position 0 shows the beginning.
    Edt_HtmlURL->setCursorPosition(0);
    // The QR code carries the share address, the same one as Edt_HtmlURL, and not the address in
    // Edt_URL.
    FQRCode->SetText(FShareURL);
    FSubmitProc = std::move(ASubmitProc);
    // The demo prototype is the maker's: it has no settings of the user's.
    Btn_OptionSetting->setVisible(APublishParam.Key.trimmed().toUpper() != QLatin1String("DEMO"));
}

// The project manager is only borrowed: it must stay alive until exec returns, because the options
// and review dialogs read from it. The parameters have to be set before exec, which blocks until
// the alert is closed.
void TFrm_ReleaseAlert::Show(TProjectManager *AProjectManager, const TPublishProjectParam &APublishParam,
                             TPublishSubmitProc ASubmitProc)
{
    auto *alert = new TFrm_ReleaseAlert(ApplicationMainForm());
    alert->SetProjectManager(AProjectManager);
    alert->SetPublishParam(APublishParam, std::move(ASubmitProc));
    alert->exec();
    delete alert;
}

bool TFrm_ReleaseAlert::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The event type is tested before the cast, since only a mouse event may be treated as a
    // QMouseEvent. Acting on the left button's release makes the label behave like a link, and
    // returning true stops the event there.
    if (AWatched == Lab_Help && AEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton) {
        OpenWebAddress(TURLHelper::CloudProjectHelpUrl);
        return true;
    }
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}

// Gives null while no options dialog is running.
TForm_ShareOptions *TFrm_ReleaseAlert::ShareOptionsShown()
{
    return ShownOptions();
}

void TFrm_ReleaseAlert::CopyText(const QString &AText)
{
    // Plain text only: whatever the service sent is never pasted as markup.
    auto *data = new QMimeData;
    data->setText(AText);
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
    TToast::Show(MessageTable[msgCloudCopyURLSuccess]);
}

// The buttons and the help label all open their addresses through this method, so a rule about
// opening them has one place to live.
void TFrm_ReleaseAlert::OpenWebAddress(const QString &AURL)
{
    OpenURL(AURL); // refuses anything but http and https
}

// The dialog gets its project, password and submit routine before exec. It lives on the stack and
// still exists after closing, which lets the accepted branch save its settings and read the
// password back. Any other result leaves the password and the saved options untouched.
void TFrm_ReleaseAlert::ShowOptions()
{
    TForm_ShareOptions options(this);
    ShownOptions() = &options;
    options.SetProjectManager(FProjectManager);
    options.SetSubmitProc(FSubmitProc);
    options.SetProjectID(FProjectID);
    options.SetSharePassword(FSharePassword);
    options.SetProjectPlatform(FProjectPlatForm);
    const int result = options.exec();
    // Emptied as soon as exec returns, so ShareOptionsShown no longer reports the dialog while its
    // options are being saved.
    ShownOptions() = nullptr;
    if (Confirmed(result)) {
        options.SaveOption();
        // A review started later from this alert takes its password from here, so its message
        // names the new one.
        FSharePassword = options.GetSharePassword();
        LastSharePassword = FSharePassword;
    }
}

void TFrm_ReleaseAlert::ShowReview()
{
    TFormSendReview review(this);
    // The review dialog keeps only a raw pointer to this record, so it is declared outside the
    // branch and lives until exec has returned.
    std::unique_ptr<TProjectInfo> team;
    if (FProjectType == ptTeamProject) {
        team = std::make_unique<TProjectInfo>();
        // A team project is identified by the SyncID in its document, not by FProjectID. Without a
        // manager or a document the ID keeps its initial value.
        if (FProjectManager && FProjectManager->Document())
            team->ID = FProjectManager->Document()->EnterpriseParams().SyncID;
        team->Title = FProjectManager ? FProjectManager->Name() : QString();
        team->SetPassword(FSharePassword);
        team->SetShareURL(FShareURL);
        review.SetTeamProjectInfo(team.get());
    } else {
        // A local record is enough here, because SetPersonalProjectInfo copies it.
        TCloudProjectInfo info;
        info.ID = FProjectID;
        info.Name = FProjectManager ? FProjectManager->Name() : QString();
        info.Password = FSharePassword;
        info.URL = FShareURL;
        review.SetPersonalProjectInfo(info);
    }
    review.exec();
}
