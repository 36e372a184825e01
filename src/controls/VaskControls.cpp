/*
 * Adds behaviour to four Qt controls: a check box, a radio button, a combo box and a label. The
 * radio button carries most of the logic: clicks, Qt's own setChecked, a linked action and
 * messages from other radio buttons all lead to SetIsChecked, which acts only on a real change and
 * so ends loops between button and action. A newly checked button without an action broadcasts its
 * group name through the default message manager, and its mates in the same window uncheck
 * themselves. The label derives underline and colour from its flags in UpdateLook.
 */
#include "VaskControls.h"

#include <platform/ZvMessaging.h>

#include <QEnterEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWheelEvent>

#include <cmath>

namespace {

/** Sent when a radio button becomes checked; its group-mates uncheck. */
class TRadioButtonGroupMessage : public TMessage
{
public:
    explicit TRadioButtonGroupMessage(const QString &AGroupName) : GroupName(AGroupName) {}
    QString GroupName;
};

/** Letters A to Z compared without case, every other character as it is. */
bool SameGroupName(const QString &a, const QString &b)
{
    // Equal lengths let one counter index both strings. Adding 32 turns 'A' (65) into 'a' (97), so
    // "Size" matches "SIZE".
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y)
            return false;
    }
    return true;
}

/** The caption's laid-out width plus a third of the font size, rounded up. */
int CaptionWidth(const QWidget *w, const QString &text)
{
    // An empty caption gets no margin either. A caption 40.2 wide in a 9 point font gives 43.2,
    // returned as 44.
    if (text.isEmpty())
        return 0;
    const QFontMetricsF fm(w->font());
    return int(std::ceil(fm.horizontalAdvance(text) + w->font().pointSizeF() / 3.0));
}

} // namespace

// ---- TVaskCheckBox -------------------------------------------------------------

TVaskCheckBox::TVaskCheckBox(QWidget *parent) : QCheckBox(parent) {}

void TVaskCheckBox::SetIsAutoSize(bool Value)
{
    if (Value == FIsAutoSize)
        return;
    FIsAutoSize = Value;
    AutoSizeToCaption();
}

void TVaskCheckBox::SetText(const QString &Value)
{
    setText(Value);
    AutoSizeToCaption();
}

int TVaskCheckBox::TextLeft() const
{
    QStyleOptionButton opt;
    opt.initFrom(this);
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this)
           + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, this);
}

void TVaskCheckBox::AutoSizeToCaption()
{
    if (FIsAutoSize)
        resize(TextLeft() + CaptionWidth(this, text()), height());
    update();
}

// ---- TVaskRadioButton ----------------------------------------------------------

TVaskRadioButton::TVaskRadioButton(QWidget *parent) : QRadioButton(parent)
{
    // Groups are by name within the window, not by parent widget.
    setAutoExclusive(false);
    // The handler captures this, so the destructor must end the subscription. Unchecking sends no
    // group message, so a broadcast does not answer itself.
    FSubscription = TMessageManager::DefaultManager().Subscribe<TRadioButtonGroupMessage>(
        [this](const void *Sender, TRadioButtonGroupMessage &Msg) {
            if (Sender == this || !SameGroupName(Msg.GroupName, FGroupName))
                return;
            // A void pointer has to be cast back to the type it was made from, here the
            // TVaskRadioButton that SetIsChecked passes as sender, before going to QWidget.
            auto *other = static_cast<const QWidget *>(static_cast<const TVaskRadioButton *>(Sender));
            if (other->window() != window() || !window()->isWindow())
                return;
            SetIsChecked(false);
        });
}

TVaskRadioButton::~TVaskRadioButton()
{
    TMessageManager::DefaultManager().Unsubscribe(FSubscription);
}

// FIsChecked changes before anyone is notified, so a call coming back with the same value returns
// at once. FApplying keeps checkStateSet from taking the inner setChecked for an outside change.
void TVaskRadioButton::SetIsChecked(bool Value)
{
    if (Value == FIsChecked)
        return;
    FIsChecked = Value;
    FApplying = true;
    setChecked(Value);
    FApplying = false;
    if (FAction) {
        FAction->setCheckable(true);
        FAction->setChecked(Value);
    } else if (Value) {
        TRadioButtonGroupMessage msg(FGroupName);
        TMessageManager::DefaultManager().SendMessage(this, &msg, false);
    }
    if (OnChange)
        OnChange(this);
}

// Tests the stored type instead of converting: an integer 1 unchecks the button, although toBool
// would give true.
void TVaskRadioButton::SetData(const QVariant &Value)
{
    SetIsChecked(Value.typeId() == QMetaType::Bool ? Value.toBool() : false);
}

