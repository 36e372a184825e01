/*
 * Draws a colour swatch widget and extends it into a combo box whose drop-down edits a solid
 * colour or a gradient. The drop-down lives on a host window, is built on the first open and is
 * then hidden and shown again; settings made earlier wait in fields and are applied when it is
 * built. Edits from the drop-down's editors mostly pass through UpdateColor to RunUpdate, which
 * records the recent colour, brings the editors into line through SyncColor and then notifies.
 * SyncColor takes the sender so that the editor being used is not written back to. While open, the
 * box is registered in hooks on the host window, and Close has to remove them before the box goes
 * away.
 */
#include "ZorvColorboxs.h"

#include "UPopupDismiss.h"

#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation_ui/UZorvHints.h>

#include "UGraphicsUtils.h"
#include "URootUI.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace ZvColorRules;

namespace {

/** The hook registry a host window feeds: one per window, made on the first
 *  drop-down opened on it and gone with the window. */
class THostHooks : public QObject
{
public:
    explicit THostHooks(QWidget *AHost) : QObject(AHost)
    {
        // HostHooksOf finds the registry by this name, so both strings have to stay equal;
        // otherwise each new hooking would install another registry on the same window.
        setObjectName(QStringLiteral("ZvColorBoxHostHooks"));
        InstallFormHooks(AHost, &Manager);
    }
    TFormUIManager Manager;
};

// Only direct children are searched, so a registry belonging to a window nested inside AHost is
// not mistaken for AHost's own.
THostHooks *HostHooksOf(QWidget *AHost)
{
    if (auto *h = AHost->findChild<THostHooks *>(QStringLiteral("ZvColorBoxHostHooks"), Qt::FindDirectChildrenOnly))
        return h;
    return new THostHooks(AHost);
}


// The icon is 16 pixels in an 18 pixel button; ArrangeButtons steps by the same 18. Without a
// focus policy, a click leaves the keyboard focus where it was.
TVaskSpeedButton *MakeButton(QWidget *AParent, const char *AIcon)
{
    auto *b = new TVaskSpeedButton(AParent);
    b->setFocusPolicy(Qt::NoFocus);
    b->SetBitmap(ColorBoxIcon(QString::fromLatin1(AIcon), 16).toImage());
    b->SetBitmapSize(16);
    b->resize(18, 18);
    return b;
}

// Takes the top byte as opacity from 0 to 1: 0x80FF0000 gives 128 / 255, about 0.502.
float AlphaOf(quint32 AArgb)
{
    return static_cast<float>((AArgb >> 24) & 0xFF) / 255.0f;
}

} // namespace

