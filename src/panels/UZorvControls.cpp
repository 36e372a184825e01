/*
 * Implements small controls that each edit one value: an enumeration or set as icon buttons, the
 * sides of a border, a font name, and a set of flags as check boxes. A setter brings the value in,
 * the user's clicks change child widgets, and a callback receives the control so that its owner
 * can read the value back. The button row and the check boxes are built from meta-object data, and
 * their lists run parallel to the enumeration's keys: index i means the same element in each.
 * SetIconEnum and SetTypeInfo build those children, so they come before reading or writing values.
 * Sets travel as key names separated by commas.
 */
#include "UZorvControls.h"

#include <document/UZorvTypes.h>
#include <foundation/HalvikError.h>
#include <foundation/UZorvStrArrays.h>
#include <foundation_ui/ZvUiHelpers.h>

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

/** The element enumeration a holder names for its text set property. */
QMetaEnum SetElementEnum(const QMetaObject *AMeta, const char *AProp)
{
    // The class info entry carries the property's own name, and its value is the name of the
    // element type. A property without such an entry gives an invalid enumeration, which tells the
    // caller that it is ordinary text.
    const int ci = AMeta->indexOfClassInfo(AProp);
    if (ci < 0)
        return {};
    const QByteArray enumName = AMeta->classInfo(ci).value();
    for (const QMetaObject *m = AMeta; m; m = m->superClass()) {
        const int ei = m->indexOfEnumerator(enumName.constData());
        if (ei >= 0)
            return m->enumerator(ei);
    }
    // The element type may live in a namespace's meta object: ask the enumeration of a property of that type.
    const QMetaType t = QMetaType::fromName(enumName);
    // The registered name may be qualified while the enumerator's name is not, hence the
    // comparison of endings: "Space::TKind" ends with "TKind".
    if (t.isValid() && t.metaObject())
        for (int i = 0; i < t.metaObject()->enumeratorCount(); ++i)
            if (enumName.endsWith(t.metaObject()->enumerator(i).name()))
                return t.metaObject()->enumerator(i);
    return {};
}

// Takes set text with or without brackets: "[a, b]" loses its brackets, splits into "a" and " b",
// and gives "a" and "b" after trimming. "[]" becomes an empty text, and skipping empty parts turns
// that into an empty list.
QStringList SplitSetText(QString AText)
{
    AText = AText.trimmed();
    if (AText.startsWith(QLatin1Char('[')))
        AText = AText.mid(1);
    if (AText.endsWith(QLatin1Char(']')))
        AText.chop(1);
    QStringList parts = AText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &p : parts)
        p = p.trimmed();
    return parts;
}

} // namespace

// Looks for a registered text first and falls back to the key name when there is no manager, when
// the text is empty or when the lookup throws a standard exception. A value that matches no key
// ends as an empty string.
QString EnumValueText(const QMetaEnum &AEnum, int AValue)
{
    // The program's texts once it made its manager (start-up does); values show their names till then.
    try {
        const QString text = HasEnumStrManager() ? GetEnumNameStrOf(AEnum, AValue) : QString();
        if (!text.isEmpty())
            return text;
    } catch (const std::exception &) {
        // An enumeration without registered texts shows its value names.
    }
    return QString::fromLatin1(AEnum.valueToKey(AValue));
}

// ---------------------------------------------------------------------------
// icon-button row

TIconEnumGroup::TIconEnumGroup(QWidget *AParent) : QWidget(AParent) {}

