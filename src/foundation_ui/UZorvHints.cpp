/*
 * Shows the hover hints. Each registered control has the manager as its event filter; when the
 * pointer enters, the one callout is filled, placed and kept hidden while the timer runs the
 * delay. The first tick shows it and starts the same timer for the show time, the second hides it,
 * so TimerTick tells the two apart by whether the callout is hidden. The callout is a child of the
 * form while in use and has no parent otherwise.
 */
#include "UZorvHints.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int CalloutLength = 6;   // height of the pointer
constexpr int CalloutWidth = 12;   // width of the pointer's base
constexpr int MaxTextWidth = 600;
const char *const HintProperty = "ZvHint";
const char *const DelayProperty = "ZvHintDelay";
const char *const HelpContextProperty = "ZvHintHelpContext";

} // namespace

/** The callout rectangle with its pointer, drawing its text. */
class THintCallout : public QWidget
{
public:
    explicit THintCallout(QColor fill, QColor stroke, QColor font) : FFill(fill), FStroke(stroke), FFont(font)
    {
        // The callout lies on the form as a child; if it took the mouse, opening under the pointer
        // would send the control a Leave and close the hint at once.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setOffset(0, 6);      // distance 6, straight down
        shadow->setBlurRadius(6);     // a soft edge
        shadow->setColor(QColor(0, 0, 0, 38)); // 15 % opacity
        setGraphicsEffect(shadow);
        hide();
    }
    void Apply(const QString &text, const THintLayout &layout)
    {
        FText = text;
        FLayout = layout;
        setGeometry(layout.Callout);
        update();
    }
    const QString &Text() const { return FText; }
    const THintLayout &Layout() const { return FLayout; }
    QPointer<QWidget> TagObject;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QRectF body = r;
        QPainterPath path;
        const qreal x = FLayout.CalloutOffset;
        if (FLayout.PointerAtBottom) {
            body.setBottom(r.bottom() - CalloutLength);
            path.moveTo(body.topLeft());
            path.lineTo(body.topRight());
            path.lineTo(body.bottomRight());
            path.lineTo(x + CalloutWidth, body.bottom());
            path.lineTo(x + CalloutWidth / 2.0, r.bottom());
            path.lineTo(x, body.bottom());
            path.lineTo(body.bottomLeft());
        } else {
            body.setTop(r.top() + CalloutLength);
            path.moveTo(body.topLeft());
            path.lineTo(x, body.top());
            path.lineTo(x + CalloutWidth / 2.0, r.top());
            path.lineTo(x + CalloutWidth, body.top());
            path.lineTo(body.topRight());
            path.lineTo(body.bottomRight());
            path.lineTo(body.bottomLeft());
        }
        path.closeSubpath();
        p.setPen(FStroke);
        p.setBrush(FFill);
        p.drawPath(path);
        p.setPen(FFont);
        // The margins include the pointer's height on the side where it sits, so the text is
        // centred in the body and not in the whole widget.
        const QRect textRect = rect().marginsRemoved(FLayout.TextMargins);
        p.drawText(textRect, Qt::AlignLeading | Qt::AlignVCenter, FText);
    }

private:
    QColor FFill, FStroke, FFont;
    QString FText;
    THintLayout FLayout;
};

// For a control at left 50, top 100 and 20 high, with a text of 100 x 15 in a form of 800 x 600,
// the callout is 112 x 25 at (50, 122).
THintLayout LayoutHint(const QRect &AControlRect, const QSize &AClientSize, const QSize &ATextSize)
{
    THintLayout l;
    const int w = std::min(ATextSize.width(), MaxTextWidth);
    const int h = ATextSize.height();
    l.TextMargins = QMargins(6, CalloutLength + 2, 6, 2);
    const int cw = l.TextMargins.left() + w + l.TextMargins.right();
    const int ch = l.TextMargins.top() + h + l.TextMargins.bottom();
    int x = AControlRect.left();
    int y = AControlRect.top() + AControlRect.height() + 2;
    // With the control's left at 750 and a callout 112 wide in a form 800 wide, x becomes 800 -
    // 112 - 5 = 683, and the offset 750 - 683 = 67 keeps the pointer at the control. A callout
    // that was not moved has a difference of 0 and takes the smallest offset, 12.
    if (x + cw > AClientSize.width())
        x = AClientSize.width() - cw - 5;
    l.CalloutOffset = std::max(AControlRect.left() - x, 12);
    // For a control at top 570 and 20 high in a form 600 high, y is 592 and a callout 25 high
    // would end at 617; y becomes 592 - 25 - 25 = 542, so it ends at 567, above the control. The
    // margins swap because the pointer is now below the text.
    if (y + ch > AClientSize.height()) {
        y = y - ch - 25;
        l.PointerAtBottom = true;
        l.TextMargins = QMargins(6, 2, 6, CalloutLength + 2);
    }
    l.Callout = QRect(x, y, cw, ch);
    return l;
}

THintManager::THintManager(QObject *AOwner) : QObject(AOwner)
{
    FTimer.setSingleShot(false);
    connect(&FTimer, &QTimer::timeout, this, &THintManager::TimerTick);
}

THintManager::~THintManager()
{
    ClearHint();
    // The callout may have no parent to delete it; if a form has deleted it already, the QPointer
    // is null and the delete does nothing.
    delete FCallHint.data();
}

void THintManager::Init(int TimeBeforeShow, int TimeToShow, QColor AFontColor, QColor AStrokeColor,
                        QColor AFillColor, bool DynamicShow)
{
    if (TimeBeforeShow > 0)
        FCommonTimeBefore = TimeBeforeShow;
    if (TimeToShow > 0)
        FTimeShow = TimeToShow;
    FFontColor = AFontColor;
    FStrokeColor = AStrokeColor;
    FFillColor = AFillColor;
    FDynamicTime = DynamicShow;
}