/** The drop-down's surface: a plain framed rectangle on the host form. */
class TRectPopup : public QWidget
{
public:
    explicit TRectPopup(QWidget *AParent) : QWidget(AParent)
    {
        // The popup is a child of the host form, so unhandled mouse events inside it would
        // otherwise travel up to the form.
        setAttribute(Qt::WA_NoMousePropagation);
        setAutoFillBackground(false);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QColor(0xB9, 0xB9, 0xB9));
        // The half pixel inset centres the one pixel pen on the outermost pixels; without it the
        // right and bottom edges would fall outside the widget.
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// ---- TVaskColorBox -----------------------------------------------------------------

TVaskColorBox::TVaskColorBox(QWidget *AParent) : QWidget(AParent)
{
}

// An equal value is dropped before DoSetColor, so setting the present colour on a gradient box
// leaves the gradient fill as it is.
void TVaskColorBox::SetColor(quint32 Value)
{
    if (Value != FColor)
        DoSetColor(Value);
}

// Setting a colour also makes the fill solid. FGradient is kept, so the gradient is still there if
// the fill kind is switched back.
void TVaskColorBox::DoSetColor(quint32 Value)
{
    FFillKind = FtSolid;
    FColor = Value;
    update();
}

void TVaskColorBox::DoSetGradient(const TFillGradient &Value)
{
    FFillKind = FtGradient;
    FGradient = Value;
    update();
}

void TVaskColorBox::SetFillKind(TColorFillKind v)
{
    FFillKind = v;
    update();
}

// With the arrow shown, the right 22 pixels are reserved for it. A 60 x 22 inner box gets a swatch
// from (4, 4) to (38, 18), which is 34 x 14; the other style runs from (0, 0) to (38, 22).
QRectF TVaskColorBox::SwatchRect() const
{
    const QRectF local(0, 0, width(), height());
    if (FStyle == isInner)
        return FShowArrow ? QRectF(QPointF(4, 4), QPointF(width() - 22, height() - 4)) : local.adjusted(4, 4, -4, -4);
    return FShowArrow ? QRectF(QPointF(0, 0), QPointF(width() - 22, height())) : local;
}

void TVaskColorBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor border(0x80, 0x80, 0x80);
    p.setPen(QPen(border, 1));
    p.drawRect(QRectF(0, 0, width(), height()).adjusted(0.5, 0.5, -0.5, -0.5));
    const QRectF r = SwatchRect();
    // The checkerboard has to go down before the fill, because it is seen through the translucent
    // colour painted over it.
    if (((FColor >> 24) & 0xFF) != 0xFF)
        FillCheckerboard(p, r);
    if (FFillKind == FtGradient) {
        // The shared gradient runs in the filled area's own unit square.
        QLinearGradient g = GradientFromAngle(FGradient);
        g.setCoordinateMode(QGradient::ObjectMode);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRect(r);
    }
    else
        p.fillRect(r, QColor::fromRgba(FColor));
    // A light colour would run into a light background, so the swatch gets its own grey outline.
    if (IsLight(FColor)) {
        p.setPen(QPen(border, 1));
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (FShowArrow) {
        // In a 60 x 22 box the triangle starts at (46, 8), is 8 wide and 6 high, and ends 6 pixels
        // before the right edge.
        const double x0 = width() - 14, y0 = (height() - 6) / 2.0;
        QPainterPath tri;
        tri.moveTo(x0, y0);
        tri.lineTo(x0 + 8, y0);
        tri.lineTo(x0 + 4, y0 + 6);
        tri.closeSubpath();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillPath(tri, Qt::black);
    }
}

// ---- TVaskComboColorBox: construction and settings -----------------------------------

TVaskComboColorBox::TVaskComboColorBox(QWidget *AParent) : TVaskColorBox(AParent)
{
    resize(60, 22);
    FStyle = isInner;
    FShowArrow = true;
    setFocusPolicy(Qt::StrongFocus);
}

TVaskComboColorBox::~TVaskComboColorBox()
{
    // Closing first takes this box out of the host's hooks, whose callbacks capture it. No event
    // is raised, as the box is being destroyed.
    Close(false);
    // The popup's parent is the host window and not this box, so Qt would not delete it along with
    // the box. If the window went first, the pointer is already null.
    if (FPopup)
        delete FPopup.data();
}

QWidget *TVaskComboColorBox::Popup() const
{
    return FPopup;
}

// Before the drop-down exists the flag is just stored, and EnsurePopup applies it later. The null
// colour button follows the opacity editor because all it does is clear the alpha.
void TVaskComboColorBox::SetIsUseAlpha(bool v)
{
    FIsUseAlpha = v;
    if (FAlphaWorker) {
        FAlphaWorker->setVisible(v);
        FNullColorButton->setVisible(v);
        ArrangeButtons();
    }
}

void TVaskComboColorBox::SetIsUseGradient(bool v)
{
    FIsUseGradient = v;
    if (FGradientWorker) {
        FGradientWorker->setVisible(v);
        UpdateLayout();
    }
}

// The layout call does nothing until the panel is built, but OnExpandModeChange is raised
// regardless, even when the modes are the same as before.
void TVaskComboColorBox::SetExpandModes(TVaskColorBoxExpandModes v)
{
    FExpandModes = v;
    UpdateLayout();
    if (OnExpandModeChange)
        OnExpandModeChange(this);
}

void TVaskComboColorBox::SetShowPicker(bool v)
{
    FShowPicker = v;
    if (!FPanel)
        return;
    if (!FPicker)
        CreatePicker();
    // The button strip is 179 wide. With the picker, 2 + 104 + 4 * 18 = 178 just fits; at the full
    // 120 it would need 194 and the picker would be clipped. Without it, 2 + 120 + 3 * 18 = 176
    // fits.
    FAlphaWorker->resize(v ? 104 : 120, FAlphaWorker->height());
    FPicker->setVisible(v);
    ArrangeButtons();
}

void TVaskComboColorBox::ArrangeButtons()
{
    // Left aligned after the opacity editor; hidden ones take no room.
    int x = 2 + (FAlphaWorker->isHidden() ? 0 : FAlphaWorker->width());
    for (QWidget *b : {static_cast<QWidget *>(FMoreButton), static_cast<QWidget *>(FCopyButton),
                       static_cast<QWidget *>(FNullColorButton), static_cast<QWidget *>(FPicker)}) {
        // The picker can still be null here: EnsurePopup calls SetIsUseAlpha, and through it this
        // method, before CreatePicker.
        if (!b || b->isHidden())
            continue;
        b->move(x, 2);
        x += 18;
    }
}

// The entries are cloned because DoNotify later writes the chosen colour into them. A null list
// leaves the earlier entries in place.
void TVaskComboColorBox::SetPrevColors(const TColorValueList *AList)
{
    if (!AList)
        return;
    FPrevColors.clear();
    for (const auto &e : *AList)
        FPrevColors.emplace_back(e->Clone());
}

// The list is held by pointer and not copied, so it has to stay alive while the box uses it. The
// same goes for the local favourite and recent lists below.
void TVaskComboColorBox::SetProjectFavoriteColors(TColorValueList *AList)
{
    FProjectFavoriteColors = AList;
    if (FProjectFavColorSelector)
        FProjectFavColorSelector->SetColors(AList);
}

void TVaskComboColorBox::SetLocalFavoriteColors(TColorValueList *AList)
{
    FLocalFavoriteColors = AList;
    if (FLocalFavColorSelector)
        FLocalFavColorSelector->SetColors(AList);
}

void TVaskComboColorBox::SetLocalRecentColors(TColorValueList *AList)
{
    FLocalRecentColors = AList;
    if (FRecentColorSelector)
        FRecentColorSelector->SetColors(AList);
}

// The opacity editor is the source once it exists; until then the alpha comes from the box's own
// colour.
float TVaskComboColorBox::GetAlpha() const
{
    return FAlphaWorker ? FAlphaWorker->Value() : AlphaOf(FColor);
}

// ---- the drop-down, built on first open --------------------------------------------

void TVaskComboColorBox::EnsurePopup()
{
    if (FPanel)
        return;
    // The window used here is provisional; DropDown moves the popup to another host if a different
    // window is active.
    FPopup = new TRectPopup(window());
    FPopup->resize(static_cast<int>(ComboPopupWidth), 270);
    // Escape, a modal window over it or the box hidden close it too; a press outside is the
    // host hook's (DoFormMouseDown), which knows the box's own press.
    auto *dismiss = new TPopupDismiss(FPopup, this, [this](TPopupDismiss::TReason) { Close(true); });
    dismiss->SetClosesOnPressOutside(false);
    FPanel = new QWidget(FPopup);
    FPanel->setContentsMargins(10, 10, 10, 10);

    FFillKindText = new QLabel(FPanel);
    FFillKindText->setGeometry(10, 0, 60, 22);
    FFillKindCombobox = new QComboBox(FPanel);
    FFillKindCombobox->setGeometry(70, 0, 202, 22);
    // The two items start empty and get their texts from ApplyTexts. Their order matters:
    // FillKindChanged reads index 0 as solid and 1 as gradient.
    FFillKindCombobox->addItems({QString(), QString()});
    FFillKindCombobox->setCurrentIndex(0);
    // The activated signal comes from user choices and not from setCurrentIndex, so code that
    // syncs the list does not come back through FillKindChanged.
    connect(FFillKindCombobox, &QComboBox::activated, this, [this](int i) { FillKindChanged(i); });

    FGradientWorker = new TGradientWorker(FPanel);
    // Selecting a stop makes its colour the current one. The gradient editor is passed as sender
    // so SyncColor does not write that colour back into it.
    FGradientWorker->OnSelectChanged = [this](QObject *) {
        UpdateColor(FGradientWorker, FGradientWorker->GradientColor(), cmChanged, false);
        FAlphaWorker->SetValue(AlphaOf(FColor));
    };
    FGradientWorker->OnAngleChanged = [this](QObject *) { SetGradient(FGradientWorker->Gradient()); };

    FBaseLayout = new QWidget(FPanel);
    FBaseLayout->resize(262, 22);
    FCurrentSwatch = new TVaskColorBox(FBaseLayout);
    FCurrentSwatch->setGeometry(0, 0, 22, 22);
    FColorEdit = new TColorEdit(FBaseLayout);
    FColorEdit->setGeometry(23, 0, 60, 22);
    // The edit supplies just the RGB part, and the present opacity is joined to it.
    FColorEdit->OnColorChanged = [this](QObject *s, TRgbColor c, float, bool) {
        UpdateColor(s, RgbToArgb(c, GetAlpha()), cmChanged, false);
    };
    // A colour still being tried out reaches the small swatch alone; FColor, the other editors and
    // the events are left untouched.
    FColorEdit->OnTestColorChanged = [this](QObject *, TRgbColor c, float, bool) {
        FCurrentSwatch->SetColor(RgbToArgb(c, GetAlpha()));
    };
    // Wide enough for its buttons: Qt clips what a parent does not cover.
    auto *buttons = new QWidget(FBaseLayout);
    buttons->setGeometry(83, 0, 262 - 83, 22);
    FAlphaWorker = new TAlphaWorker(buttons);
    FAlphaWorker->setGeometry(2, 0, 120, 22);
    FAlphaWorker->OnChanged = [this](QObject *s, float a) {
        UpdateColor(s, RgbToArgb(ArgbToRgb(FColor), a), cmChanged, false);
    };
    // During a drag, SyncColor is called directly so FColor and the editors follow. The recent
    // entry and the notification wait for OnChanged, which takes the full update path.
    FAlphaWorker->OnChanging = [this](QObject *s, float a) { SyncColor(s, RgbToArgb(ArgbToRgb(FColor), a), true); };
    FMoreButton = MakeButton(buttons, "color_box_advColor");
    FCopyButton = MakeButton(buttons, "color_box_copy");
    FNullColorButton = MakeButton(buttons, "color_box_nullColor");
    connect(FMoreButton, &TVaskSpeedButton::clicked, this, [this] {
        auto m = FExpandModes;
        m.Contains(emAdvance) ? m.Exclude(emAdvance) : m.Include(emAdvance);
        SetExpandModes(m);
    });
    connect(FCopyButton, &TVaskSpeedButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(HexDigits(FColor)); });
    // Clears the alpha byte and keeps the RGB part, so 0xFF3366CC becomes 0x003366CC and raising
    // the opacity brings the same colour back.
    connect(FNullColorButton, &TVaskSpeedButton::clicked, this,
            [this] { UpdateColor(FNullColorButton, FColor & 0x00FFFFFFu, cmChanged, true); });