// Finds the property to edit in the holder's meta object, makes one button per enumeration key and
// then checks the buttons that match the current value. Both checks that throw stand before the
// old buttons are deleted. Null forgets the property and the enumeration and builds nothing.
void TIconEnumGroup::SetIconEnum(TIconEnum *AValue)
{
    FIconEnum = AValue;
    FDataProp = QMetaProperty();
    FEnum = QMetaEnum();
    if (!AValue)
        return;
    const QMetaObject *meta = AValue->metaObject();
    bool found = false;
    // Starts at the first property TIconEnum itself declares, which leaves out inherited ones such
    // as QObject's objectName. The first property that fits wins, so the order of declaration in
    // the holder matters.
    for (int i = TIconEnum::staticMetaObject.propertyOffset(); i < meta->propertyCount() && !found; ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.isEnumType() && p.metaType().id() != QMetaType::Bool) {
            FDataProp = p;
            FEnum = p.enumerator();
            FIsSet = p.isFlagType();
            found = true;
        } else if (p.metaType().id() == QMetaType::QString) {
            // A text property counts as a set when the holder names an element enumeration for it;
            // other text properties are passed over.
            const QMetaEnum e = SetElementEnum(meta, p.name());
            if (e.isValid()) {
                FDataProp = p;
                FEnum = e;
                FIsSet = true;
                found = true;
            }
        }
    }
    if (!found)
        throw EHalvikError(QStringLiteral("TVaskSpeedButtnGroup:Enumeration or Set type properites not found in "
                                          "TIconEnum, please check your class."));
    FSetBaseValues.clear();
    if (FIsSet)
        for (int i = 0; i < FEnum.keyCount(); ++i)
            FSetBaseValues << QString::fromLatin1(FEnum.key(i));
    // Icons are matched to keys by position, so there must be at least one for each key; surplus
    // icons are ignored.
    if (AValue->Icons().size() < FEnum.keyCount())
        throw EHalvikError(QStringLiteral("TVaskSpeedButtnGroup:Icons''s count not enough."));
    qDeleteAll(FButtons);
    FButtons.clear();
    int x = 0, y = 0;
    for (int i = 0; i < FEnum.keyCount(); ++i) {
        // Wraps to a new line when the next button would cross the right edge. The first button
        // never wraps, and a width of 0, as before any layout, keeps all buttons on one line.
        if (width() > 0 && i > 0 && x + ButtonSize > width()) {
            x = 0;
            y += ButtonSize + VertGap;
        }
        auto *b = new TVaskSpeedButton(this);
        b->SetCanChecked(true);
        // A set gives every button a group of its own, so they can be checked independently. A
        // single value puts them all in group 0.
        b->SetGroupIndex(FIsSet ? i : 0);
        b->SetBitmapSize(BitmapSize);
        b->SetBitmap(AValue->Icons().value(i));
        b->setGeometry(x, y, ButtonSize, ButtonSize);
        b->show();
        connect(b, &TVaskSpeedButton::clicked, this, [this] {
            if (OnChange)
                OnChange(this);
        });
        FButtons << b;
        x += ButtonSize + HorzGap;
    }
    // Show the current value.
    const QVariant v = FDataProp.read(AValue);
    if (FIsSet) {
        // A true flag value that cannot be read as text is turned into key names joined by "|",
        // such as "A|B". Other set values are read as comma-separated text. Both ways end in a
        // list of names to look up.
        const QStringList names = FEnum.isFlag() && !v.canConvert<QString>()
                                      ? QString::fromLatin1(FEnum.valueToKeys(v.toInt())).split(QLatin1Char('|'))
                                      : SplitSetText(v.toString());
        for (TVaskSpeedButton *b : std::as_const(FButtons)) {
            b->SetForceFalseChecked(true);
            b->SetIsChecked(false);
        }
        // Names the enumeration does not know are skipped, so an outdated value still loads with
        // its remaining elements.
        for (const QString &n : names)
            if (const int at = FSetBaseValues.indexOf(n); at >= 0)
                FButtons[at]->SetIsChecked(true);
    } else {
        const int value = v.toInt();
        for (int i = 0; i < FEnum.keyCount(); ++i)
            if (FEnum.value(i) == value)
                FButtons[i]->SetIsChecked(true);
    }
    // The last button sits on the lowest line, so its bottom edge is the height of the whole row,
    // wrapped lines included.
    setFixedHeight(FButtons.isEmpty() ? 0 : FButtons.last()->height() + FButtons.last()->y());
}

// Meant for a single value: returns the enumeration value of the first checked button, not its
// index, and -1 when no button is checked.
int TIconEnumGroup::SelectedValue() const
{
    for (int i = 0; i < FButtons.size(); ++i)
        if (FButtons[i]->IsChecked())
            return FEnum.value(i);
    return -1;
}

