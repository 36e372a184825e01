/*
 * Draws a page preview with a title, and a short-lived alert bubble. In the preview, SetBitmap
 * controls visibility and size, while the text setters only store a value and request a repaint.
 * Painting reads the global project type, which adds author and time lines for team projects. An
 * alert serves one message: ShowAlert starts its timer, and a timeout or mouse press ends in
 * ReleaseAlert, which schedules its deletion.
 */
#include "UPageZoomer.h"

#include <controls/UAppRes.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <foundation/UMessageTable.h>
#include <foundation/ZvShownTimes.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

bool IsTeamProject()
{
    return CurrentProjectType == ptTeamProject;
}

/** Room around the picture: the title above, and the two team lines below. */
int FrameSize()
{
    return IsTeamProject() ? 72 : 24;
}

} // namespace

// ---- TPageZoomer -----------------------------------------------------------------------

TPageZoomer::TPageZoomer(QWidget *AOwner)
    : QWidget(AOwner)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

// Null drops the picture and hides the widget. An image without width still shows, as a bare frame
// with a 160-pixel square added to the margin.
void TPageZoomer::SetBitmap(const QImage *AValue)
{
    if (!AValue) {
        FBitmap = QImage();
        hide();
        return;
    }
    show();
    raise();
    FBitmap = *AValue;
    const int p = FrameSize();
    if (FBitmap.width() > 0)
        resize(p + FBitmap.width(), p + FBitmap.height());
    else
        resize(p + 160, p + 160);
    update();
}

void TPageZoomer::SetTitle(const QString &AValue)
{
    FTitle = AValue;
    update();
}

void TPageZoomer::SetAuthor(const QString &AValue)
{
    FAuthor = AValue;
    update();
}

QString TPageZoomer::ModifiedText() const
{
    return FormatMsg(msgEnterpriseProjectTreePageModifiedTime, {ShownDateTime(FModifiedTime)});
}

void TPageZoomer::SetModifiedTime(const QDateTime &AValue)
{
    FModifiedTime = AValue;
    update();
}

// Fits the picture between the title and the bottom margin, keeping its proportions and centring
// it. A 234 x 234 bitmap in a team project makes the widget 306 x 306, so the height is 306 - 46 -
// 60 = 200, the width 200 and the left edge 53.
QRectF TPageZoomer::ImageRect() const
{
    if (FBitmap.width() <= 0 || FBitmap.height() <= 0)
        return QRectF();
    const double h = height();
    const double a = IsTeamProject() ? h - 46 - 60 : h - 46 - 12;
    const double d = FBitmap.width() * a / FBitmap.height();
    return QRectF((width() - d) / 2, 46, d, a);
}

void TPageZoomer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The frame is see-through; what it shows is drawn fully opaque over it.
    p.setOpacity(0.8);
    p.fillRect(rect(), QColor::fromRgba(0xFFF3F3F3u));
    p.setPen(QColor::fromRgba(0xFF393939u));
    // The half-pixel inset keeps the one-pixel outline inside the widget.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.setOpacity(1);
    if (FBitmap.width() <= 0 || FBitmap.height() <= 0)
        return;
    const double w = width();
    SetCanvasFont(p, 0xFF000000u, TFontStyles(), 0);
    const int textFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    p.drawText(QRectF(12, 12, w - 24, 34), textFlags, FTitle);
    const QRectF image = ImageRect();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(image, FBitmap);
    if (IsTeamProject()) {
        const QRectF author(12, image.bottom() + 12, w - 24, 16);
        p.drawText(author, textFlags, FAuthor);
        p.drawText(QRectF(12, author.bottom(), w - 24, 16), textFlags, ModifiedText());
    }
}

// ---- TPageRenameAlert -------------------------------------------------------------------

TPageRenameAlert::TPageRenameAlert(QWidget *AOwner)
    : TCalloutPanel(AOwner), FTimer(new QTimer(this)), FText(new QLabel(this))
{
    SetFillColor(0xFFFACF4Eu);
    SetStrokeColor(0xFFFACF4Eu);
    SetRadius(6);
    resize(250, 40);
    SetCalloutWidth(12);
    SetCalloutLength(10);
    SetCalloutOffset(8);
    SetCalloutPosition(cpTop);
    FTimer->setSingleShot(true);
    FTimer->setInterval(ShowMs);
    connect(FTimer, &QTimer::timeout, this, &TPageRenameAlert::ReleaseAlert);
    // Presses on the text must reach the panel, whose handler dismisses the alert.
    FText->setAttribute(Qt::WA_TransparentForMouseEvents);
    FText->setWordWrap(false);
    FText->setTextFormat(Qt::PlainText);
    FText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FText->setContentsMargins(0, 0, 0, 0);
    FText->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    hide();
}

void TPageRenameAlert::MeasureText(const QString &AText)
{
    FText->setText(AText);
    FText->adjustSize();
    resize(10 + FText->width() + 10, height());
}

void TPageRenameAlert::ShowAlert(const QString &AText)
{
    show();
    raise();
    MeasureText(AText);
    const int len = int(CalloutLength());
    // The text keeps clear of the callout's side: with it on top and 10 long, a 40-pixel panel
    // leaves 40 - 14 - 4 = 22 for the label.
    const int top = CalloutPosition() == cpBottom ? 4 : len + 4;
    const int bottom = CalloutPosition() == cpBottom ? len + 4 : 4;
    FText->setGeometry(10, top, width() - 20, qMax(0, height() - top - bottom));
    // Starting a running timer again restarts the full interval.
    FTimer->start();
}

void TPageRenameAlert::ReleaseAlert()
{
    FTimer->stop();
    hide();
    // Deletion waits for the event loop because this runs inside the object's own timer or mouse
    // handling. Callers must not reuse the alert afterwards.
    deleteLater();
}

void TPageRenameAlert::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    ReleaseAlert();
}
