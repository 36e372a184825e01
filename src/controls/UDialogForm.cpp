/*
 * Builds dialogs that end with a result code, in two layers. The base makes the answer buttons,
 * handles Return and Escape and broadcasts key and mouse presses inside the window; the frameless
 * layer adds box, title bar, shadow, skins, moving and resizing. The window is larger than its box
 * by margins for the shadow, which depend on one process-wide compositing flag.
 * CreateDialogControls has to run before DoCreateInitia, which stores the choice of buttons,
 * arranges them and sets up the frame. A change of size ends in LayoutBox, which places the parts
 * and, last, the buttons.
 */
#include "UDialogForm.h"

#include "UAppRes.h"
#include "USysUtilsUi.h"
#include "VaskControls.h"
#include "ZvKeyCodes.h"

#include <foundation/UGlobalTypes.h>
#include <foundation/UMessageTable.h>
#include <platform/ZvMessaging.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#ifdef ZV_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// Empty until Compositing works out the answer or SetCompositing gives one; the environment and
// the X server are not asked again after that.
std::optional<bool> GCompositing;

/** False only on an X server without a compositing manager. */
bool X11Composites()
{
#ifdef ZV_HAVE_XCB
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return true;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    // A missing connection or a failed atom reply counts as compositing; an atom that does not
    // exist or a selection without an owner does not.
    if (!c)
        return true;
    const QByteArray name("_NET_WM_CM_S0");
    // The 1 asks for an existing atom only, so the reply holds XCB_ATOM_NONE when no client has
    // created that name.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return true;
    bool owned = false;
    if (atom->atom != XCB_ATOM_NONE) {
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
        owned = owner && owner->owner != XCB_WINDOW_NONE;
        // xcb hands replies over to the caller, who frees them; free accepts the null of a failed
        // reply.
        free(owner);
    }
    free(atom);
    return owned;
#else
    return true;
#endif
}

TMouseButton ButtonOf(Qt::MouseButton b)
{
    // Any button other than right and middle is reported as the left one.
    return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

/** A picture of the resources, or the drawn stand-in when the resources lack it. */
QImage PicRes(const char *name, const QImage &fallback)
{
    const QImage pic = ResourceManager().GetPicRes(QString::fromLatin1(name));
    return pic.isNull() ? fallback : pic;
}

/** The close glyph of the title bar; the skin picks light or dark. */
QImage CloseGlyph(QColor color)
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(24, 24));
    p.drawLine(QPointF(24, 8), QPointF(8, 24));
    return img;
}

QImage MenuDownGlyph(QColor color)
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const QPointF tri[3] = {QPointF(8, 12), QPointF(24, 12), QPointF(16, 21)};
    p.drawPolygon(tri, 3);
    return img;
}

QImage MinGlyph(QColor color)
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QPen(color, 3));
    p.drawLine(QPointF(8, 20), QPointF(24, 20));
    return img;
}

QString ButtonStyle(bool red)
{
    // OK and Yes get the filled style, No and Cancel the white one.
    return red ? QStringLiteral("QPushButton{background:#EB6840;color:white;border:none;border-radius:3px;}"
                                "QPushButton:hover{background:#F07A55;}QPushButton:disabled{background:#F2B5A2;}")
               : QStringLiteral("QPushButton{background:white;color:#1A1A1A;border:1px solid #C8C8C8;"
                                "border-radius:3px;}QPushButton:hover{border-color:#909090;}"
                                "QPushButton:disabled{color:#B0B0B0;}");
}