    FRecentColorSelector = new TRecentColorSelector(FPanel);
    FAdvPanel = new TAdvColorPanel(FPanel);
    // Dragging is sent as cmChanging, which adds nothing to the recent colours. The final
    // OnChanged passes its mouse flag on as IsAsync, so changes by mouse are deferred.
    FAdvPanel->OnChanging = [this](QObject *s) { UpdateColor(s, FAdvPanel->Color(), cmChanging, false); };
    FAdvPanel->OnChanged = [this](QObject *s, bool mouse) { UpdateColor(s, FAdvPanel->Color(), cmChanged, mouse); };
    FProjectFavPanelSwithButton = new QLabel(FPanel);
    FProjectFavPanelSwithLabel = new QLabel(FPanel);
    FProjectFavColorSelector = new TFavColorSelector(FPanel);
    FProjectFavColorSelector->resize(262, 50);
    FFavPanelSplitLine = new QWidget(FPanel);
    FFavPanelSplitLine->setAutoFillBackground(true);
    QPalette pal = FFavPanelSplitLine->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    FFavPanelSplitLine->setPalette(pal);
    FLocalFavPanelSwithButton = new QLabel(FPanel);
    FLocalFavPanelSwithLabel = new QLabel(FPanel);
    FLocalFavColorSelector = new TFavColorSelector(FPanel);
    FLocalFavColorSelector->resize(262, 40);
    FColorGrid = new TColorSelector(FPanel);
    // QLabel has no clicked signal, so eventFilter turns releases on these four header labels into
    // toggles.
    for (QLabel *l : {FProjectFavPanelSwithButton, FProjectFavPanelSwithLabel, FLocalFavPanelSwithButton,
                      FLocalFavPanelSwithLabel})
        l->installEventFilter(this);

