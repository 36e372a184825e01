/*
 * Draws the floating phone preview panel and switches it between a QR code and an error display.
 * The presenter is the other half: the buttons call its slots, and it drives the panel through
 * UpdateWebServerStatus and NotifyRefresh. The constructor builds the widgets and leaves the panel
 * hidden; SetPresenter must follow before the buttons do anything. When the panel is shown,
 * showEvent slides it up to RestPosition.
 */
#include "FrameLocalWebServer.h"

#include <controls/VaskQRCode.h>
#include <foundation/UMessageID.h>
#include <foundation/UMessageTable.h>
#include <foundation_ui/UZorvHints.h>

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a flat 18 by 18 icon button, owned by AParent. AImage is a file name below the
// :/appimages/ resource folder.
QToolButton *Picture(QWidget *AParent, const char *AName, const char *AImage)
{
    auto *b = new QToolButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setIcon(QIcon(QStringLiteral(":/appimages/") + QLatin1String(AImage)));
    b->setIconSize({18, 18});
    b->setFixedSize(18, 18);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return b;
}

} // namespace

// Nests the panel as Rectangle1 holding the toolbar, the content area and the bottom area, with
// the content area taking the spare height.
TFrameLocalWebServer::TFrameLocalWebServer(QWidget *AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("TFrameLocalWebServer"));
    resize(220, 255);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Rectangle1 = new QFrame(this);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    // The "#Rectangle1" selector ties the border to this one frame by its object name; without it
    // the child widgets would inherit the rule, and renaming the object would lose the style.
    Rectangle1->setStyleSheet(QStringLiteral("#Rectangle1 { background: white; border: 1px solid #D0D0D0; "
                                             "border-radius: 4px; }"));
    outer->addWidget(Rectangle1);
    auto *main = new QVBoxLayout(Rectangle1);
    main->setContentsMargins(8, 6, 8, 10);
    main->setSpacing(4);

    Lay_toolbar = new QWidget(Rectangle1);
    Lay_toolbar->setObjectName(QStringLiteral("Lay_toolbar"));
    auto *bar = new QHBoxLayout(Lay_toolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(6);
    Img_help = Picture(Lay_toolbar, "Img_help", "help.svg");
    Img_Set = Picture(Lay_toolbar, "Img_Set", "winMenuDown.svg");
    Img_Close = Picture(Lay_toolbar, "Img_Close", "winClose.svg");
    bar->addWidget(Img_help);
    bar->addStretch(1);
    bar->addWidget(Img_Set);
    bar->addWidget(Img_Close);
    main->addWidget(Lay_toolbar);

    Lay_Content = new QWidget(Rectangle1);
    Lay_Content->setObjectName(QStringLiteral("Lay_Content"));
    auto *content = new QVBoxLayout(Lay_Content);
    content->setContentsMargins(0, 0, 0, 0);
    Lay_QRCode = new QWidget(Lay_Content);
    Lay_QRCode->setObjectName(QStringLiteral("Lay_QRCode"));
    auto *qrLay = new QVBoxLayout(Lay_QRCode);
    qrLay->setContentsMargins(0, 0, 0, 0);
    FQRCode = new TVaskQRCode(Lay_QRCode);
    FQRCode->setObjectName(QStringLiteral("FQRCode"));
    FQRCode->setFixedSize(140, 140);
    qrLay->addWidget(FQRCode, 0, Qt::AlignCenter);
    Lay_Error = new QWidget(Lay_Content);
    Lay_Error->setObjectName(QStringLiteral("Lay_Error"));
    auto *errLay = new QVBoxLayout(Lay_Error);
    errLay->setContentsMargins(0, 0, 0, 0);
    Image1 = Picture(Lay_Error, "Image1", "help.svg");
    // Picture makes 18 pixel buttons, so both the icon and the fixed size are raised to 48 for the
    // error display.
    Image1->setIconSize({48, 48});
    Image1->setFixedSize(48, 48);
    Lab_error = new QLabel(Lay_Error);
    Lab_error->setObjectName(QStringLiteral("Lab_error"));
    Lab_error->setAlignment(Qt::AlignCenter);
    Lab_error->setWordWrap(false);
    errLay->addStretch(1);
    errLay->addWidget(Image1, 0, Qt::AlignHCenter);
    errLay->addWidget(Lab_error);
    errLay->addStretch(1);
    // The QR code and the error share the content area with equal stretch, so just one of them may
    // be visible at a time. The panel starts on the QR side, and UpdateWebServerStatus swaps the
    // two.
    Lay_Error->hide();
    content->addWidget(Lay_QRCode, 1);
    content->addWidget(Lay_Error, 1);
    main->addWidget(Lay_Content, 1);

    Lay_Bottom = new QWidget(Rectangle1);
    Lay_Bottom->setObjectName(QStringLiteral("Lay_Bottom"));
    auto *bottom = new QVBoxLayout(Lay_Bottom);
    bottom->setContentsMargins(40, 0, 40, 0);
    Btn_OK = new QPushButton(Lay_Bottom);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    SetButtonStyle("red");
    Lab_Info = new QLabel(Lay_Bottom);
    Lab_Info->setObjectName(QStringLiteral("Lab_Info"));
    Lab_Info->setAlignment(Qt::AlignCenter);
    Lab_Info->setWordWrap(true);
    bottom->addWidget(Btn_OK);
    bottom->addWidget(Lab_Info);
    bottom->setContentsMargins(0, 0, 0, 0);
    Btn_OK->setContentsMargins(40, 0, 40, 0);
    main->addWidget(Lay_Bottom);
    // The button appears only through NotifyRefresh; the status updates hide it again.
    Btn_OK->hide();

    GetHintManager()->SetHint(Img_help, MessageTable[msgWebServerPreviewError]);
    GetHintManager()->SetHint(Img_Close, MessageTable[msgClose]);
    GetHintManager()->SetHint(Img_Set, MessageTable[msgSet]);

    // Animates this widget's own pos property over 200 ms. The start and end values are not known
    // yet and are set in showEvent.
    FloatAnimation1 = new QPropertyAnimation(this, "pos", this);
    FloatAnimation1->setDuration(200);
    FloatAnimation1->setEasingCurve(QEasingCurve::OutCubic);
    // An explicit hide keeps the panel from appearing together with its parent; it has to be shown
    // by a call of its own.
    hide();
}

