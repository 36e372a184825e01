/*
 * Shows short-lived notices and busy signs on top of existing windows: a fading toast, a callout
 * bubble, a notice panel, a dimming overlay and a turning ring. Toasts read their time from
 * UiClockNow, so a clock put in with SetUiClock drives both their waiting time and their fade. The
 * bubble and the notice panel exist once each, held in guarded file-level pointers that turn null
 * when a parent window deletes the widget. The ring is likewise shared through ProgressIndicator,
 * which moves one widget from parent to parent.
 */
#include "UPromptWindows.h"

#include "USysUtilsUi.h"

#include <foundation/ZvArgb.h>
#include <foundation/UColorUtils.h>
#include <foundation/UGlobalTypes.h>
#include <foundation/UMessageTable.h>
#include <platform/ZvMessaging.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Borrowed: UiClockNow calls through this raw pointer, so an installed clock must live until
// SetUiClock replaces it.
IUiClock *GClock = nullptr;
QPointer<TPromptMessage> GPrompt;
QPointer<TPopInfo> GPopInfo;
// The form GPopInfo was made for. When that form is destroyed both pointers become null, so the
// next Show starts with a new panel.
QPointer<QWidget> GPopInfoForm;

QWidget *MainFormOrActive()
{
    if (QWidget *main = ApplicationMainForm())
        return main;
    return QApplication::activeWindow();
}

/** A turning ring, the activity indicator of the busy indicator and the overlay. */
class TAniIndicator : public QWidget
{
public:
    explicit TAniIndicator(QWidget *parent) : QWidget(parent)
    {
        resize(32, 32);
        auto *t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [this] {
            // The step equals the 30 degrees between two spokes, so the pattern moves on by one
            // spoke per tick; twelve ticks of 80 ms make a turn in 960 ms.
            FAngle = (FAngle + 30) % 360;
            update();
        });
        t->start(80);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(FAngle);
        for (int i = 0; i < 12; ++i) {
            // Each spoke is more opaque than the one before, from alpha 40 at i = 0 to 40 + 11 *
            // 18 = 238 at i = 11, which gives the ring its tail. At 32 px wide the spokes run from
            // radius 8 to radius 13.
            p.setPen(QPen(QColor(0x60, 0x60, 0x60, 40 + i * 18), 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -width() / 4.0), QPointF(0, -width() / 2.0 + 3));
            p.rotate(30);
        }
    }

private:
    int FAngle = 0;
};

} // namespace

IUiClock *SetUiClock(IUiClock *AClock)
{
    IUiClock *old = GClock;
    GClock = AClock;
    return old;
}

qint64 UiClockNow()
{
    if (GClock)
        return GClock->NowMs();
    // Started by the first call, which therefore returns about 0. Only differences between two
    // readings mean anything, and both must come from the same clock, since an installed one has
    // its own origin.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

// ---- TToast --------------------------------------------------------------------

QWidget *TToast::OwnerForm()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return MainFormOrActive();
}

TToast *TToast::Show(const QString &AText, bool AIsTextHoriCenter, int ADuration)
{
    QWidget *form = OwnerForm();
    if (!form)
        return nullptr;
    return new TToast(form, AText, AIsTextHoriCenter, ADuration);
}

TToast *TToast::ShowOver(QWidget *AWindow, const QString &AText, bool AIsTextHoriCenter, int ADuration)
{
    if (!AWindow)
        return Show(AText, AIsTextHoriCenter, ADuration);
    // A modal window of its own stays above it: the toast goes there.
    QWidget *modal = QApplication::activeModalWidget();
    // Both sides are reduced to their top-level windows first, so an AWindow that lies inside the
    // active modal window still gets the toast on that window.
    return new TToast(modal && modal->window() != AWindow->window() ? modal : AWindow->window(), AText,
                      AIsTextHoriCenter, ADuration);
}