    FProjectFavColorSelector->ComboColorBox = this;
    FLocalFavColorSelector->ComboColorBox = this;
    for (TColorSelectorBase *s : std::initializer_list<TColorSelectorBase *>{
             FColorGrid, FRecentColorSelector, FProjectFavColorSelector, FLocalFavColorSelector}) {
        s->OnChanged = [this](QObject *sender, TRgbColor c, float a, bool) { CellApplied(sender, c, a); };
        // The selector is captured itself because CellHovered has to compare it with FColorGrid,
        // and the callback's sender is just a QObject.
        s->OnHovered = [this, s](QObject *, TRgbColor c, float a, bool) { CellHovered(s, c, a); };
    }
    FRecentColorSelector->SetColors(FLocalRecentColors);
    FProjectFavColorSelector->SetColors(FProjectFavoriteColors);
    FLocalFavColorSelector->SetColors(FLocalFavoriteColors);

    SetIsUseAlpha(FIsUseAlpha);
    FGradientWorker->setVisible(FIsUseGradient);
    CreatePicker();
    SetShowPicker(FShowPicker);

    // The state the box gathered before its drop-down existed.
    {
        // The signals are blocked so that copying the stored fill kind into the list is not
        // reported as a change.
        const QSignalBlocker block(FFillKindCombobox);
        FFillKindCombobox->setCurrentIndex(FFillKind == FtGradient ? 1 : 0);
    }
    if (FFillKind == FtGradient)
        FGradientWorker->SetGradient(FGradient);
    FColorEdit->SetColor(FColor);
    FCurrentSwatch->SetColor(FColor);
    FAlphaWorker->SetValue(AlphaOf(FColor));
    for (TColorSelectorBase *s : std::initializer_list<TColorSelectorBase *>{
             FColorGrid, FRecentColorSelector, FProjectFavColorSelector, FLocalFavColorSelector})
        s->SetColor(ArgbToRgb(FColor));
    {
        // Placing the field is no change of the user's.
        auto changing = std::move(FAdvPanel->OnChanging);
        FAdvPanel->SetColor(FColor);
        FAdvPanel->OnChanging = std::move(changing);
    }
    UpdateLayout();
}

