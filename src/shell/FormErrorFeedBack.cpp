/*
 * Shows the error report dialog and sends its content as one form POST. SetErrorStr has to be
 * called before the report is submitted, since the message and stack are read only then. FRequest
 * marks a report that is under way and blocks a second one. The request answers through two
 * callbacks: a readable reply closes the dialog, while a failed request or an unreadable reply
 * ends in SubmitFailed and leaves it open with the user's text.
 */
#include "FormErrorFeedBack.h"

#include <controls/UEntryLimits.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvLoggers.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

/** The illustration beside the texts: a warning sign. */
QPixmap Illustration()
{
    // Drawn in code on a transparent ground, so no picture file is needed. The disc spans 10 to
    // 190 and is centred on 100; the bar (90 to 110) and the dot (88 to 112) share that centre.
    QPixmap picture(200, 200);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xF0, 0xEC));
    p.drawEllipse(QRectF(10, 10, 180, 180));
    p.setBrush(QColor(0xEB, 0x68, 0x40));
    p.drawRoundedRect(QRectF(90, 45, 20, 80), 8, 8);
    p.drawEllipse(QRectF(88, 138, 24, 24));
    return picture;
}

} // namespace

TFrm_ErrorFeedback::TFrm_ErrorFeedback(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_ErrorFeedback"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    QWidget *content = ContentArea();
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(20, 16, 20, 16);
    Image1 = new QLabel(content);
    Image1->setFixedSize(200, 200);
    Image1->setPixmap(Illustration());
    row->addWidget(Image1, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    row->addLayout(column, 1);
    Lab_Prompt = new QLabel(content);
    Lab_Prompt->setWordWrap(true);
    QFont big = Lab_Prompt->font();
    // Scales the label's own font instead of setting a fixed size: 10 points become 13.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    Lab_Prompt->setFont(big);
    column->addWidget(Lab_Prompt);
    lab_support = new QLabel(content);
    lab_support->setCursor(Qt::PointingHandCursor);
    lab_support->setStyleSheet(QStringLiteral("color: #EB6840; text-decoration: underline;"));
    lab_support->installEventFilter(this);
    column->addWidget(lab_support);
    Lab_ErrorScript = new QLabel(content);
    Lab_ErrorScript->setWordWrap(true);
    column->addWidget(Lab_ErrorScript);
    Mem_ErrorScript = new QPlainTextEdit(content);
    Mem_ErrorScript->setObjectName(QStringLiteral("Mem_ErrorScript"));
    Mem_ErrorScript->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    LimitTextLength(Mem_ErrorScript, MaxScriptLength);
    column->addWidget(Mem_ErrorScript, 1);
    Btn_submit = new QPushButton(content);
    Btn_submit->setObjectName(QStringLiteral("buttonredstyle"));
    Btn_submit->setStyleSheet(QStringLiteral("QPushButton { background: #E5483B; color: white; border: none; "
                                             "border-radius: 3px; padding: 6px 24px; }"));
    connect(Btn_submit, &QPushButton::clicked, this, [this] { Btn_submitClick(); });
    column->addWidget(Btn_submit, 0, Qt::AlignRight);
    AniIndicator1 = new QProgressBar(content);
    // An empty range from 0 to 0 makes the bar show a busy animation, as no progress value is
    // known.
    AniIndicator1->setRange(0, 0);
    AniIndicator1->setTextVisible(false);
    AniIndicator1->setFixedSize(120, 6);
    AniIndicator1->hide();
    column->addWidget(AniIndicator1, 0, Qt::AlignHCenter);
    SetFormSize(500, 330);
    // The dialog's own button set stays empty because Btn_submit does the work. Return is left out
    // of the shortcuts, as the text box needs it for line breaks.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{StEscape}, false);
    InitStringResource();
}

// A report still on its way is cancelled with the dialog (AddFreeNotifySelf).
TFrm_ErrorFeedback::~TFrm_ErrorFeedback() = default;

void TFrm_ErrorFeedback::InitStringResource()
{
    TFrm_Dialog::InitStringResource();
    SetTitle(MessageTable[msgFeedback]);
    Lab_Prompt->setText(MessageTable[msgFeedbackPrompt]);
    lab_support->setText(MessageTable[msgGetSupport]);
    Lab_ErrorScript->setText(MessageTable[msgFeedbackScript]);
    Btn_submit->setText(MessageTable[msgSubmit]);
}

void TFrm_ErrorFeedback::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    Mem_ErrorScript->setFocus(Qt::OtherFocusReason);
}