TToast::TToast(QWidget *AOwner, const QString &AText, bool AIsTextHoriCenter, int ADuration)
    : QWidget(AOwner), FDuration(ADuration == 0 ? 1200 : ADuration)
{
    resize(320, 86);
    FLabel = new QLabel(this);
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setWordWrap(true);
    FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLabel->setStyleSheet(QStringLiteral("color:#FFFFFF;"));
    FLabel->setAlignment((AIsTextHoriCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    FLabel->setText(AText);
    const QFontMetricsF fm(FLabel->font());
    const double labelWidth = width() - 40;
    const double textWidth = fm.horizontalAdvance(AText);
    // Estimates the wrapping from the width of the text set on a single line. With a 280 px label,
    // a 600 px text gives int(2.14) + 2 = 4 lines; empty text counts as one.
    const int lines = textWidth <= 0 ? 1 : int(textWidth / labelWidth) + 2;
    // Room for the wrapped lines plus one: a one-line message gets two line heights.
    const double needed = lines * fm.height() + 20 + 20;
    if (needed > height() - 40)
        resize(width(), int(std::ceil(needed)));
    FLabel->setGeometry(rect().adjusted(20, 20, -20, -20));
    move((AOwner->width() - width()) / 2, (AOwner->height() - height()) / 2);
    // Must be set before the first tick, because Update measures the waiting time from it.
    FShownAt = UiClockNow();
    FTimer = new QTimer(this);
    // The timer only prompts Update to look at the clock. Opacity comes from elapsed time and not
    // from the number of ticks, so late ticks make the fade coarser but not longer.
    FTimer->setInterval(16);
    connect(FTimer, &QTimer::timeout, this, &TToast::Update);
    FTimer->start();
    show();
    raise();
}

void TToast::StartFade()
{
    // A press during the fade must not restart it, so only the first call sets the start.
    if (FFadeStart < 0)
        FFadeStart = UiClockNow();
}

void TToast::Update()
{
    const qint64 now = UiClockNow();
    // The start is dated back to the moment the duration ran out, not to this tick. Shown at 1000
    // with 1200 ms and ticked at 2210, the fade starts at 2200, so t is 0.01 and the opacity 0.99.
    if (FFadeStart < 0 && now - FShownAt >= FDuration)
        FFadeStart = FShownAt + FDuration;
    if (FFadeStart >= 0) {
        const double t = double(now - FFadeStart) / 1000.0;
        FBoxOpacity = qMax(0.0, 1.0 - t);
        if (t >= 1.0) {
            FLabel->hide();
            FTimer->stop();
            hide();
            // Update usually runs inside the timeout signal of FTimer, a child of this toast.
            // Deleting at once would destroy the timer while it is still emitting, so the toast is
            // hidden now and freed by the event loop.
            deleteLater();
            return;
        }
    }
    update();
}

void TToast::mousePressEvent(QMouseEvent *event)
{
    StartFade();
    // Accepting keeps the press from travelling on to the parent window under the toast.
    event->accept();
}

void TToast::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(FBoxOpacity);
    p.setPen(Qt::NoPen);
    p.setBrush(Argb(0xB3000000u));
    p.drawRoundedRect(QRectF(rect()), 5, 5);
}

// ---- TPromptMessage ------------------------------------------------------------

TPromptMessage::TPromptMessage(QWidget *AForm) : TCalloutPanel(AForm)
{
    SetCalloutOffset(10);
    SetCalloutLength(7);
    SetCalloutWidth(13);
    SetRadius(2);
    FText = new QLabel(this);
    FText->setTextFormat(Qt::PlainText);
    FText->setWordWrap(true);
    FText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FText->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto &mm = TMessageManager::DefaultManager();
    // Hide deletes the bubble, and its destructor unsubscribes these very handlers, so the call
    // waits for the next turn of the event loop instead of running while the message is being
    // sent. The lambdas capture nothing and use the static Hide, so a late timer acts on whatever
    // GPrompt holds then, never on a deleted bubble. Key 9 is Tab.
    FKeySub = mm.Subscribe<TFormKeyDownMessage>([](const void *, TFormKeyDownMessage &m) {
        if (m.Key == 9)
            QTimer::singleShot(0, [] { TPromptMessage::Hide(); });
    });
    FMouseSub = mm.Subscribe<TFormMouseDownMessage>(
        [](const void *, TFormMouseDownMessage &) { QTimer::singleShot(0, [] { TPromptMessage::Hide(); }); });
}

TPromptMessage::~TPromptMessage()
{
    auto &mm = TMessageManager::DefaultManager();
    mm.Unsubscribe(FKeySub);
    mm.Unsubscribe(FMouseSub);
}

TPromptMessage *TPromptMessage::Current()
{
    return GPrompt;
}

void TPromptMessage::Hide()
{
    // Deleting null does nothing, so Hide may be called when no bubble is up. The delete is
    // immediate, which lets Show create the next bubble right after it.
    delete GPrompt.data();
    GPrompt = nullptr;
}

void TPromptMessage::Show(QWidget *AOwner, const QString &AMsg, quint32 ABackground, quint32 ABorderColor)
{
    // Comes before the null check: there is at most one bubble, and Show with a null owner just
    // removes the present one.
    Hide();
    if (!AOwner)
        return;
    QWidget *form = AOwner->window();
    auto *msg = new TPromptMessage(form);
    GPrompt = msg;
    // The form going away takes the message with it (the release message).
    msg->SetFillColor(ABackground);
    msg->SetStrokeColor(ABorderColor);
    msg->FText->setStyleSheet(IsLightColor(ABackground) ? QStringLiteral("color:#000000;")
                                                               : QStringLiteral("color:#FFFFFF;"));
    msg->FText->setText(AMsg);
    // The bubble is placed in the coordinates of the top-level window, so the owner's lower left
    // corner has to be mapped there through however many parents lie between.
    const QPoint corner = AOwner->mapTo(form, QPoint(0, AOwner->height()));
    msg->move(corner.x() - 10, corner.y());
    const QFontMetricsF fm(msg->FText->font());
    // pixelSize() is -1 for a font set in points; the point size then stands in for it.
    const double fontSize = msg->FText->font().pixelSize() > 0 ? msg->FText->font().pixelSize()
                                                                 : msg->FText->font().pointSizeF();
    double available = fm.horizontalAdvance(AMsg);
    // Limits the line to the room right of the bubble's left edge, so longer messages wrap. In an
    // 800 px form with the bubble at x = 600 the limit is 800 - 600 + 10 = 210 px.
    available = qMin(available, double(form->width() - msg->x() + 10));
    const double wrap = std::ceil(fontSize / 3 + available);
    const QRectF measured = fm.boundingRect(QRectF(0, 0, wrap, 1000), Qt::TextWordWrap | Qt::AlignLeft, AMsg);
    // The extra 18 belongs with the label geometry below: the label starts 12 px down and ends 5
    // px above the bottom. Text 30 px high gives h = 48 and a label of 31 px, one to spare. Change
    // these numbers together.
    const int h = int(std::nearbyint(measured.height())) + 18;
    const int w = int(std::nearbyint(5 + measured.width() + 5 + fontSize / 3));
    msg->resize(w, h);
    msg->FText->setGeometry(5, 12, w - 10, h - 17);
    msg->show();
    msg->raise();
    if (AOwner->focusPolicy() != Qt::NoFocus && AOwner->isEnabled())
        AOwner->setFocus();
}

// ---- TPopInfo ------------------------------------------------------------------

TPopInfo::TPopInfo(QWidget *AOwner) : QWidget(AOwner)
{
    resize(350, 120);
    // Presses on the panel go to whatever lies under it on the form.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Lab1 = new QLabel(this);
    Lab1->setTextFormat(Qt::PlainText);
    Lab1->setGeometry(30, 32, 350 - 60, 20);
    Lab2 = new QLabel(this);
    Lab2->setTextFormat(Qt::PlainText);
    Lab2->setWordWrap(true);
    Lab2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Lab2->setGeometry(30, 56, 350 - 60, 50);
    for (QLabel *l : {Lab1, Lab2})
        l->setStyleSheet(QStringLiteral("color:#1A1A1A;"));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 3);
    shadow->setBlurRadius(3 * 0.3 * 10);
    shadow->setColor(QColor(0, 0, 0, int(std::nearbyint(0.2 * 255))));
    setGraphicsEffect(shadow);
    hide();
}