// Does nothing if the picker exists or the panel does not. The picker joins the parent of the
// other small buttons, so that ArrangeButtons can place them in one row.
void TVaskComboColorBox::CreatePicker()
{
    if (FPicker || !FPanel)
        return;
    FPicker = new TPicker(FNullColorButton->parentWidget());
    FPicker->setFocusPolicy(Qt::NoFocus);
    FPicker->SetBitmap(ColorBoxIcon(QStringLiteral("color_box_picker"), 16).toImage());
    FPicker->SetBitmapSize(16);
    FPicker->resize(18, 18);
    FPicker->hide();
    connect(FPicker, &TVaskSpeedButton::clicked, this, [this] {
        // The host is read before closing, and the popup is hidden before picking starts so it
        // does not cover the window's colours.
        QWidget *host = window();
        Close(true);
        FPicker->Start(host);
    });
    FPicker->OnPickColorChanged = [this](TPicker *picker, quint32 color) {
        // Picking is ended before the colour is applied, so handlers run by the change no longer
        // meet an active picker.
        picker->Finish();
        PickColor(color);
    };
}

void TVaskComboColorBox::PickColor(quint32 AColor)
{
    DoSetColor(AColor);
}

// Run on each DropDown and not just at build time, so texts changed in MessageTable appear at the
// next open.
void TVaskComboColorBox::ApplyTexts()
{
    FFillKindText->setText(MessageTable[msgColorFillKind]);
    FFillKindCombobox->setItemText(0, MessageTable[msgColorFillSolid]);
    FFillKindCombobox->setItemText(1, MessageTable[msgColorFillLinearGradient]);
    FProjectFavPanelSwithLabel->setText(MessageTable[msgColorProjectFav]);
    FLocalFavPanelSwithLabel->setText(MessageTable[msgColorLocalFav]);
}

// CalcComboLayout decides the geometry and visibility from the flags; this method just applies
// them. It has to run after a change to the modes or the fill kind, and returns at once while
// there is no panel.
void TVaskComboColorBox::UpdateLayout()
{
    if (!FPanel)
        return;
    TComboLayoutInput in;
    in.ShowRecentColors = ShowRecentColors;
    in.IsUseGradient = FIsUseGradient;
    in.IsGradientFill = FFillKind == FtGradient;
    in.ShowFavoriteColors = ShowFavoriteolors;
    in.ExpandModes = FExpandModes;
    const TComboLayout L = CalcComboLayout(in);
    auto place = [](QWidget *w, const QRectF &r, bool visible) {
        w->setGeometry(r.toRect());
        w->setVisible(visible);
    };
    place(FRecentColorSelector, L.RecentRow, L.RecentVisible);
    place(FFillKindText, L.FillKindText, L.FillKindVisible);
    place(FFillKindCombobox, L.FillKindList, L.FillKindVisible);
    place(FGradientWorker, L.GradientVisible ? L.GradientEditor : QRectF(10, 0, 262, 36), L.GradientVisible);
    // Only the position is taken from the layout; the colour row keeps the fixed 262 x 22 given
    // when it was built.
    FBaseLayout->move(L.ColorRow.topLeft().toPoint());
    place(FColorGrid, L.Palette, true);
    place(FAdvPanel, L.AdvPanel, L.AdvVisible);
    place(FProjectFavColorSelector, L.ProjectFavRow, L.ProjectFavVisible);
    place(FLocalFavColorSelector, L.LocalFavRow, L.LocalFavVisible);
    place(FFavPanelSplitLine, L.SplitLine, L.HeadersVisible);
    place(FProjectFavPanelSwithButton, L.ProjectHeaderIcon, L.HeadersVisible);
    place(FLocalFavPanelSwithButton, L.LocalHeaderIcon, L.HeadersVisible);
    place(FProjectFavPanelSwithLabel, L.ProjectHeaderLabel, L.HeadersVisible);
    place(FLocalFavPanelSwithLabel, L.LocalHeaderLabel, L.HeadersVisible);
    FProjectFavPanelSwithButton->setPixmap(
        ColorBoxIcon(L.ProjectFavVisible ? QStringLiteral("color_box_up") : QStringLiteral("color_box_down")));
    FLocalFavPanelSwithButton->setPixmap(
        ColorBoxIcon(L.LocalFavVisible ? QStringLiteral("color_box_up") : QStringLiteral("color_box_down")));
    // The popup is sized before it is positioned, because CalcPopupPosition works from its current
    // size.
    FPopup->resize(L.PopupSize.toSize());
    FPanel->setGeometry(0, 0, FPopup->width(), FPopup->height());
    UpdatePopupPosition();
}

