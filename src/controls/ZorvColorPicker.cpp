/*
 * Lets the user pick a colour from a snapshot of a window. Start grabs the host window, covers it
 * with a panel that shows the picture, and puts the application into a suspended status. The panel
 * passes mouse moves to Track, which updates the magnifier, colour block and labels, and a left
 * click to Pick, which fixes the colour and calls the handler. Finish closes the panel and gives
 * the status back, and does nothing when no pick is open. The picker owns the snapshot and the
 * magnifier only holds a pointer to it, so that pointer has to be cut before the picker goes.
 */
#include "ZorvColorboxs.h"

#include <foundation/UAppStatus.h>

#include <foundation_ui/ZvUiHelpers.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using namespace ZvColorRules;

namespace {

int RoundHalfEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

/** The snapshot's pixel under a logical point; nullopt outside it. The window
 *  is grabbed at its device pixel ratio, so logical points scale by it. */
std::optional<quint32> PixelAt(const QImage &AImage, qreal ARatio, int X, int Y)
{
    if (AImage.isNull())
        return std::nullopt;
    const int w = static_cast<int>(AImage.width() / ARatio), h = static_cast<int>(AImage.height() / ARatio);
    if (X < 0 || Y < 0 || X >= w || Y >= h)
        return std::nullopt;
    // Rounding can land one past the end when the ratio is below 1: 100 pixels at ratio 0.5 make
    // 200 logical points, and X = 199 gives 99.5, which rounds to 100 and is held at 99.
    const int px = std::min(AImage.width() - 1, RoundHalfEven(X * ARatio));
    const int py = std::min(AImage.height() - 1, RoundHalfEven(Y * ARatio));
    return AImage.pixel(px, py);
}

} // namespace

// ---- TPicker ---------------------------------------------------------------

TPicker::TPicker(QWidget *AParent) : TVaskSpeedButton(AParent)
{
}

TPicker::~TPicker()
{
    // The panel is a child of the host window, not of the picker, so without this it would stay
    // open and call a picker that is gone.
    Finish();
}

void TPicker::Start(QWidget *AWindow)
{
    if (FPickPanel)
        return;
    QWidget *host = AWindow ? AWindow : window();
    // Grabbed before the panel exists, or the panel would be in its own picture.
    const QPixmap grabbed = host->grab();
    FRatio = grabbed.devicePixelRatio() > 0 ? grabbed.devicePixelRatio() : 1;
    FBmpData = grabbed.toImage().convertToFormat(QImage::Format_ARGB32);
    FMapBmdSuccess = !FBmpData.isNull() && FBmpData.width() > 0;
    FPickPanel = new TPickPanel(this, host, FBmpData);
    FPickPanel->Magnifier()->SetBmpData(&FBmpData, FRatio);
    FPickPanel->setGeometry(host->rect());
    FPickPanel->show();
    FPickPanel->raise();
    FPickPanel->setCursor(Qt::CrossCursor);
    FPickPanel->setFocus(Qt::OtherFocusReason);
    ZorvAppStatusManager()->SetAppStatus(TZorvAppStatus::asSuspend);
    FHoldsStatus = true;
    const QPointF pointer = FPickPanel->mapFromGlobal(GetMousePosition());
    if (FPickPanel->rect().contains(pointer.toPoint()))
        Track(static_cast<float>(pointer.x()), static_cast<float>(pointer.y()));
}

void TPicker::Finish()
{
    if (FHoldsStatus) {
        // Cleared before the call, so the status taken in Start is given back once however often
        // Finish runs.
        FHoldsStatus = false;
        ZorvAppStatusManager()->RestoreAppStatus(TZorvAppStatus::asSuspend);
    }
    if (FPickPanel) {
        // Freed after the event that ended the pick (it may be the panel's own).
        FPickPanel->Magnifier()->SetBmpData(nullptr, 1);
        FPickPanel->hide();
        FPickPanel->deleteLater();
        // Set to null at once, since the panel itself lives on until the event loop deletes it;
        // Start can open a new panel meanwhile.
        FPickPanel = nullptr;
    }
}

void TPicker::Sample(float X, float Y)
{
    if (!FMapBmdSuccess)
        return;
    if (auto c = PixelAt(FBmpData, FRatio, RoundHalfEven(X), RoundHalfEven(Y)))
        FColor = *c;
}

void TPicker::Track(float X, float Y)
{
    Sample(X, Y);
    if (!FPickPanel)
        return;
    const int xi = RoundHalfEven(X), yi = RoundHalfEven(Y);
    FPickPanel->Magnifier()->SetMousePos(QPoint(xi, yi));
    QPalette pal = FPickPanel->ColorBlock()->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(FColor));
    FPickPanel->ColorBlock()->setPalette(pal);
    FPickPanel->ColorValueLabel()->setText(QLatin1Char('#') + HexDigits(FColor));
    FPickPanel->CursorPosLabel()->setText(QStringLiteral("x,y=(%1,%2)").arg(xi).arg(yi));
    // The box lets mouse events through, so the pointer can enter its area, and the box then moves
    // off the pixels being picked.
    if (FPickPanel->InfoBox()->geometry().contains(QPointF(X, Y).toPoint()))
        FPickPanel->MoveInfoBox();
}