// Writes the checked keys in enumeration order, whatever order they were clicked in. With the
// first and third of a, b, c checked the result is "[a,c]"; with none it is "[]". SplitSetText
// reads this form back.
QString TIconEnumGroup::CheckedSetText() const
{
    QStringList names;
    for (int i = 0; i < FButtons.size(); ++i)
        if (FButtons[i]->IsChecked())
            names << FSetBaseValues.value(i);
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

// ---------------------------------------------------------------------------
// border sides

TRectangleBorderShower::TRectangleBorderShower(QWidget *AParent, bool AIsVert) : QWidget(AParent), FIsVert(AIsVert)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

// The parent panel draws the line for this side, so the parent is what gets repainted. OnSelected
// is raised for calls from code as well as for clicks, and also when the value stays the same.
void TRectangleBorderShower::SetSelected(bool AValue)
{
    FSelected = AValue;
    if (parentWidget())
        parentWidget()->update();
    if (OnSelected)
        OnSelected(this);
}

void TRectangleBorderShower::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        SetSelected(!FSelected);
}

void TRectangleBorderShower::enterEvent(QEnterEvent *)
{
    FHovered = true;
    if (parentWidget())
        parentWidget()->update();
}

void TRectangleBorderShower::leaveEvent(QEvent *)
{
    FHovered = false;
    if (parentWidget())
        parentWidget()->update();
}

TRectanglePanel::TRectanglePanel(QWidget *AParent)
    : QWidget(AParent), LeftBorder(new TRectangleBorderShower(this, true)),
      RightBorder(new TRectangleBorderShower(this, true)), TopBorder(new TRectangleBorderShower(this, false)),
      BottomBorder(new TRectangleBorderShower(this, false))
{
    for (TRectangleBorderShower *s : {LeftBorder, RightBorder, TopBorder, BottomBorder})
        s->OnSelected = [this](QObject *) {
            if (OnChange)
                OnChange(this);
        };
}

// Lays four 24-pixel strips along the edges as click targets. At 100 by 100 the left and right
// strips take the full height at x 0 and 76, and the top and bottom ones fill the 52 pixels
// between them, so the corners belong to left and right. The limit at 0 prevents negative widths
// in a narrow panel.
void TRectanglePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width(), h = height(), t = 24;
    LeftBorder->setGeometry(0, 0, t, h);
    RightBorder->setGeometry(w - t, 0, t, h);
    TopBorder->setGeometry(t, 0, std::max(0, w - 2 * t), t);
    BottomBorder->setGeometry(t, h - t, std::max(0, w - 2 * t), t);
}

namespace {

void DrawSide(QPainter &p, const TRectangleBorderShower *AShower, const QLineF &ALine, QColor AColor)
{
    if (!AShower->Selected())
        return;
    // A side under the mouse is drawn in the highlight colour, but an unselected side has already
    // returned above and shows nothing even when hovered.
    QPen pen(AShower->Hovered() ? QColor::fromRgba(0xFF41C7D6) : AColor, 1, Qt::DashLine);
    p.setPen(pen);
    p.drawLine(ALine);
}

} // namespace

void TRectanglePanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillRect(r, Qt::white);
    p.setPen(QColor::fromRgba(0xFF666666));
    p.drawRect(r);
    // The 12-pixel inset puts each line in the middle of its 24-pixel strip from resizeEvent, so
    // the visible line and the area that reacts to a click stay together. Change both numbers
    // together.
    const QRectF in = r.adjusted(12, 12, -12, -12);
    DrawSide(p, LeftBorder, QLineF(in.topLeft(), in.bottomLeft()), Qt::black);
    DrawSide(p, RightBorder, QLineF(in.topRight(), in.bottomRight()), Qt::black);
    DrawSide(p, TopBorder, QLineF(in.topLeft(), in.topRight()), Qt::black);
    DrawSide(p, BottomBorder, QLineF(in.bottomLeft(), in.bottomRight()), Qt::black);
}

// The small button and the popup share one state: the selected sides live in FPanel, and
// PaintButton reads them from there. A change in the popup therefore repaints the button before
// OnChange is passed on.
TRectangleBorderModeSelector::TRectangleBorderModeSelector(QWidget *AParent)
    : QWidget(AParent), FButtonCtrl(new QWidget(this)), FPopup(new QWidget(this, Qt::Popup)),
      FPanel(new TRectanglePanel(FPopup)), FBorder(new TRectangleBorderMode)
{
    resize(22, 22);
    FButtonCtrl->setGeometry(0, 0, 20, 20);
    FButtonCtrl->installEventFilter(this);
    FPopup->resize(100, 100);
    FPanel->setGeometry(0, 0, 100, 100);
    FPanel->OnChange = [this](QObject *) {
        FButtonCtrl->update();
        if (OnChange)
            OnChange(this);
    };
}