void TVaskComboColorBox::UpdatePopupPosition()
{
    // The layout made inside the first EnsurePopup has no host form yet, so positioning is left to
    // the UpdateLayout call in DropDown.
    if (!FCurrentActiveForm || !FPopup)
        return;
    QWidget *host = FCurrentActiveForm;
    const QPointF topLeft = host->mapFromGlobal(mapToGlobal(QPoint(0, 0)));
    const QRectF box(topLeft, QSizeF(width(), height()));
    const QPointF pos = CalcPopupPosition(box, FPopup->size(), host->size());
    // In the default rounding mode nearbyint takes halves to the even number, so 10.5 becomes 10
    // and 11.5 becomes 12.
    FPopup->move(static_cast<int>(std::nearbyint(pos.x())), static_cast<int>(std::nearbyint(pos.y())));
}

bool TVaskComboColorBox::IsDroppedDown() const
{
    return FPopup && FPopup->isVisible();
}

void TVaskComboColorBox::DropDown(bool IsDispatchEvent)
{
    QWidget *host = window();
    if (!host->isActiveWindow())
        host = QApplication::activeWindow();
    if (!host)
        return;
    // Kept in the host's coordinates, the same ones the mouse hook delivers, so DoFormMouseDown
    // can compare them directly.
    FStateButtonRect = QRectF(host->mapFromGlobal(mapToGlobal(QPoint(0, 0))), QSizeF(width(), height()));
    EnsurePopup();
    ApplyTexts();
    if (FPopup->parentWidget() != host)
        FPopup->setParent(host);
    // Has to be set before UpdateLayout, since UpdatePopupPosition returns without a form.
    FCurrentActiveForm = host;
    UpdateLayout();
    FPopup->show();
    FPopup->raise();
    ColorsManager()->SetCurrentColorBox(this);
    // The flag keeps a second DropDown on an open box from registering the same hooks twice; Close
    // resets it.
    if (!FHooked) {
        // Appended last, without stopping the form's own handling.
        THostHooks *hooks = HostHooksOf(host);
        FHostHooksObject = hooks;
        hooks->Manager.HookMouseDown(MakeHook<TMouseHookEvent>(
            this, "DoFormMouseDown",
            [this](QObject *, TMouseButton, TShiftState, float X, float Y) { DoFormMouseDown(QPointF(X, Y)); }));
        hooks->Manager.HookFormResize(
            MakeHook<TNotifyHookEvent>(this, "FormResize", [this](QObject *) { Close(true); }));
        FHooked = true;
    }
    if (IsDispatchEvent && OnPopupBox)
        OnPopupBox(this);
}

void TVaskComboColorBox::Close(bool IsDispatchEvent)
{
    // Uses the lookup that does not insist on a manager, as this also runs from the destructor.
    if (TZorvColorsManager *m = ColorsManagerIfExists())
        m->SetCurrentColorBox(nullptr);
    // A box that was never opened has neither a form nor hooks, and leaves here without raising
    // OnCloseBox.
    if (!FCurrentActiveForm && !FHooked)
        return;
    if (FHooked) {
        // The hooks go with the window when it was destroyed first.
        if (auto *hooks = static_cast<THostHooks *>(FHostHooksObject.data())) {
            // The owner and name have to match those given to MakeHook in DropDown, or the hook
            // would stay behind.
            hooks->Manager.UnHookMouseDown(THookKey{this, "DoFormMouseDown"});
            hooks->Manager.UnHookFormResize(THookKey{this, "FormResize"});
        }
        FHooked = false;
    }
    // The popup is hidden and not deleted, so the next open reuses its widgets and their state.
    if (FPopup)
        FPopup->hide();
    if (IsDispatchEvent && OnCloseBox)
        OnCloseBox(this);
}

