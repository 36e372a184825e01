/*
 * Shows a page of downloadable pictures in a grid of six cells, one of which the user picks.
 * AddURL makes and places the cells and hands out the addresses; each cell then runs its own
 * download, decodes the result and repaints according to FStatus. Clicks go from the cell through
 * ClickAction to the grid, which moves the selection. The owner reads the choice through the
 * GetSelected methods.
 */
#include "UZorvImageGrid.h"

#include <assets/UImportPicture.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/UMessageTable.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor SelectedBorder = QColor::fromRgba(0xFFD73300);
const QColor Border = QColor::fromRgba(0xFFA0A0A0);
const QColor Background = QColor::fromRgba(0xFFEFEFEF);
} // namespace

TZorvImageGridItem::TZorvImageGridItem(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("ImageGridItem"));
}

TZorvImageGridItem::~TZorvImageGridItem()
{
    // The download's callbacks capture this cell, so it is cancelled before the cell goes. The
    // QPointer is null when the download object is already deleted.
    if (FDownloader)
        FDownloader->Cancel();
}

void TZorvImageGridItem::SetSelected(bool AValue)
{
    FSelected = AValue;
    update();
}

void TZorvImageGridItem::SetURL(const QString &AValue)
{
    FURL = AValue;
    // An empty address is only stored; status, picture and a running download stay as they are.
    if (AValue.isEmpty())
        return;
    if (FDownloader)
        FDownloader->Cancel();
    auto *download = new TMemoryDownload(AValue);
    download->AddParameter(QStringLiteral("clientversion"), QStringLiteral("3.1.2"));
    download->AddHeader(QStringLiteral("Accept"),
                        QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8"));
    download->SetMaxBytes(MaxWebPictureBytes);
    download->AddFreeNotifySelf(this);
    // The callbacks are all set before Start, so none can be missed.
    download->OnProgress = [this](TDownloader *, int APercent) {
        FStatus = LsLoading;
        FHintText = MessageTable[msgDownload] + QString::number(APercent) + QLatin1Char('%');
        update();
    };
    download->OnComplete = [this](TDownloader *ASender) {
        Downloaded(static_cast<TMemoryDownload *>(ASender)->MemoryStream());
    };
    download->OnFailed = [this](TDownloader *) { Failed(); };
    FDownloader = download;
    // Set before Start, so that a result reported during Start is not overwritten by the loading
    // state.
    FStatus = LsLoading;
    FHintText = MessageTable[msgDownload] + QStringLiteral("0%");
    download->Start();
}

void TZorvImageGridItem::Downloaded(const QByteArray &AData)
{
    // Forgotten first, so that a later SetURL or the destructor does not cancel a finished
    // download.
    FDownloader = nullptr;
    QImage image;
    // Data that arrives but cannot be decoded ends in the same state as a failed transfer.
    if (DecodePicture(AData, image) != TPictureDecode::Decoded) {
        Failed();
        return;
    }
    FContentBmp = image;
    // Called with the new picture in place but the status still LsLoading. The grid's handler only
    // schedules a repaint, which runs after the status has changed.
    if (RefreshEvent)
        RefreshEvent();
    FStatus = LsSuccess;
    update();
}

void TZorvImageGridItem::Failed()
{
    FDownloader = nullptr;
    FStatus = LsFailed;
    FHintText = MessageTable[msgImportDesignDownloadImageError];
    update();
}

QRect TZorvImageGridItem::FittedRect(const QSize &APicture, const QRect &AInner)
{
    // Also keeps a zero height out of the division below.
    if (APicture.isEmpty() || AInner.isEmpty())
        return QRect();
    const double ratio = double(APicture.width()) / APicture.height();
    double x = 0, y = 0, w = AInner.width(), h = AInner.height();
    // A 100 x 200 picture in a 100 x 80 box has ratio 0.5: the height stays 80, the width becomes
    // 40 and x is 30. A 200 x 100 picture has ratio 2: the width stays 100, the height becomes 50
    // and y is 15.
    if (ratio <= 1) {
        w = qRound(h * ratio);
        x = (AInner.width() - w) / 2;
    } else {
        h = qRound(w / ratio);
        y = (AInner.height() - h) / 2;
    }
    x = qMax(0.0, x), y = qMax(0.0, y);
    w = qMin(w, double(AInner.width())), h = qMin(h, double(AInner.height()));
    return QRect(AInner.left() + qRound(x), AInner.top() + qRound(y), qRound(w), qRound(h));
}

void TZorvImageGridItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath back;
    // Inset by 2, so the background starts where the border ends.
    back.addRoundedRect(r.adjusted(2, 2, -2, -2), 5, 5);
    p.fillPath(back, Background);
    p.setPen(QPen(FSelected ? SelectedBorder : Border, 2));
    // The pen is 2 wide and centred on its path; an inset of 1 keeps the whole stroke inside the
    // widget.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
    const auto drawHint = [&](const QString &AText) {
        QFont font = p.font();
        font.setPixelSize(15);
        font.setWeight(QFont::Thin);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, AText);
    };
    switch (FStatus) {
    case LsLoading:
    case LsFailed:
        drawHint(FHintText);
        break;
    case LsSuccess:
        if (FContentBmp.isNull())
            drawHint(MessageTable[msgImportDesignDownloadImageError]);
        else
            p.drawImage(FittedRect(FContentBmp.size(), rect().adjusted(7, 7, -7, -7)), FContentBmp);
        break;
    // A cell that never got an address shows just its empty box.
    case LsNone:
        break;
    }
}