TRectangleBorderModeSelector::~TRectangleBorderModeSelector()
{
    delete FBorder;
}

// Refreshes the selector's own object from the panel and returns that same object on every call.
// The selector deletes it in its destructor, so callers must not delete it, and a later call
// overwrites its fields.
TRectangleBorderMode *TRectangleBorderModeSelector::Border()
{
    FBorder->IsLeftVisible = FPanel->LeftBorder->Selected();
    FBorder->IsRightVisible = FPanel->RightBorder->Selected();
    FBorder->IsTopVisible = FPanel->TopBorder->Selected();
    FBorder->IsBottomVisible = FPanel->BottomBorder->Selected();
    return FBorder;
}

void TRectangleBorderModeSelector::SetBorder(const TRectangleBorderMode *AValue)
{
    if (!AValue)
        return;
    FBorder->IsLeftVisible = AValue->IsLeftVisible;
    FBorder->IsTopVisible = AValue->IsTopVisible;
    FBorder->IsRightVisible = AValue->IsRightVisible;
    FBorder->IsBottomVisible = AValue->IsBottomVisible;
    FPanel->LeftBorder->SetSelected(FBorder->IsLeftVisible);
    FPanel->TopBorder->SetSelected(FBorder->IsTopVisible);
    FPanel->RightBorder->SetSelected(FBorder->IsRightVisible);
    FPanel->BottomBorder->SetSelected(FBorder->IsBottomVisible);
}