// Closes on a press outside both the popup and the box. If a press on the box closed it here, the
// release that follows would find it closed and open it again. The popup's geometry is relative to
// its parent, the host, and so compares directly with AFormPos.
void TVaskComboColorBox::DoFormMouseDown(const QPointF &AFormPos)
{
    if (FStateButtonRect.isEmpty() || (FPopup && FPopup->geometry().contains(AFormPos.toPoint())))
        return;
    // A press on the box itself is left to the box's click, which closes.
    if (!FStateButtonRect.contains(AFormPos))
        Close(true);
}

bool TVaskComboColorBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            // Icon and caption act as one header. The modes are changed on a copy and set through
            // SetExpandModes, so the layout and the event follow.
            if (watched == FProjectFavPanelSwithButton || watched == FProjectFavPanelSwithLabel) {
                auto m = FExpandModes;
                m.Contains(emFavorite) ? m.Exclude(emFavorite) : m.Include(emFavorite);
                SetExpandModes(m);
                return true;
            }
            if (watched == FLocalFavPanelSwithButton || watched == FLocalFavPanelSwithLabel) {
                auto m = FExpandModes;
                m.Contains(emGlobalFavorite) ? m.Exclude(emGlobalFavorite) : m.Include(emGlobalFavorite);
                SetExpandModes(m);
                return true;
            }
        }
    }
    return TVaskColorBox::eventFilter(watched, event);
}

void TVaskComboColorBox::mouseReleaseEvent(QMouseEvent *event)
{
    // The release has to land inside the box, so dragging off it before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        if (IsDroppedDown())
            Close(true);
        else
            DropDown(false);
    }
    TVaskColorBox::mouseReleaseEvent(event);
}

// ---- the one update path ----------------------------------------------------------

void TVaskComboColorBox::SyncColor(QObject *Sender, quint32 Value, bool IsApply)
{
    if (FColorEdit) {
        FColorEdit->SetColor(Value);
        FCurrentSwatch->SetColor(Value);
    }
    if (!IsApply)
        return;
    GetHintManager()->SetHint(this, QLatin1Char('#') + HexDigits(Value));
    FColor = Value;
    if (!FPanel)
        return;
    for (TColorSelectorBase *s : std::initializer_list<TColorSelectorBase *>{
             FColorGrid, FProjectFavColorSelector, FLocalFavColorSelector, FRecentColorSelector})
        if (s != Sender)
            s->SetColor(ArgbToRgb(Value));
    if (Sender != FAdvPanel)
        FAdvPanel->SetColor(FColor);
    if (Sender != FAlphaWorker)
        FAlphaWorker->SetValue(AlphaOf(FColor));
    // With a gradient fill the colour belongs to the selected stop, so the gradient is rebuilt
    // from the editor. When this leads to DoSetGradient, it calls back with FGradientWorker as
    // sender, which skips this branch and ends the round.
    if (Sender != FGradientWorker && FFillKind == FtGradient) {
        FGradientWorker->SetGradientColor(Value);
        SetGradient(FGradientWorker->Gradient());
    }
}

void TVaskComboColorBox::UpdateColor(QObject *Sender, quint32 Value, TNotifyChangeMode ChangeMode, bool IsAsync)
{
    if (!IsAsync) {
        RunUpdate(Sender, Value, ChangeMode);
        return;
    }
    // One pending update per box; a newer one replaces its arguments, so two
    // clicks in one burst leave the later colour.
    const bool pending = FPendingUpdate.has_value();
    FPendingUpdate = TPendingUpdate{Sender, Value, ChangeMode};
    if (pending)
        return;
    // The guarded pointer lets the queued call do nothing if the box was destroyed in the
    // meantime.
    CallBySyncThread([self = QPointer<TVaskComboColorBox>(this)] {
        if (!self || !self->FPendingUpdate)
            return;
        // The request is copied and cleared before it runs, so a handler that asks for another
        // deferred update queues a new one instead of changing a request already being served.
        const TPendingUpdate u = *self->FPendingUpdate;
        self->FPendingUpdate.reset();
        self->RunUpdate(u.Sender, u.Value, u.Mode);
    });
}