TPopInfo *TPopInfo::Current()
{
    return GPopInfo;
}

TPopInfo *TPopInfo::Show(QWidget *AForm, const QString &AText, const QString &ADetailText)
{
    // The panel is reused while the form stays the same, and then only its texts and position
    // change. Another form, or null, first deletes the old panel; null then ends the call. The
    // processEvents call further down also runs pending timers and posted events before Show
    // returns, while user input stays queued.
    if (AForm != GPopInfoForm) {
        ReleaseSelf();
        GPopInfoForm = AForm;
    }
    if (!AForm)
        return nullptr;
    if (!GPopInfo)
        GPopInfo = new TPopInfo(AForm);
    TPopInfo *info = GPopInfo;
    info->move((AForm->width() - info->width()) / 2, (AForm->height() - info->height()) / 2);
    info->show();
    info->Lab1->setText(AText);
    info->Lab2->setVisible(!ADetailText.isEmpty());
    info->Lab2->setText(ADetailText);
    info->raise();
    // Paint before the caller goes on with its long work.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return info;
}

void TPopInfo::ReleaseSelf()
{
    // GPopInfoForm keeps its value; a later Show for the same form finds GPopInfo null and creates
    // the panel anew.
    delete GPopInfo.data();
    GPopInfo = nullptr;
}