void TVaskRadioButton::nextCheckState()
{
    // A click or space checks an unchecked button and never unchecks.
    if (FIsChecked)
        return;
    // Triggering a checkable action may already check this button through the changed signal; the
    // call below then finds nothing to do.
    if (FAction)
        FAction->trigger();
    SetIsChecked(true);
}

void TVaskRadioButton::SetGroupName(const QString &Value)
{
    if (Value == FGroupName)
        return;
    if (!FAction) {
        FGroupName = Value;
        return;
    }
    bool ok = false;
    const int index = Value.trimmed().toInt(&ok);
    if (!ok) {
        FGroupName = Value;
        return;
    }
    // " 07 " is kept as "7" and gives group index 7. SetGroupIndex emits changed, so ActionChange
    // then writes the same name again.
    FGroupName = QString::number(index);
    if (index != FAction->GroupIndex())
        FAction->SetGroupIndex(index);
}

void TVaskRadioButton::SetAction(TAcrossAction *Value)
{
    if (Value == FAction)
        return;
    // Otherwise the former action would go on driving the button. FAction is a guarded pointer:
    // once the action is deleted, the button uses group messages again.
    disconnect(FActionChanged);
    FAction = Value;
    if (!FAction)
        return;
    FActionChanged = connect(FAction, &QAction::changed, this, [this] { ActionChange(false); });
    ActionChange(true);
}

void TVaskRadioButton::ActionChange(bool ACheckDefaults)
{
    if (!FAction)
        return;
    if (!ACheckDefaults || !FIsChecked)
        SetIsChecked(FAction->isChecked());
    if (!(ACheckDefaults && !FGroupName.isEmpty() && FGroupName != QLatin1String("0")))
        FGroupName = QString::number(FAction->GroupIndex());
}

// Qt calls this from setChecked, so a change made past SetIsChecked still reaches FIsChecked, the
// action or group, and OnChange.
void TVaskRadioButton::checkStateSet()
{
    if (!FApplying && isChecked() != FIsChecked)
        SetIsChecked(isChecked());
}

void TVaskRadioButton::SetIsAutoSize(bool Value)
{
    FIsAutoSize = Value;
    if (Value)
        AutoSizeToCaption();
}

void TVaskRadioButton::SetText(const QString &Value)
{
    setText(Value);
    AutoSizeToCaption();
}

void TVaskRadioButton::AutoSizeToCaption()
{
    if (!FIsAutoSize)
        return;
    QStyleOptionButton opt;
    opt.initFrom(this);
    const int left = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &opt, this)
                     + style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &opt, this);
    resize(left + CaptionWidth(this, text()), height());
    update();
}

// ---- TVaskComboBox -------------------------------------------------------------

void TVaskComboBox::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

// ---- TVasklabel ----------------------------------------------------------------

TVasklabel::TVasklabel(QWidget *parent) : QLabel(parent)
{
    setAttribute(Qt::WA_Hover);
    // Taken from the palette so that the first UpdateLook keeps the inherited text colour instead
    // of the field's default.
    FFontNormalColor = palette().color(QPalette::WindowText).rgba();
    UpdateLook();
}

void TVasklabel::SetIsLink(bool Value)
{
    FIsLink = Value;
    UpdateLook();
}

void TVasklabel::SetIsUnderLine(bool Value)
{
    FIsUnderLine = Value;
    UpdateLook();
}

void TVasklabel::SetIsUnderLineAlways(bool Value)
{
    FIsUnderLineAlways = Value;
    UpdateLook();
}

void TVasklabel::SetIsShowLinkColor(bool Value)
{
    FIsShowLinkColor = Value;
    UpdateLook();
}

void TVasklabel::SetFontNormalColor(quint32 Value)
{
    FFontNormalColor = Value;
    FShownColor = Value;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(Value));
    setPalette(p);
}

// Underlining needs hovering or the always flag, the link colour needs hovering: an always
// underlined link at rest keeps its normal colour.
void TVasklabel::UpdateLook()
{
    QFont f = font();
    quint32 color = FFontNormalColor;
    if (FIsLink && (FIsUnderLineAlways || FIsHovered)) {
        if (FIsUnderLine)
            f.setUnderline(true);
        if (FIsShowLinkColor && FIsHovered)
            color = FLinkColor;
    } else {
        f.setUnderline(false);
    }
    setFont(f);
    FShownColor = color;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(color));
    setPalette(p);
}

void TVasklabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    FIsHovered = true;
    if (FIsLink)
        setCursor(Qt::PointingHandCursor);
    UpdateLook();
}

void TVasklabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    FIsHovered = false;
    unsetCursor();
    UpdateLook();
}

void TVasklabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // The widget that took the press also receives the release, so one outside the label arrives
    // here and must not count.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