// The recent entry goes in first, so SyncColor's SetColor finds it in the list; FColor is then set
// before the handlers read it. With no drop-down yet, the stored list is updated directly, if
// there is one.
void TVaskComboColorBox::RunUpdate(QObject *Sender, quint32 Value, TNotifyChangeMode ChangeMode)
{
    if (ChangeMode == cmChanged) {
        if (FRecentColorSelector)
            FRecentColorSelector->AddRecentColor(Value);
        else if (FLocalRecentColors)
            ZvColorRules::AddRecentColor(*FLocalRecentColors, Value);
    }
    SyncColor(Sender, Value, true);
    DoNotify(ChangeMode);
    update();
}

void TVaskComboColorBox::DoNotify(TNotifyChangeMode ChangeMode)
{
    if (ChangeMode == cmChanging) {
        if (OnChanging)
            OnChanging(this);
        return;
    }
    if (OnChanged)
        OnChanged(this);
    // Written after OnChanged, so these entries still hold the earlier values while that handler
    // runs. A cmChanging preview returns above and leaves them alone.
    for (auto &e : FPrevColors) {
        e->Color = FColor;
        e->FillKind = FFillKind;
        e->Gradient = FGradient;
    }
}

// The base call makes the fill solid first, which keeps SyncColor out of its gradient branch. The
// colour is also put into the gradient's selected stop, so a later switch to gradient starts from
// it. The null sender means all editors are updated.
void TVaskComboColorBox::DoSetColor(quint32 Value)
{
    TVaskColorBox::DoSetColor(Value);
    if (FGradientWorker) {
        {
            const QSignalBlocker block(FFillKindCombobox);
            FFillKindCombobox->setCurrentIndex(0);
        }
        FGradientWorker->SetGradientColor(Value);
        FGradient = FGradientWorker->Gradient();
    } else {
        // No editor yet: its start stop is the selected one.
        FGradient.Color = Value;
    }
    SyncColor(nullptr, Value, true);
    DoNotify(cmChanged);
}

void TVaskComboColorBox::DoSetGradient(const TFillGradient &Value)
{
    TVaskColorBox::DoSetGradient(Value);
    if (!FGradientWorker) {
        // With no editor there is no selected stop, so the gradient's start colour stands for the
        // current colour.
        SyncColor(nullptr, Value.Color, true);
        return;
    }
    FGradientWorker->SetGradient(Value);
    // The current colour becomes that of the editor's selected stop, which need not be the start
    // stop.
    SyncColor(FGradientWorker, FGradientWorker->GradientColor(), true);
    const QSignalBlocker block(FFillKindCombobox);
    FFillKindCombobox->setCurrentIndex(1);
}

// Carries the colour across the switch: to gradient, the swatch's colour goes into the selected
// stop; to solid, the selected stop's colour becomes the fill. The layout is redone last because
// it depends on the new fill kind.
void TVaskComboColorBox::FillKindChanged(int AIndex)
{
    if (AIndex == 1) {
        FFillKind = FtGradient;
        FGradientWorker->SetGradientColor(FCurrentSwatch->Color());
        SetGradient(FGradientWorker->Gradient());
    } else {
        FFillKind = FtSolid;
        const quint32 c = FGradientWorker->GradientColor();
        FCurrentSwatch->SetColor(c);
        DoSetColor(c);
    }
    UpdateLayout();
}

void TVaskComboColorBox::CellHovered(TColorSelectorBase *ASelector, TRgbColor AColor, float AAlpha)
{
    // Hovering is ignored while the user is typing a colour, so the unfinished entry is not
    // disturbed.
    if (FColorEdit && FColorEdit->IsEditting())
        return;
    // An alpha of -1 means the cell has none of its own. With the editor at 0.5, such a cell shows
    // at 0.5, while a favourite stored with 0.2 shows at 0.2. Cells of the plain grid take the
    // editor's opacity whatever they report.
    const float a = (ASelector == FColorGrid || AAlpha == -1) ? GetAlpha() : AAlpha;
    ShowColor(RgbToArgb(AColor, a));
}

void TVaskComboColorBox::CellApplied(QObject *ASender, TRgbColor AColor, float AAlpha)
{
    const float a = AAlpha == -1 ? GetAlpha() : AAlpha;
    // Deferred, so several clicks before the queued call runs end in one update with the last
    // colour.
    UpdateColor(ASender, RgbToArgb(AColor, a), cmChanged, true);
}