void TZorvImageGridItem::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && ClickAction)
        ClickAction(this);
}

void TZorvImageGridItem::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Qt delivers the second press of a double click as this event instead of a press. The cell is
    // selected first, so that the double-click handler finds it through the grid's getters.
    if (ClickAction)
        ClickAction(this);
    if (DoubleClickAction)
        DoubleClickAction(this);
}

// --- grid ---------------------------------------------------------------

TZorvImageGird::TZorvImageGird(QWidget *AOwner, int APadding, int ALineSpacing)
    : QWidget(AOwner), FLineSpacing(ALineSpacing), FPadding(APadding)
{
    setObjectName(QStringLiteral("ImageGrid"));
}

void TZorvImageGird::AddURL(const QStringList &AURLs)
{
    if (AURLs.isEmpty())
        return;
    const int first = int(FItems.size());
    // Six cells are made even for fewer addresses, and addresses after the sixth are ignored.
    for (int i = 0; i < 6; ++i) {
        auto *item = new TZorvImageGridItem(this);
        item->ClickAction = [this](TZorvImageGridItem *AItem) { OnItemSelected(AItem); };
        item->DoubleClickAction = [this](TZorvImageGridItem *) {
            if (OnItemDoubleClicked)
                OnItemDoubleClicked();
        };
        item->RefreshEvent = [this] { update(); };
        FItems.append(item);
    }
    Place();
    // Children added to a parent that is already visible stay hidden until shown; by now Place has
    // given them their geometry.
    for (int i = first; i < FItems.size(); ++i)
        FItems.at(i)->show();
    FItems.at(first)->SetSelected(true);
    for (int i = 0; i < 6 && i < AURLs.size(); ++i)
        FItems.at(first + i)->SetURL(AURLs.at(i));
}

void TZorvImageGird::Place()
{
    // Two gaps separate three columns and one gap separates two rows. A width of 620 with padding
    // and spacing 10 gives 580 / 3 = 193; the pixel lost in the division stays free at the right.
    const int w = (width() - 2 * FPadding - 2 * FLineSpacing) / 3;
    const int h = (height() - 2 * FPadding - FLineSpacing) / 2;
    for (int i = 0; i < FItems.size(); ++i) {
        // The row wraps after six cells: cell 5 is in column 2, row 1, and cell 6 falls on the
        // place of cell 0.
        const int column = i % 3, row = (i / 3) % 2;
        FItems.at(i)->setGeometry(FPadding + column * (w + FLineSpacing), FPadding + row * (h + FLineSpacing), w, h);
    }
}

void TZorvImageGird::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    Place();
}

void TZorvImageGird::Clear()
{
    // The cells are deleted at once, and their destructors cancel running downloads. This must not
    // be called from inside a cell's own click handler, which would still be running in the
    // deleted cell.
    qDeleteAll(FItems);
    FItems.clear();
}

QImage TZorvImageGird::GetSelectedBitmap() const
{
    // The result is also null when the selected cell has not received a picture yet.
    for (TZorvImageGridItem *item : FItems)
        if (item->Selected())
            return item->ContentBmp();
    return QImage();
}

QString TZorvImageGird::GetSelectedURL() const
{
    for (TZorvImageGridItem *item : FItems)
        if (item->Selected())
            return item->URL();
    return QString();
}

void TZorvImageGird::OnItemSelected(TZorvImageGridItem *ASender)
{
    // Clearing every cell first leaves ASender as the only selected one, whatever was selected
    // before.
    for (TZorvImageGridItem *item : FItems)
        item->SetSelected(false);
    ASender->SetSelected(true);
    update();
}