/** A plain rectangle with fill and stroke, as the dialog's box and lines are drawn. */
class TRectWidget : public QWidget
{
public:
    TRectWidget(QWidget *parent, quint32 fill, quint32 stroke) : QWidget(parent), Fill(fill), Stroke(stroke) {}
    quint32 Fill;
    quint32 Stroke;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // An alpha of 0 switches a part off: the shadow plate has no outline and the title line no
        // fill.
        if (qAlpha(Fill))
            p.fillRect(rect(), QColor::fromRgba(Fill));
        if (qAlpha(Stroke)) {
            p.setPen(QColor::fromRgba(Stroke));
            // Moved in by half a pixel, the one-pixel line falls on the widget's edge pixels
            // instead of being cut off at its border.
            p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
};

const QString ShadowPlateName = QStringLiteral("ShadowPlate");

/** The plate under the dialog's box that casts its shadow. */
QWidget *ShadowPlate(const QWidget *ADialog)
{
    // Gives null until TFrm_Dialog::CreateDialogControls has made the plate.
    return ADialog->findChild<QWidget *>(ShadowPlateName, Qt::FindDirectChildrenOnly);
}

} // namespace

// ---- TFrmDialogBase ----------------------------------------------------------

TFrmDialogBase::TFrmDialogBase(QWidget *parent) : QDialog(parent)
{
    FShortKeyTypes = TDialogShortKeyTypes{StReturn, StEscape};
}

TFrmDialogBase::~TFrmDialogBase()
{
    // For a dialog destroyed while shown: once the base destructors run, hideEvent of this class
    // is no longer reached, and the application would keep a filter that is gone.
    if (FFiltering)
        qApp->removeEventFilter(this);
}

void TFrmDialogBase::CreateDialogControls()
{
    FLay_Bottom = new QWidget(this);
    FLay_Bottom->setObjectName(QStringLiteral("Lay_Bottom"));
    FLay_Btns = new QWidget(FLay_Bottom);
    // The buttons are children of FLay_Bottom, not of this widget; PlaceButtons only uses its
    // rectangle to find the row's right edge. The mouse passes through it.
    FLay_Btns->setAttribute(Qt::WA_TransparentForMouseEvents);
    FContent = new QWidget(this);
    FContent->setObjectName(QStringLiteral("Content"));
    struct Spec {
        QPushButton **field;
        TZorvMessageID text;
        int width;
        int result;
        bool red;
        bool visible;
    } specs[] = {
        {&FBtnOk, msgOK, 66, mrOk, true, true},
        {&FBtnYes, msgYes, 66, mrYes, true, true},
        {&FBtnNo, msgNo, 86, mrNo, false, true},
        {&FBtnCancel, msgCancel, 86, mrCancel, false, false},
    };
    for (const Spec &s : specs) {
        auto *b = new QPushButton(MessageTable[s.text], FLay_Bottom);
        // An auto-default button with the focus would click itself on Return. Without this the key
        // travels on to keyPressEvent, where FShortKeyTypes decides.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFixedHeight(30);
        b->resize(s.width, 30);
        b->setStyleSheet(ButtonStyle(s.red));
        b->setProperty("ModalResult", s.result);
        b->setVisible(s.visible);
        // The lambda outlives the local table, so it captures a copy of the number and not the
        // row.
        const int result = s.result;
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        *s.field = b;
    }
}

void TFrmDialogBase::SetTitle(const QString &Value)
{
    FTitle = Value;
    setWindowTitle(Value);
}

// Does nothing in the base, which has no frame; TFrm_Dialog does the sizing with its margins.
void TFrmDialogBase::SetFormSize(int, int) {}

void TFrmDialogBase::DoCreateInitia(TDialogButtonTypes AButtonTypes, TDialogShortKeyTypes AShortKeyTypes,
                                    bool AButtonsAtCenter)
{
    InitStringResource();
    // Stored before the layout steps below, because LayoutDialogButtons and
    // TFrm_Dialog::SetFormSize read FButtonTypes.
    FButtonTypes = AButtonTypes;
    FShortKeyTypes = AShortKeyTypes;
    FButtonsAtCenter = AButtonsAtCenter;
    if (!AButtonTypes.IsEmpty()) {
        FLay_Bottom->show();
        FLay_Bottom->raise();
    } else {
        FLay_Bottom->hide();
    }
    LayoutDialogButtons();
    SetupDialogFrame();
}