bool TRectangleBorderModeSelector::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FButtonCtrl) {
        // The button is a plain widget without a class of its own, so its painting is done here.
        // Returning true keeps the widget's own paint handler from running.
        if (AEvent->type() == QEvent::Paint) {
            PaintButton();
            return true;
        }
        if (AEvent->type() == QEvent::MouseButtonRelease) {
            if (FPopup->isVisible()) {
                FPopup->hide();
            } else {
                // The popup is offered a position just below the button's lower left corner, in
                // screen coordinates because it is a window of its own.
                MovePopupInsideScreen(FPopup, FButtonCtrl->mapToGlobal(QPoint(0, FButtonCtrl->height())), FButtonCtrl);
                FPopup->show();
            }
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// Must run while FButtonCtrl handles its paint event, since a widget may be painted on only then;
// eventFilter calls it at that moment. The lines show the selected sides as a small preview.
void TRectangleBorderModeSelector::PaintButton()
{
    QPainter p(FButtonCtrl);
    const QRectF r = QRectF(FButtonCtrl->rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    p.fillRect(r, QColor::fromRgba(isEnabled() ? 0xFFF0F0F0 : 0xFFEDEDED));
    p.setPen(QPen(QColor::fromRgba(isEnabled() ? 0xFF666666 : 0xFFA0A0A0), 1));
    if (FPanel->LeftBorder->Selected())
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (FPanel->TopBorder->Selected())
        p.drawLine(r.topLeft(), r.topRight());
    if (FPanel->RightBorder->Selected())
        p.drawLine(r.topRight(), r.bottomRight());
    if (FPanel->BottomBorder->Selected())
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// ---------------------------------------------------------------------------
// font family

TFontSelector::TFontSelector(QWidget *AParent)
    : QWidget(AParent), FCombobox(new QComboBox(this)), FText(new QLabel(this))
{
    resize(80, 22);
    FCombobox->setMaxVisibleItems(20);
    FCombobox->hide();
    FText->setContentsMargins(5, 0, 1, 0);
    // Lets clicks on the name pass through the label to the selector, whose mouseReleaseEvent
    // opens the list.
    FText->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TFontSelector::SetFontName(const QString &AValue)
{
    FFontName = AValue;
    FText->setText(AValue);
    // A name that is not in the list gives index -1 and leaves the combo box without a selection,
    // while FFontName and the label still keep it.
    FCombobox->setCurrentIndex(FCombobox->findText(AValue, Qt::MatchExactly));
}

// Swaps the drawn field for the real combo box and opens its list. The names are filled in at the
// first opening, which spares selectors that are never opened the cost of a long list.
void TFontSelector::OpenList()
{
    // Filling the list and selecting the current name below both change the index. With the
    // handler disconnected until the end, those changes are not reported as a choice by the user.
    disconnect(FChange);
    if (!FLoaded) {
        FCombobox->clear();
        FCombobox->addItems(FData);
        FLoaded = true;
    }
    FCombobox->setCurrentIndex(FCombobox->findText(FFontName, Qt::MatchExactly));
    FText->hide();
    FCombobox->setGeometry(rect());
    FCombobox->show();
    FCombobox->showPopup();
    FChange = connect(FCombobox, &QComboBox::currentIndexChanged, this, [this](int) {
        // An index of -1 means no entry is selected, so the previous font name is kept.
        if (FCombobox->currentIndex() >= 0)
            FFontName = FCombobox->currentText();
        if (OnChanged)
            OnChanged(this);
    });
}

void TFontSelector::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && !FCombobox->isVisible())
        OpenList();
}

void TFontSelector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Leaves the right 24 pixels free for the arrow that paintEvent draws there.
    FText->setGeometry(0, 0, std::max(0, width() - 24), height());
    FCombobox->setGeometry(rect());
}

void TFontSelector::paintEvent(QPaintEvent *)
{
    if (FCombobox->isVisible())
        return;
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor::fromRgba(0xFFB9B9B9));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // The drop-down arrow in the 24-pixel strip at the right.
    const float bx = width() - 24, x = bx + (24 - 8) / 2.0f + 1, y = (height() - 6) / 2.0f;
    QPainterPath arrow;
    arrow.moveTo(x, y);
    arrow.lineTo(x + 8, y);
    arrow.lineTo(x + 4, y + 6);
    arrow.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(arrow, Qt::black);
}

// ---------------------------------------------------------------------------
// set of flags

TSetPropPanel::TSetPropPanel(QWidget *AParent) : QWidget(AParent) {}

// Replaces the check boxes with one per key, stacked with 4 pixels after each; three boxes 18 high
// give a y of 66. That height is also fixed on the parent, so the parent should hold nothing else
// that needs room below.
void TSetPropPanel::SetTypeInfo(const QMetaEnum &AEnum)
{
    FEnum = AEnum;
    qDeleteAll(FBoxes);
    FBoxes.clear();
    FNames.clear();
    int y = 0;
    for (int i = 0; i < AEnum.keyCount(); ++i) {
        auto *box = new TVaskCheckBox(this);
        box->setText(EnumValueText(AEnum, AEnum.value(i)));
        box->adjustSize();
        box->move(0, y);
        box->show();
        y += box->height() + 4;
        connect(box, &QCheckBox::toggled, this, [this] {
            if (OnValueChange)
                OnValueChange(this);
        });
        FBoxes << box;
        // The box may show a registered text, so the key name is kept separately at the same
        // index; Value and SetValue work with the key names.
        FNames << QString::fromLatin1(AEnum.key(i));
    }
    if (parentWidget())
        parentWidget()->setFixedHeight(y);
    setMinimumHeight(y);
}

// Returns the checked key names without brackets, such as "a,c", and an empty text when none is
// checked. It throws when no boxes exist, which keeps an unbuilt panel from passing as an empty
// set.
QString TSetPropPanel::Value() const
{
    if (FBoxes.isEmpty())
        throw EHalvikError(QStringLiteral("SetPropPanel''checkbox list has not built."));
    QStringList names;
    for (int i = 0; i < FBoxes.size(); ++i)
        if (FBoxes[i]->isChecked())
            names << FNames[i];
    return names.join(QLatin1Char(','));
}

void TSetPropPanel::SetValue(const QString &AValue)
{
    if (!FEnum.isValid() || FBoxes.isEmpty())
        throw EHalvikError(QStringLiteral("SetPropPanel can not build, typeinfo need."));
    // Accepts the text with or without brackets. Every box is set, so names missing from the text
    // are unchecked and unknown names have no effect. A box whose state changes emits toggled, so
    // OnValueChange is raised while loading too.
    const QStringList wanted = SplitSetText(AValue);
    for (int i = 0; i < FBoxes.size(); ++i)
        FBoxes[i]->setChecked(wanted.contains(FNames[i]));
}