bool THintManager::IsRegistered(const QWidget *AControl) const
{
    return FOldEvents.contains(AControl);
}

void THintManager::SetHint(QWidget *AControl, const QString &Text, const QString &HelpContext, int Delay)
{
    if (!AControl)
        return;
    // The default is resolved here, so a later Init does not change the delay of a registered
    // control until SetHint is called for it again.
    const int delay = Delay == -1 ? FCommonTimeBefore : Delay;
    FTimeShow = 5000;
    // Registered already (a language switch sets every hint again): the watch stays as it
    // is, and only the values that differ from those last given are set (each change of a
    // property is an event to the control).
    if (auto it = FOldEvents.find(AControl); it != FOldEvents.end()) {
        if (it->Text != Text) {
            it->Text = Text;
            AControl->setProperty(HintProperty, Text);
        }
        if (it->HelpContext != HelpContext) {
            it->HelpContext = HelpContext;
            AControl->setProperty(HelpContextProperty, HelpContext);
        }
        if (it->Delay != delay) {
            it->Delay = delay;
            AControl->setProperty(DelayProperty, delay);
        }
        return;
    }
    auto set = [AControl](const char *AName, const QVariant &AValue) {
        if (AControl->property(AName) != AValue)
            AControl->setProperty(AName, AValue);
    };
    set(HintProperty, Text);
    set(HelpContextProperty, HelpContext);
    set(DelayProperty, delay);
    TOldEvents rec;
    rec.Control = AControl;
    // The records are keyed by address; one left behind by a deleted control would make a new
    // control at the same address count as registered.
    rec.Destroyed = connect(AControl, &QObject::destroyed, this, &THintManager::ControlDestroyed);
    rec.Text = Text;
    rec.HelpContext = HelpContext;
    rec.Delay = delay;
    FOldEvents.insert(AControl, rec);
    AControl->installEventFilter(this);
}

void THintManager::CancelHint(QWidget *AControl)
{
    auto it = FOldEvents.find(AControl);
    if (it == FOldEvents.end())
        return;
    disconnect(it->Destroyed);
    if (it->Control)
        it->Control->removeEventFilter(this);
    FOldEvents.erase(it);
}

void THintManager::ClearHint()
{
    for (TOldEvents &e : FOldEvents) {
        disconnect(e.Destroyed);
        if (e.Control)
            e.Control->removeEventFilter(this);
    }
    FOldEvents.clear();
}

void THintManager::ControlDestroyed(QObject *AControl)
{
    FTimer.stop();
    FOldEvents.remove(AControl);
    // QPointers to an object are cleared before it emits destroyed, so the callout of this control
    // shows up here with a null TagObject, and comparing the pointers alone would miss it.
    if (FCallHint && (FCallHint->TagObject.isNull() || FCallHint->TagObject == AControl))
        HideCallout();
}

QWidget *THintManager::Callout() const
{
    return FCallHint.data();
}

void THintManager::HideCallout()
{
    FTimer.stop();
    if (!FCallHint)
        return;
    FCallHint->hide();
    // Without a parent the callout is not deleted with the form and can be used again on the next
    // one.
    FCallHint->setParent(nullptr);
    FCallHint->TagObject = nullptr;
}

bool THintManager::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (w && IsRegistered(w)) {
        switch (event->type()) {
        case QEvent::Enter:
            PointerEntered(w);
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            HideCallout();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event); // the control still gets every event
}

void THintManager::PointerEntered(QWidget *AControl)
{
    QWidget *form = AControl->window();
    // A control that is itself a window has no form to lay the callout on, so it gets no hint.
    if (!form || form == AControl)
        return;
    // One callout serves all controls. A form deleted while it holds the callout deletes it too,
    // and then a new one is built here with the current colours.
    if (!FCallHint)
        FCallHint = new THintCallout(FFillColor, FStrokeColor, FFontColor);
    else if (!FCallHint->isHidden())
        HideCallout();
    FCallHint->setParent(form);
    FCallHint->TagObject = AControl;

    const QString text = AControl->property(HintProperty).toString();
    const QFontMetrics fm(FCallHint->font());
    const QRect textRect = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text);
    const QRect controlRect(AControl->mapTo(form, QPoint(0, 0)), AControl->size());
    FCallHint->Apply(text, LayoutHint(controlRect, form->size(), textRect.size()));
    FCallHint->hide();
    FTimer.setInterval(static_cast<int>(std::lround(AControl->property(DelayProperty).toDouble())));
    FTimer.start();
}

void THintManager::TimerTick()
{
    FTimer.stop();
    if (!FCallHint)
        return;
    if (!FCallHint->isHidden()) {
        HideCallout();
        return;
    }
    if (!FCallHint->TagObject)
        return;
    FCallHint->show();
    FCallHint->raise();
    // With dynamic time each character adds 45 ms: 20 characters and a show time of 5000 give 5900
    // ms.
    const int showTime = FDynamicTime ? 45 * static_cast<int>(FCallHint->Text().size()) + FTimeShow : FTimeShow;
    FTimer.setInterval(showTime);
    FTimer.start();
}

THintManager *GetHintManager()
{
    // The application owns the manager and deletes it; the QPointer then turns null instead of
    // dangling.
    static QPointer<THintManager> manager;
    if (!manager)
        manager = new THintManager(QCoreApplication::instance());
    return manager.data();
}