void TPicker::Pick(float X, float Y)
{
    Sample(X, Y);
    // Freezes FColor: later moves still update the position, but Sample returns early. With a
    // handler set the panel stays open until Finish is called from elsewhere; without one it
    // closes here.
    FMapBmdSuccess = false;
    if (OnPickColorChanged)
        OnPickColorChanged(this, FColor);
    else
        Finish();
}

// ---- TMagnifier ------------------------------------------------------------------

TMagnifier::TMagnifier(QWidget *AParent) : QWidget(AParent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TMagnifier::SetMousePos(QPoint v)
{
    FMousePos = v;
    update();
}

void TMagnifier::paintEvent(QPaintEvent *)
{
    if (!FBmpData || FBmpData->width() == 0)
        return;
    QPainter p(this);
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            // Each snapshot point becomes a 10 by 10 square, 20 by 20 of them in the 200 pixel
            // widget. The point under the pointer is at i = j = 10, thus at (100, 100), where the
            // red frame is drawn; points outside the picture are black.
            const auto c = PixelAt(*FBmpData, FRatio, FMousePos.x() + j - 10, FMousePos.y() + i - 10);
            p.fillRect(QRect(10 * j, 10 * i, 10, 10), QColor::fromRgb(c ? (*c | 0xFF000000u) : 0xFF000000u));
        }
    const double W = width(), H = height(), half = 0.5;
    p.setPen(QPen(QColor(0xFF, 0, 0), 1));
    p.setBrush(Qt::NoBrush);
    auto frame = [&](double x, double y, double w, double h) {
        p.drawRect(QRectF(x, y, w, h).adjusted(half, half, -half, -half));
    };
    frame(W / 2, H / 2, 10, 10);
    frame(W / 2 + 5, H / 2 - 10, 1, 10);
    frame(W / 2 + 5, H / 2 + 10, 1, 10);
    frame(W / 2 - 10, H / 2 + 5, 10, 1);
    frame(W / 2 + 10, H / 2 + 5, 10, 1);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
    frame(0, 0, W, H);
}

// ---- TPickPanel ------------------------------------------------------------------

TPickPanel::TPickPanel(TPicker *APicker, QWidget *AHost, const QImage &ASnapshot)
    : QWidget(AHost), FPicker(APicker), FSnapshot(ASnapshot)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking Qt sends moves only while a button is held, and the magnifier would stand
    // still until then.
    setMouseTracking(true);
    FInfoBox = new QWidget(this);
    FInfoBox->setGeometry(0, 0, 208, 260);
    FInfoBox->setAutoFillBackground(true);
    QPalette pal = FInfoBox->palette();
    pal.setColor(QPalette::Window, Qt::white);
    FInfoBox->setPalette(pal);
    FInfoBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    FMagnifier = new TMagnifier(FInfoBox);
    FMagnifier->setGeometry(4, 4, 200, 200);
    FColorBlock = new QWidget(FInfoBox);
    FColorBlock->setGeometry(4, 210, 44, 44);
    FColorBlock->setAutoFillBackground(true);
    FLab_ColorValue = new QLabel(QStringLiteral("#FFFFFF"), FInfoBox);
    FLab_ColorValue->setGeometry(64, 210, 140, 24);
    QFont big = FLab_ColorValue->font();
    big.setPixelSize(18);
    FLab_ColorValue->setFont(big);
    FLab_CursorPos = new QLabel(FInfoBox);
    FLab_CursorPos->setGeometry(64, 236, 140, 18);
    QFont small = FLab_CursorPos->font();
    small.setPixelSize(12);
    FLab_CursorPos->setFont(small);
}

void TPickPanel::MoveInfoBox()
{
    if (FInfoBox->x() != 0) {
        FInfoBox->move(0, 0);
        return;
    }
    const QWidget *host = parentWidget();
    FInfoBox->move(host->width() - FInfoBox->width(), host->height() - FInfoBox->height());
}

void TPickPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(rect(), FSnapshot);
}

void TPickPanel::mouseMoveEvent(QMouseEvent *event)
{
    FPicker->Track(static_cast<float>(event->position().x()), static_cast<float>(event->position().y()));
}

void TPickPanel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        FPicker->Pick(static_cast<float>(event->position().x()), static_cast<float>(event->position().y()));
    else
        FPicker->Finish();
}

void TPickPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        FPicker->Finish();
        return;
    }
    QWidget::keyPressEvent(event);
}