void TFrmDialogBase::LayoutDialogButtons()
{
    const std::pair<QPushButton *, TDialogButtonType> buttons[] = {
        {FBtnOk, BtOk}, {FBtnYes, BtYes}, {FBtnNo, BtNo}, {FBtnCancel, BtCancel}};
    int count = 0;
    for (const auto &[b, t] : buttons) {
        b->setVisible(FButtonTypes.Contains(t));
        // The free space to the right of the button, read back by PlaceButtons. Cancel stands
        // outermost and has none.
        b->setProperty("RightMargin", t == BtCancel ? 0 : 10);
        if (FButtonTypes.Contains(t)) {
            ++count;
            if (FButtonsAtCenter)
                b->resize(86, b->height());
        }
    }
    // A lone button has no neighbour to keep away from, so it loses its margin and takes the wide
    // size.
    if (count == 1) {
        for (const auto &[b, t] : buttons)
            if (FButtonTypes.Contains(t)) {
                b->setProperty("RightMargin", 0);
                b->resize(86, b->height());
            }
    }
    PlaceButtons();
}

void TFrmDialogBase::PlaceButtons()
{
    // Also reached from event, which can run before the bar is made.
    if (!FLay_Bottom)
        return;
    // The bar's padding is 18 on every side; the button row is 30 high.
    const QRect inner = FLay_Bottom->rect().adjusted(0, 18, 0, -18);
    int total = 0;
    // Left to right on screen: Yes, No, OK, Cancel; laid out from the right.
    const QPushButton *order[] = {FBtnCancel, FBtnOk, FBtnNo, FBtnYes};
    // isVisibleTo tells whether a button would show along with the bar. isVisible would be false
    // for all of them before the dialog is shown, when the first layout runs.
    for (const QPushButton *b : order)
        if (b->isVisibleTo(FLay_Bottom))
            total += b->width();
    if (FButtonsAtCenter)
        FLay_Btns->setGeometry(inner.x() + (inner.width() - total) / 2, inner.y(), total, inner.height());
    else
        FLay_Btns->setGeometry(inner);
    // Works from the right edge to the left. In a bar 300 wide with Yes (66) and No (86), both
    // with margin 10, No starts at 300 - 10 - 86 = 204 and Yes at 204 - 10 - 66 = 128.
    int right = FLay_Btns->geometry().right() + 1;
    for (const QPushButton *cb : order) {
        auto *b = const_cast<QPushButton *>(cb);
        if (!b->isVisibleTo(FLay_Bottom))
            continue;
        right -= b->property("RightMargin").toInt();
        b->setGeometry(right - b->width(), inner.y(), b->width(), inner.height());
        right -= b->width();
    }
}

bool TFrmDialogBase::event(QEvent *e)
{
    if (e->type() == QEvent::LayoutRequest)
        PlaceButtons();
    return QDialog::event(e);
}