bool TFrm_ErrorFeedback::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == lab_support && AEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton) {
        OpenURL(TURLHelper::SupportUrl);
        // The click is used up here, so the base class does not see it.
        return true;
    }
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}

void TFrm_ErrorFeedback::SetErrorStr(const QString &AValue, const QString &AStackTrace)
{
    FErrorMessage = AValue;
    FJCLErrorMessage = AStackTrace;
}

void TFrm_ErrorFeedback::Btn_submitClick()
{
    // A second click does nothing while the request object exists. FRequest is a QPointer and
    // turns null by itself once that object is destroyed, which is what allows another try; no
    // code here resets it.
    if (FRequest)
        return;
    AniIndicator1->show();
    auto *request = new THttpRequest(TURLHelper::ErrorReportUrl);
    request->AddParameter(QStringLiteral("clientversion"), ClientVersion());
    request->Method = HmPOST;
    // The local shared pointer keeps the context alive while the fields are filled in. Without a
    // context the report counts as not signed in and takes its language from LanguageManager.
    const std::shared_ptr<IErrorReportContext> user = TZorvLogger::Context();
    const bool signedIn = user && user->CheckLogin();
    const bool chinese = user ? user->IsChineseLocale() : LanguageManager().CurrentLocale() == mslChinese;
    request->AddFormHeader(QStringLiteral("version"), ClientVersion(), FhText);
    // The address is sent only for a signed-in user; otherwise the field is left out altogether,
    // not sent empty.
    if (signedIn)
        request->AddFormHeader(QStringLiteral("Email"), user->UserEmail(), FhText);
    request->AddFormHeader(QStringLiteral("script"), Mem_ErrorScript->toPlainText(), FhText);
    request->AddFormHeader(QStringLiteral("version-display"), ClientVersion(), FhText);
    request->AddFormHeader(QStringLiteral("screenSize"), TZorvLogger::ScreenSizeText(), FhText);
    request->AddFormHeader(QStringLiteral("language"),
                           chinese ? QStringLiteral("Chinese") : QStringLiteral("English"), FhText);
    // Message and stack share one field, parted by a blank and a line break: "Disk full" and
    // "Main" give "Disk full", then "Main" on the next line.
    request->AddFormHeader(QStringLiteral("error"), FErrorMessage + QStringLiteral(" \r\n") + FJCLErrorMessage, FhText);
    request->AddFormHeader(QStringLiteral("system"), GetOSDescription(), FhText);
    // The callbacks hold the dialog weakly, so an answer that comes after its end is dropped.
    QPointer<TFrm_ErrorFeedback> self(this);
    request->OnLoadSuccess = [self](const QString &AReply) {
        if (self)
            self->SubmitSucceeded(AReply);
    };
    request->OnLoadFailed = [self](THttpError) {
        if (self)
            self->SubmitFailed();
    };
    request->AddFreeNotifySelf(this);
    // Stored before Start, with the callbacks and the tie to the dialog already in place, so that
    // even a very quick answer finds everything set.
    FRequest = request;
    request->Start();
}

void TFrm_ErrorFeedback::SubmitSucceeded(const QString &AReply)
{
    AniIndicator1->hide();
    QJsonParseError error;
    const QJsonDocument reply = QJsonDocument::fromJson(AReply.toUtf8(), &error);
    // The code has to be a JSON number: {"code":0} is accepted, while {"code":"0"}, a reply
    // without a code or an HTML page counts as unreadable.
    if (error.error != QJsonParseError::NoError || !reply.isObject() ||
        !reply.object().value(QStringLiteral("code")).isDouble()) {
        // Nobody can tell whether the report arrived: said as a failure, the dialog stays.
        SubmitFailed();
        return;
    }
    const QJsonObject answer = reply.object();
    if (answer.value(QStringLiteral("code")).toInt() != 0)
        TAlert::Ok(answer.value(QStringLiteral("message")).toString());
    else
        TAlert::Ok(MessageTable[msgFeedbackThanks]);
    // Reached for a zero and a non-zero code alike: in both cases the service has answered and the
    // user has been told.
    accept();
}

// Serves both the failed request and the unreadable reply. It does not close the dialog or touch
// the text, so the user can submit the same description again.
void TFrm_ErrorFeedback::SubmitFailed()
{
    AniIndicator1->hide();
    TAlert::Ok(FormatMsg(msgFeedbackBad, {TURLHelper::SupportEmail}));
}