void TPopInfo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(0.9);
    p.fillRect(rect(), Argb(0xFFFACF4Eu));
}

// ---- TFullScreenAlertWindow ----------------------------------------------------

TFullScreenAlertWindow::TFullScreenAlertWindow(QWidget *AOwner) : QWidget(nullptr)
{
    // The snapshot is taken before the overlay joins the window, so it is not in it.
    if (AOwner) {
        FBackgroundBitmap = AOwner->grab().toImage();
        // Without an owner the overlay stays a top-level window and has no picture behind its box.
        setParent(AOwner);
        setGeometry(AOwner->rect());
    }
    FBox = new QWidget(this);
    FBox->setObjectName(QStringLiteral("AlertBox"));
    FBox->setStyleSheet(QStringLiteral("QWidget#AlertBox{background:rgba(250,207,78,236);border:1px solid #FACF4E;}"));
    FBox->resize(350, 120);
    auto *shadow = new QGraphicsDropShadowEffect(FBox);
    shadow->setOffset(0, 3);
    shadow->setBlurRadius(3);
    shadow->setColor(QColor(0, 0, 0, int(std::nearbyint(0.3 * 255))));
    FBox->setGraphicsEffect(shadow);
    auto *indicator = new TAniIndicator(FBox);
    indicator->hide();
    FInfoTitle = new QLabel(FBox);
    QFont f = FInfoTitle->font();
    f.setPixelSize(20);
    FInfoTitle->setFont(f);
    FInfoTitle->setStyleSheet(QStringLiteral("color:#1A1A1A;background:transparent;border:none;"));
    FInfoTitle->setGeometry(30, 30, 350 - 40, 28);
    FPromptDetail = new QLabel(FBox);
    f.setPixelSize(12);
    FPromptDetail->setFont(f);
    FPromptDetail->setWordWrap(true);
    FPromptDetail->setStyleSheet(FInfoTitle->styleSheet());
    FPromptDetail->setGeometry(30, 68, 350 - 50, 40);
    FStopBtn = new QPushButton(MessageTable[msgCancel], FBox);
    FStopBtn->resize(66, 24);
    FStopBtn->move(350 - 10 - 10 - 66, 120 - 10 - 24);
    FStopBtn->hide();
    connect(FStopBtn, &QPushButton::clicked, this, [this] {
        // Both conditions are read at the time of the click, so OnCancel can be assigned after
        // construction. The click itself leaves the overlay up.
        if (FCanCancel && OnCancel)
            OnCancel();
    });
    show();
    raise();
    // Centres the box once by hand. The null event is allowed because the handler ignores its
    // argument.
    resizeEvent(nullptr);
}