bool TFrmDialogBase::eventFilter(QObject *watched, QEvent *e)
{
    // Broadcast each key and mouse press once, at its first receiver inside
    // this window, before any control handles it. An ignored event travels on
    // to the parents as the same event object: those deliveries are skipped.
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) {
        // The filter sits on the application, so it also sees objects that are not widgets; w is
        // null for those and nothing is broadcast.
        auto *w = qobject_cast<QWidget *>(watched);
        auto *input = static_cast<QInputEvent *>(e);
        // The same address alone proves nothing, since a later event can be built at the place of
        // an earlier one. The timestamp has to agree too, and the receiver has to lie above the
        // last one.
        bool propagated = e == FLastInput && FLastReceiver && input->timestamp() == FLastStamp && w
                          && w->isAncestorOf(FLastReceiver);
        if (e->type() == QEvent::MouseButtonPress && e->type() == FLastType && input->timestamp() == FLastStamp
            && static_cast<QMouseEvent *>(e)->globalPosition() == FLastGlobal)
            propagated = true; // the press re-sent to a parent as a new event
        FLastType = e->type();
        if (e->type() == QEvent::MouseButtonPress)
            FLastGlobal = static_cast<QMouseEvent *>(e)->globalPosition();
        if (w && w->window() == this && !propagated) {
            FLastInput = e;
            FLastReceiver = w;
            FLastStamp = input->timestamp();
            if (e->type() == QEvent::KeyPress) {
                auto *k = static_cast<QKeyEvent *>(e);
                const QString text = k->text();
                TFormKeyDownMessage msg(QtKeyToVirtualKey(k->key(), k->modifiers() & Qt::KeypadModifier), ShiftStateFromQt(k->modifiers()),
                                        text.isEmpty() ? QChar() : text.at(0));
                TMessageManager::DefaultManager().SendMessage(this, &msg, false);
            } else {
                auto *m = static_cast<QMouseEvent *>(e);
                // Listeners get the position relative to the dialog, not to the control that was
                // pressed.
                const QPointF p = mapFromGlobal(m->globalPosition());
                TFormMouseDownMessage msg(ButtonOf(m->button()), ShiftStateFromQt(m->modifiers(), m->buttons()), float(p.x()),
                                          float(p.y()));
                TMessageManager::DefaultManager().SendMessage(this, &msg, false);
            }
        } else if (w && propagated) {
            // Follows the event upwards, so the next delivery is compared with this parent.
            FLastReceiver = w;
        }
    }
    // The broadcast does not consume the event; the control still receives it.
    return QDialog::eventFilter(watched, e);
}