// Any text other than "green" gives the red look. Btn_OK must already exist, which is why the
// constructor calls this right after creating it.
void TFrameLocalWebServer::SetButtonStyle(const char *AColour)
{
    const bool green = qstrcmp(AColour, "green") == 0;
    Btn_OK->setProperty("zvStyle", green ? QStringLiteral("buttonGreenStyle") : QStringLiteral("buttonRedStyle"));
    Btn_OK->setStyleSheet(green ? QStringLiteral("QPushButton { background: #2DB84D; color: white; border: none; "
                                                 "border-radius: 3px; padding: 5px 12px; }")
                                : QStringLiteral("QPushButton { background: #E5484D; color: white; border: none; "
                                                 "border-radius: 3px; padding: 5px 12px; }"));
}

void TFrameLocalWebServer::SetPresenter(IMVPPresenter *APresenter)
{
    // The presenter arrives by its base interface. If it is of another type the cast gives null,
    // no button is connected, and the methods below treat the presenter as absent.
    FPresenter = dynamic_cast<TLocalWebServerPresenter *>(APresenter);
    if (!FPresenter)
        return;
    TLocalWebServerPresenter *p = FPresenter.data();
    connect(Btn_OK, &QPushButton::clicked, p, &TLocalWebServerPresenter::GoRefresh);
    connect(Image1, &QToolButton::clicked, p, &TLocalWebServerPresenter::GoHelpError);
    connect(Img_help, &QToolButton::clicked, p, &TLocalWebServerPresenter::GoHelpError);
    connect(Img_Close, &QToolButton::clicked, p, &TLocalWebServerPresenter::GoClose);
    connect(Img_Set, &QToolButton::clicked, p, &TLocalWebServerPresenter::GoShowIPListView);
}

QPoint TFrameLocalWebServer::RestPosition() const
{
    const QWidget *owner = parentWidget();
    if (!owner)
        return pos();
    // Keeps 260 pixels free at the right and 80 at the bottom. In a 1200 by 800 parent a 220 by
    // 255 panel rests at x = 1200 - 220 - 260 = 720 and y = 800 - 255 - 80 = 465. In a parent 400
    // wide, x would be -80 and is held at 0.
    return {qMax(0, owner->width() - width() - 260), qMax(0, owner->height() - height() - 80)};
}

void TFrameLocalWebServer::showEvent(QShowEvent *AEvent)
{
    QFrame::showEvent(AEvent);
    // Siblings created later would otherwise cover the panel, as it floats over them outside any
    // layout.
    raise();
    const QPoint rest = RestPosition();
    // Starts a full panel height below the parent's bottom edge: 800 + 255 = 1055 for a parent 800
    // high. Without a parent the start equals the rest position and nothing moves.
    const int from = parentWidget() ? parentWidget()->height() + height() : rest.y();
    // A slide from an earlier showing may still be running, so it is stopped before its end points
    // change.
    FloatAnimation1->stop();
    FloatAnimation1->setStartValue(QPoint(rest.x(), from));
    FloatAnimation1->setEndValue(rest);
    // Puts the panel at the start point before the animation begins, so that it does not flash at
    // its old place.
    move(rest.x(), from);
    FloatAnimation1->start();
}

// Swaps the hint text for the green refresh button. The QR code stays as it is, and the next
// successful launch status brings the hint back.
void TFrameLocalWebServer::NotifyRefresh()
{
    Lab_Info->hide();
    SetButtonStyle("green");
    Btn_OK->setText(MessageTable[msgRefresh]);
    Btn_OK->show();
}

void TFrameLocalWebServer::UpdateWebServerStatus(TLocalWebServerStatus AStatus, const QString &AErrorInfo)
{
    // Choosing an address makes sense only with two or more of them, so the settings button is
    // hidden otherwise. FPresenter is checked because it turns null when the presenter is
    // destroyed.
    Img_Set->setVisible(FPresenter && FPresenter->IPList().size() > 1);
    switch (AStatus) {
    case TLocalWebServerStatus::lwLaunchBefore:
        // Changes the text and the button only; whichever of the QR code and the error was visible
        // stays until the launch succeeds or fails.
        Lab_Info->setText(MessageTable[msgWebServerStartPropareData]);
        Btn_OK->hide();
        break;
    case TLocalWebServerStatus::lwLaunchSuccess:
        Lay_QRCode->show();
        Lay_Error->hide();
        // The code is set anew on each success, since the address and token in the URL can differ
        // from the last launch.
        FQRCode->SetText(FPresenter ? FPresenter->RunURL() : QString());
        Lab_Info->setText(MessageTable[msgWebServerScanQRCode]);
        Lab_Info->show();
        Lab_error->clear();
        Btn_OK->hide();
        Btn_OK->setText(MessageTable[msgStart]);
        break;
    case TLocalWebServerStatus::lwLaunchError:
        Lay_Error->show();
        Lay_QRCode->hide();
        // The error text takes the place of the QR code, and the hint below is hidden because
        // there is nothing to scan.
        Lab_error->setText(AErrorInfo);
        Btn_OK->hide();
        Lab_Info->hide();
        break;
    }
}