void TFullScreenAlertWindow::SetPrompt(const QString &APromptTitle, const QString &AInfo)
{
    FInfoTitle->setText(APromptTitle);
    FPromptDetail->setText(AInfo);
    update();
}

void TFullScreenAlertWindow::SetCanCancel(bool Value)
{
    FCanCancel = Value;
    FStopBtn->setVisible(Value);
}

void TFullScreenAlertWindow::resizeEvent(QResizeEvent *)
{
    // FBox is null until the constructor has created it; a resize event before that has nothing to
    // centre.
    if (!FBox)
        return;
    // This resize can call the handler again, but by then the sizes agree, so the nesting ends
    // there. The box is centred afterwards, against the final size.
    if (parentWidget() && size() != parentWidget()->size())
        resize(parentWidget()->size());
    FBox->move((width() - FBox->width()) / 2, (height() - FBox->height()) / 2);
}

void TFullScreenAlertWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The picture is taken once and stretched to the present size, so it still fills the overlay
    // after a resize.
    if (!FBackgroundBitmap.isNull())
        p.drawImage(rect(), FBackgroundBitmap);
    p.fillRect(rect(), Argb(0xB0000000u));
}

// ---- TProgressIndicator --------------------------------------------------------

TProgressIndicator *ProgressIndicator()
{
    static TProgressIndicator indicator;
    return &indicator;
}

void TProgressIndicator::Show(QWidget *AParent, Qt::Alignment AAlign)
{
    // The watch on the previous parent has to go first; otherwise the end of that parent would
    // remove the ring from its new place.
    QObject::disconnect(FWatch);
    FParent = AParent;
    if (!AParent)
        return;
    if (!FAniIndicator)
        FAniIndicator = new TAniIndicator(AParent);
    // Moves an existing ring to the new parent. Changing the parent hides a widget in Qt, hence
    // the show() further down.
    FAniIndicator->setParent(AParent);
    // Starts centred, then each alignment flag overrides its own axis. In a 200 x 100 parent the
    // centre is (84, 34); AlignRight alone gives (168, 34).
    int x = (AParent->width() - 32) / 2, y = (AParent->height() - 32) / 2;
    if (AAlign & Qt::AlignLeft) x = 0;
    if (AAlign & Qt::AlignRight) x = AParent->width() - 32;
    if (AAlign & Qt::AlignTop) y = 0;
    if (AAlign & Qt::AlignBottom) y = AParent->height() - 32;
    FAniIndicator->move(x, y);
    FAniIndicator->show();
    FAniIndicator->raise();
    // The lambda has no context object that would end the connection, so FWatch is kept and cut by
    // hand in Show and Hide.
    FWatch = QObject::connect(AParent, &QObject::destroyed, [this] { Hide(); });
}

void TProgressIndicator::Hide()
{
    QObject::disconnect(FWatch);
    FParent = nullptr;
    // A control already being released by its parent only drops our reference.
    delete FAniIndicator.data();
    FAniIndicator = nullptr;
}

void TProgressIndicator::ShowIndicator(QObject *Owner)
{
    QWidget *w = qobject_cast<QWidget *>(Owner);
    // An owner that is no widget, or null, puts the ring on the active window.
    Show(w ? w : QApplication::activeWindow());
}

void TProgressIndicator::HideIndicator()
{
    Hide();
}