void TFrmDialogBase::keyPressEvent(QKeyEvent *e)
{
    // Reached only when no focused control took the key.
    if (e->key() == Qt::Key_Escape) {
        if (FShortKeyTypes.Contains(StEscape))
            done(mrCancel);
        // Accepted even when Escape is switched off, because QDialog::keyPressEvent would
        // otherwise reject the dialog.
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (FShortKeyTypes.Contains(StReturn))
            done(mrOk);
        // Kept from QDialog for the same reason: it would look for a default button to click.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFrmDialogBase::reject()
{
    // The close button and the window manager end a modal dialog with Cancel.
    done(mrCancel);
}

void TFrmDialogBase::setVisible(bool visible)
{
    // Over a stay-on-top window an ordinary dialog could open hidden behind it, so it takes on the
    // same flag. This happens before showing because changing window flags hides a visible window.
    // Nothing here clears the flag again.
    if (visible && !isVisible() && !windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        QWidget *holder = QApplication::activeModalWidget();
        if (!holder)
            holder = QApplication::activeWindow();
        if (holder && holder != this && holder->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    // Only on the way from hidden to shown; a repeated call leaves a dialog the user has moved
    // where it is.
    if (visible && !isVisible())
        PlaceBeforeShow();
    QDialog::setVisible(visible);
}

void TFrmDialogBase::mousePressEvent(QMouseEvent *e)
{
    QDialog::mousePressEvent(e);
    // Receives presses on the dialog's bare surface and those a child control ignored; the
    // position is already relative to the dialog.
    const QPointF p = e->position();
    FFormUIManager.ExecHookMouseDown(ButtonOf(e->button()), ShiftStateFromQt(e->modifiers(), e->buttons()),
                                     float(p.x()), float(p.y()));
}

void TFrmDialogBase::showEvent(QShowEvent *e)
{
    // The application-wide filter lives only while the dialog is shown, so a hidden dialog
    // broadcasts nothing. The flag keeps installing and removing in pairs across repeated show and
    // hide events.
    if (!FFiltering) {
        qApp->installEventFilter(this);
        FFiltering = true;
    }
    QDialog::showEvent(e);
}

void TFrmDialogBase::hideEvent(QHideEvent *e)
{
    if (FFiltering) {
        qApp->removeEventFilter(this);
        FFiltering = false;
    }
    QDialog::hideEvent(e);
}

// ---- TFrm_Dialog -------------------------------------------------------------

bool TFrm_Dialog::Compositing()
{
    if (!GCompositing) {
        // ZV_NO_COMPOSITING asks for the opaque frame; on X11 a compositing
        // manager owns the _NET_WM_CM_S0 selection; elsewhere windows blend.
        GCompositing = !qEnvironmentVariableIsSet("ZV_NO_COMPOSITING") && X11Composites();
    }
    return *GCompositing;
}

void TFrm_Dialog::SetCompositing(bool Value)
{
    // Meant to be set before a dialog is created: BoxMargins reads the flag anew each time, but
    // the translucent background is chosen once, in the constructor.
    GCompositing = Value;
}

TFrm_Dialog::TFrm_Dialog(QWidget *parent) : TFrmDialogBase(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    CreateDialogControls();
    // Makes the first SetupDialogFrame add margins and button space to the size the dialog has by
    // then.
    FIsAdjustSize = true;
    setAttribute(Qt::WA_TranslucentBackground, Compositing());
    // Without tracking, moves arrive only while a button is held, and the resize cursor would not
    // appear over the bare margin.
    setMouseTracking(true);
}

QMargins TFrm_Dialog::BoxMargins() const
{
    // Room for the shadow, which has a blur radius of 28.8 and is shifted down by 24: it reaches
    // 28.8 to each side, 4.8 above and 52.8 below the box. Without compositing the box fills the
    // window.
    return Compositing() ? QMargins(36, 10, 36, 64) : QMargins();
}

void TFrm_Dialog::CreateDialogControls()
{
    TFrmDialogBase::CreateDialogControls();
    // The shadow is cast by a bare plate under the box, not by the box: an effect on
    // the box would draw the whole box and every control in it again, and blur it,
    // at each change of any control. The box paints every pixel of its own, so what
    // changes in it never reaches the plate below.
    auto *plate = new TRectWidget(this, 0xFFFFFFFFu, 0);
    plate->setObjectName(ShadowPlateName);
    plate->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *back = new TRectWidget(this, 0xFFFFFFFFu, 0xFF909090u);
    back->setObjectName(QStringLiteral("RectBack"));
    back->setAttribute(Qt::WA_OpaquePaintEvent);
    FRectBack = back;
    FRectTitleBar = new QWidget(FRectBack);
    // Lets eventFilter see the presses that start moving the window.
    FRectTitleBar->installEventFilter(this);
    FLabTitle = new QLabel(FRectTitleBar);
    FLabTitle->move(14, 15);
    FLabTitle->setWordWrap(false);
    auto makeButton = [this](int width) {
        auto *b = new TVaskSpeedButton(FRectTitleBar);
        b->SetBitmapSize(16);
        b->SetBorderVisible(false);
        b->SetCanChecked(false);
        b->SetHoverAlpha(0.1f);
        b->resize(width, 48 - 24);
        return b;
    };
    FBtnAddition = makeButton(30);
    FBtnAddition->hide();
    connect(FBtnAddition, &TVaskSpeedButton::clicked, this, [this] { DoAdditionClick(); });
    FBtnMinWin = makeButton(30);
    connect(FBtnMinWin, &TVaskSpeedButton::clicked, this, [this] { showMinimized(); });
    FBtnCloseWin = makeButton(26);
    FBtnCloseWin->SetBackgroundColor(0xFF606060u);
    connect(FBtnCloseWin, &TVaskSpeedButton::clicked, this, [this] {
        setResult(0);
        // Goes through close and not straight to done, so that closeEvent can refuse while
        // FFormCanClose is false.
        close();
    });
    FRectTopLine = new TRectWidget(FRectBack, 0, 0xFFE7E7E7u);
    FRectTopLine->installEventFilter(this);
    FShadowEffect = new QGraphicsDropShadowEffect(this);
    FShadowEffect->setOffset(0, 24);
    FShadowEffect->setBlurRadius(1.2 * 24);
    FShadowEffect->setColor(QColor(0, 0, 0, int(std::nearbyint(0.15 * 255))));
    plate->setGraphicsEffect(FShadowEffect);
    // The base made these two as children of the dialog. Inside the box they are placed in box
    // coordinates and painted over its background.
    FContent->setParent(FRectBack);
    FLay_Bottom->setParent(FRectBack);
}

void TFrm_Dialog::SetupDialogFrame()
{
    FBtnMinWin->hide();
    // Brings a title given through setWindowTitle into FTitle and the label.
    SetTitle(windowTitle());
    SetShadowVisible(true);
    SetSkin(DsDefault);
    // Done once only: the current size is taken as that of the content, and each further pass
    // would add the margins and the button space again.
    if (FIsAdjustSize) {
        SetFormSize(width(), height());
        FIsAdjustSize = false;
    }
    LayoutBox();
}

void TFrm_Dialog::SetShadowVisible(bool Value)
{
    FShadowVisible = Value;
    // The wish is remembered in FShadowVisible, but the effect runs only with compositing, since
    // otherwise there is no margin to draw it in.
    FShadowEffect->setEnabled(Value && Compositing());
    ShadowPlate(this)->update();
}

void TFrm_Dialog::SetFormSize(int AWidth, int AHeight)
{
    const QMargins m = BoxMargins();
    int w = width(), h = height();
    // A 0 leaves that dimension of the window as it is. With compositing and buttons, 400 x 200
    // becomes 400 + 72 = 472 wide and 200 + 74 + 50 = 324 high.
    if (AWidth != 0)
        w = AWidth + m.left() + m.right();
    if (AHeight != 0) {
        h = AHeight + m.top() + m.bottom();
        if (!FButtonTypes.IsEmpty())
            h += 50;
    }
    if (isVisible() && screen() && (w > width() || h > height())) {
        // A dialog that grows while shown stays where it stands as far as its screen lets
        // it: grown past the work area's right or bottom edge it moves back in just enough.
        // Left to the window manager, a window that no longer fits is placed anew, at the
        // top-left corner.
        const QRect area = screen()->availableGeometry();
        QRect r(pos(), QSize(w, h));
        // With a work area ending at 1919 and the grown window at 1999 it moves 80 to the left,
        // but not past the area's left edge. Only a dimension that grew causes a move.
        if (w > width() && r.right() > area.right())
            r.moveLeft(std::max(area.left(), r.left() - (r.right() - area.right())));
        if (h > height() && r.bottom() > area.bottom())
            r.moveTop(std::max(area.top(), r.top() - (r.bottom() - area.bottom())));
        setGeometry(r);
    } else {
        resize(w, h);
    }
    // Called directly because a hidden window gets its resize event only when shown, and an
    // unchanged size brings none.
    LayoutBox();
}

void TFrm_Dialog::SetSkin(TDialogSkin Value)
{
    TFrmDialogBase::SetSkin(Value);
    // Valid because CreateDialogControls makes FRectTopLine as a TRectWidget.
    auto *line = static_cast<TRectWidget *>(FRectTopLine);
    // Showing or hiding the top line shifts the content by one pixel in LayoutBox, so a layout has
    // to follow; SetupDialogFrame does that.
    switch (Value) {
    case DsDefault:
        FBtnCloseWin->SetBitmap(PicRes("winClose", CloseGlyph(QColor(0x60, 0x60, 0x60))));
        FRectTopLine->show();
        line->Stroke = 0x8041C7D6u;
        FLabTitle->setStyleSheet(QStringLiteral("color:#999999;"));
        break;
    case DsLight:
        FBtnCloseWin->SetBitmap(PicRes("winClose", CloseGlyph(QColor(0x60, 0x60, 0x60))));
        FRectTopLine->hide();
        line->Stroke = 0xFFE7E7E7u;
        FLabTitle->setStyleSheet(QStringLiteral("color:#999999;"));
        break;
    case DsDark:
        FBtnCloseWin->SetBitmap(PicRes("winClose_b", CloseGlyph(QColor(0xD0, 0xD0, 0xD0))));
        FRectTopLine->hide();
        FLabTitle->setStyleSheet(QStringLiteral("color:#D0D0D0;"));
        FBtnAddition->SetBitmap(PicRes("winMenuDown", MenuDownGlyph(QColor(0xD0, 0xD0, 0xD0))));
        break;
    }
    FBtnMinWin->SetBitmap(MinGlyph(QColor(0x60, 0x60, 0x60)));
    FRectTopLine->update();
}

void TFrm_Dialog::SetTitleBarMode(TTitleBarMode Value)
{
    TFrmDialogBase::SetTitleBarMode(Value);
    FRectTitleBar->raise();
    LayoutBox();
}

void TFrm_Dialog::SetTitle(const QString &Value)
{
    // Before the label exists the call has no effect at all: neither FTitle nor the window title
    // is set.
    if (!FLabTitle)
        return;
    TFrmDialogBase::SetTitle(Value);
    FLabTitle->setText(Value);
    // No layout manages the label, so it has to grow to its new text by itself.
    FLabTitle->adjustSize();
}

void TFrm_Dialog::SetFormCanClose(bool Value)
{
    if (Value == FFormCanClose)
        return;
    FFormCanClose = Value;
    // The disabled button only shows the state; closeEvent is what turns down other requests to
    // close.
    FBtnCloseWin->setEnabled(Value);
}

void TFrm_Dialog::LayoutBox()
{
    // A resize event can arrive before the controls are made.
    if (!FRectBack)
        return;
    // A window of 472 x 324 with compositing gives a box of 400 x 250.
    const QRect box = rect().marginsRemoved(BoxMargins());
    FRectBack->setGeometry(box);
    ShadowPlate(this)->setGeometry(box);
    const int w = box.width(), h = box.height();
    FRectTitleBar->setGeometry(0, 0, w, 48);
    // Title-bar buttons: close most-right (right margin 12), then minimise and extra.
    int right = w - 12;
    // In a box 400 wide the close button (26) starts at 388 - 26 = 362 and the minimise button
    // (30) at 358 - 30 = 328. Hidden buttons leave no gap.
    for (TVaskSpeedButton *b : {FBtnCloseWin, FBtnMinWin, FBtnAddition}) {
        if (!b->isVisibleTo(FRectTitleBar))
            continue;
        b->setGeometry(right - b->width(), 12, b->width(), 24);
        right -= b->width() + 4;
    }
    const int top = FTitleBarMode == tmNormal ? 48 : 0;
    FRectTopLine->setGeometry(12, 48, qMax(0, w - 24), 1);
    // Like the buttons, the bar is asked whether it would show, so the layout is right before the
    // dialog is visible.
    const int bottomHeight = FLay_Bottom->isVisibleTo(FRectBack) ? 66 : 0;
    FLay_Bottom->setGeometry(18, h - 66, qMax(0, w - 36), 66);
    // In a 400 x 250 box with title bar, top line and buttons the content starts at 49 and is 250
    // - 66 - 49 - 1 = 134 high, ending just above the bar at 184. In the other title bar modes it
    // starts at 0, under the title bar.
    const int contentTop = FTitleBarMode == tmNormal ? top + (FRectTopLine->isVisibleTo(FRectBack) ? 1 : 0) : 0;
    // Inside the box's one-pixel outline: a content with its own background (a band, a
    // list) would otherwise paint over the outline's left, right and bottom lines.
    FContent->setGeometry(1, contentTop, qMax(0, w - 2), qMax(0, h - bottomHeight - contentTop - 1));
    // The stacking matters where parts overlap: the content goes to the bottom so that title bar,
    // line and buttons stay visible and clickable over it.
    FContent->lower();
    FRectTitleBar->raise();
    FRectTopLine->raise();
    FLay_Bottom->raise();
    // Last, because it reads the size the bar has just been given.
    PlaceButtons();
}

void TFrm_Dialog::resizeEvent(QResizeEvent *e)
{
    TFrmDialogBase::resizeEvent(e);
    LayoutBox();
}

void TFrm_Dialog::PlaceBeforeShow()
{
    if (!IsCenterAlign)
        return;
    // The size it shows at: what showing would give a dialog nobody sized.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    // The screen is that of the main form, else of the parent's window, else of the active window;
    // without any of them the primary screen is used.
    QWidget *main = ApplicationMainForm();
    if (!main)
        main = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    QScreen *screen = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Centres the whole window, margins included: with 10 above and 64 below, the box itself
        // sits 27 pixels above the middle.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

void TFrm_Dialog::showEvent(QShowEvent *e)
{
    TFrmDialogBase::showEvent(e);
    // Each show event allows closing again, so a dialog that wants to block it has to call
    // SetFormCanClose(false) after it is shown.
    SetFormCanClose(true);
}

void TFrm_Dialog::closeEvent(QCloseEvent *e)
{
    if (!FFormCanClose) {
        e->ignore();
        return;
    }
    TFrmDialogBase::closeEvent(e);
}

bool TFrm_Dialog::eventFilter(QObject *watched, QEvent *e)
{
    // startSystemMove leaves the drag to the window system. windowHandle is null until the native
    // window exists. The press is not consumed and still reaches the broadcast in the base.
    if ((watched == FRectTitleBar || watched == FRectTopLine) && e->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton && FCanMove && windowHandle())
        windowHandle()->startSystemMove();
    // The resize corner works over any control of the dialog, not only its bare margin.
    auto *w = qobject_cast<QWidget *>(watched);
    if (FFormResizable && w && w->window() == this
        && (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress)) {
        auto *m = static_cast<QMouseEvent *>(e);
        const QPointF p = mapFromGlobal(m->globalPosition());
        if (e->type() == QEvent::MouseMove)
            SetResizeCursor(p);
        else if (m->button() == Qt::LeftButton && InResizeCorner(p) && windowHandle()) {
            windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
            // Consumes the press, so the control under the corner is not clicked and no broadcast
            // goes out.
            return true;
        }
    }
    return TFrmDialogBase::eventFilter(watched, e);
}

bool TFrm_Dialog::InResizeCorner(QPointF p) const
{
    // Measured on the window and not on the box: in a window of 472 x 324 the corner is x above
    // 460 and y above 312.
    return p.x() > width() - 12 && p.y() > height() - 12;
}

void TFrm_Dialog::SetResizeCursor(QPointF p)
{
    if (p.x() == -1 || p.y() == -1)
        return;
    const bool corner = InResizeCorner(p);
    // The flag limits the work to entering and leaving the corner; otherwise each mouse move would
    // walk through all the children.
    if (corner && !FIsSetCursorResize) {
        setCursor(Qt::SizeFDiagCursor);
        // Every control without children under the point shows it too.
        for (QWidget *child : findChildren<QWidget *>()) {
            // Containers are passed over. A control with a cursor of its own would show that
            // instead of the dialog's, so the innermost ones are set directly.
            if (!child->isVisible() || !child->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
                continue;
            if (QRect(child->mapTo(this, QPoint(0, 0)), child->size()).contains(p.toPoint())) {
                child->setCursor(Qt::SizeFDiagCursor);
                FResizeCursorOn << child;
            }
        }
        FIsSetCursorResize = true;
    } else if (!corner && FIsSetCursorResize) {
        unsetCursor();
        // Guarded pointers, because a control may be deleted while the mouse is in the corner.
        for (const QPointer<QWidget> &child : std::as_const(FResizeCursorOn))
            if (child)
                child->unsetCursor();
        FResizeCursorOn.clear();
        FIsSetCursorResize = false;
    }
}
