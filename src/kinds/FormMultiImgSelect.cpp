/*
 * Lets the user build an ordered row of pictures: choosing files, checking and decoding them, then
 * dragging, deleting or marking one. Mouse events go to the row, which finds the tile under the
 * pointer and calls the dialog; the dialog keeps the order in FItems, the count and the marked
 * index, and hands them to the tiles through Renumber and LayoutTiles. The add tile is a tile with
 * an empty path that stays last in FItems, so there is one picture fewer than tiles. Code that
 * adds or removes tiles must bring FCount up to date before Renumber.
 */
#include "FormMultiImgSelect.h"

#include <controls/UAppRes.h>
#include <controls/UPromptWindows.h>
#include <controls/VaskControls.h>
#include <document/UZorvDocument.h>
#include <controls/USysUtilsUi.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/ZvPictureFiles.h>
#include <foundation/ZvPictureWrites.h>

#include <controls/UFileDialogs.h>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

/** Pictures are decoded no larger than a tile ever gets. */
constexpr int TileDecodeEdge = 200;

QImage DecodeAtTileSize(const QString &APath)
{
    return zvpictures::DecodePictureWithin(APath, QSize(TileDecodeEdge, TileDecodeEdge));
}

void ShowLimitToast()
{
    TToast::Show(FormatMsg(msgComImageSliderMoreThanMaxCountPrompt, {QString::number(TForm_MultiImgSelected::MaxCount)}));
}

} // namespace

// ---------------------------------------------------------------------------
// tile

TImgItem::TImgItem(QWidget *AParent) : QWidget(AParent)
{
    resize(200, 200);
}

void TImgItem::SetURL(const QString &AValue, const QImage &ADecoded)
{
    FURL = AValue;
    FBitmap = ADecoded;
    if (FBitmap.isNull() && !AValue.isEmpty() && QFileInfo::exists(AValue))
        FBitmap = DecodeAtTileSize(AValue);
    // The button is made once and kept for later paths; an empty path, which marks the add tile,
    // gets none.
    if (!AValue.isEmpty() && !Btn_Del) {
        Btn_Del = new TVaskSpeedButton(this);
        Btn_Del->setObjectName(QStringLiteral("Btn_Del"));
        Btn_Del->resize(18, 18);
        Btn_Del->SetBitmapSize(16);
        Btn_Del->SetBitmap(ResourceManager().GetPicRes(QStringLiteral("delete_prop")));
        Btn_Del->move(width() - 28, 10);
        Btn_Del->show();
        connect(Btn_Del, &TVaskSpeedButton::clicked, this, [this] {
            if (OnDelImg)
                OnDelImg(this);
        });
    }
    setCursor(IsAddTile() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void TImgItem::SetIsChecked(bool AValue)
{
    if (FIsChecked == AValue)
        return;
    FIsChecked = AValue;
    update();
}

void TImgItem::SetItemIndex(int AValue)
{
    if (FItemIndex == AValue)
        return;
    FItemIndex = AValue;
    update();
}

void TImgItem::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    if (Btn_Del)
        Btn_Del->move(width() - 28, 10);
}

void TImgItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(0, 0, width(), height());
    p.fillRect(whole, QColor::fromRgba(0xFFE5E5E5));
    const bool add = IsAddTile();
    qreal frame = 1;
    QPen pen;
    if (add) {
        pen = QPen(QColor::fromRgba(0xFFB9B9B9), 1, Qt::CustomDashLine);
        pen.setDashPattern({4, 4});
        pen.setDashOffset(4);
    } else {
        frame = FIsChecked ? 2 : 1;
        pen = QPen(QColor::fromRgba(FIsChecked ? 0xFF41C7D6 : 0xFF999999), frame);
    }
    // A pen is centred on its path, so half its width is added to keep the outer edge 5 pixels in:
    // the inset is 5.5 for a plain frame and 6 for a checked one.
    const qreal inset = frame / 2 + 5;
    const QRectF box = whole.adjusted(inset, inset, -inset, -inset);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(add ? 0xFFF3F3F3 : 0xFFE5E5E5));
    p.drawRoundedRect(box, 10, 10);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen);
    p.drawRoundedRect(box, 10, 10);
    if (add) {
        const QRectF plus(width() / 4.0, height() / 4.0, width() / 2.0, height() / 2.0);
        p.setPen(QPen(QColor::fromRgba(TileEnabled() ? 0xFFB9B9B9 : 0xFFE0E0E0), 10, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(plus.left(), plus.center().y()), QPointF(plus.right(), plus.center().y()));
        p.drawLine(QPointF(plus.center().x(), plus.top()), QPointF(plus.center().x(), plus.bottom()));
        return;
    }
    const QRectF inner = box.adjusted(10, 10, -10, -10);
    QRectF picture = inner;
    if (!FBitmap.isNull() && inner.width() > 0 && inner.height() > 0) {
        // The smaller ratio fits the whole picture, enlarging small ones too. In a checked tile
        // 200 wide and high the inner box is 168 square, so a 128 by 64 picture scales by 1.3125
        // to 168 by 84 and is drawn 167 by 83 after the pixel taken off below.
        const qreal s = std::min(inner.width() / FBitmap.width(), inner.height() / FBitmap.height());
        int w = int(std::trunc(FBitmap.width() * s));
        int h = int(std::trunc(FBitmap.height() * s));
        w -= w != 0 ? 1 : 0;
        h -= h != 0 ? 1 : 0;
        picture = QRectF(whole.center().x() - w / 2.0, whole.center().y() - h / 2.0, w, h);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(picture, FBitmap);
    }
    QFont f(GetDefaultFontFamily());
    f.setPointSizeF(12);
    p.setFont(f);
    p.setPen(Qt::black);
    const qreal band = QFontMetricsF(f).height();
    p.drawText(QRectF(picture.left(), 10, picture.width(), band), Qt::AlignCenter, QString::number(FItemIndex + 1));
}

// ---------------------------------------------------------------------------
// row of tiles

TImgBox::TImgBox(TForm_MultiImgSelected *ADialog, QWidget *AParent) : QWidget(AParent), FDialog(ADialog)
{
    setObjectName(QStringLiteral("ImgBox"));
    setMouseTracking(true);
}

TImgItem *TImgBox::TileAt(const QPoint &APos) const
{
    for (TImgItem *t : FDialog->Tiles())
        if (t->isVisible() && t->geometry().contains(APos))
            return t;
    return nullptr;
}

void TImgBox::SetFirstVisible(int AValue)
{
    // Tiles() counts the add tile: with eight pictures it holds nine, so the last allowed start is
    // 4. Callers rely on the clamp and may pass numbers out of range, as the wheel does at either
    // end.
    FFirst = std::clamp(AValue, 0, std::max(0, int(FDialog->Tiles().size()) - 5));
    FDialog->LayoutTiles();
}

void TImgBox::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    FDialog->LayoutTiles();
}

void TImgBox::mousePressEvent(QMouseEvent *AEvent)
{
    FDragging = false;
    FPressed = nullptr;
    if (AEvent->button() != Qt::LeftButton)
        return;
    FDownPos = AEvent->position().toPoint();
    TImgItem *t = TileAt(FDownPos);
    FSelected = nullptr;
    FPressed = t;
    if (!t || t == FDialog->AddTile())
        return;
    FSelected = t;
    FDialog->SetItemIndex(int(FDialog->Tiles().indexOf(t)));
}

void TImgBox::mouseMoveEvent(QMouseEvent *AEvent)
{
    const QPoint pos = AEvent->position().toPoint();
    TImgItem *over = TileAt(pos);
    setCursor(over && over == FDialog->AddTile() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Small jitters do not start a drag: a move of 2 by 2 pixels has length 4 and is still a
    // click, 3 by 2 makes 5 and drags. Once set, the flag lasts until release or the next press,
    // even if the pointer returns.
    if ((AEvent->buttons() & Qt::LeftButton) && FSelected && (pos - FDownPos).manhattanLength() > 4)
        FDragging = true;
}

void TImgBox::mouseReleaseEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() != Qt::LeftButton)
        return;
    const QPoint pos = AEvent->position().toPoint();
    TImgItem *over = TileAt(pos);
    TImgItem *pressed = FPressed;
    FPressed = nullptr;
    if (FDragging) {
        FDragging = false;
        if (FSelected && over && over != FSelected)
            FDialog->MoveTile(FSelected, over);
        return;
    }
    // The add tile acts like a button: press and release must both land on it, so sliding off
    // cancels.
    if (pressed && pressed == over && pressed == FDialog->AddTile())
        FDialog->ClickAddTile();
}

void TImgBox::wheelEvent(QWheelEvent *AEvent)
{
    const int delta = AEvent->angleDelta().y();
    if (delta != 0)
        SetFirstVisible(FFirst + (delta < 0 ? 1 : -1));
    AEvent->accept();
}

// ---------------------------------------------------------------------------
// dialog

TForm_MultiImgSelected::TForm_MultiImgSelected(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Form_MultiImgSelected"));
    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(20, 20, 20, 10);
    FImgBox = new TImgBox(this, ContentArea());
    lay->addWidget(FImgBox, 1);
    FProgress = new QProgressBar(ContentArea());
    FProgress->setObjectName(QStringLiteral("ImportProgress"));
    FProgress->setFormat(QStringLiteral("%v / %m"));
    FProgress->setFixedHeight(12);
    FProgress->hide();
    lay->addWidget(FProgress);
    // FAddItm is still null during this call, so the tile is appended; later tiles are inserted
    // ahead of it.
    FAddItm = AddImageTile(QString(), QImage());
    OnBrowseFiles = [](QWidget *AParent) {
        return ZvAskOpenFiles(AParent, QString::fromLatin1(FdpImage), PictureFileFilter(MessageTable[msgImage]));
    };
    // High enough for a whole row of tiles: a tile is as high as a fifth of the row is wide.
    SetFormSize(840, 244);
    DoCreateInitia(TDialogButtonTypes{BtOk, BtCancel}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    InitStringResource();
    Renumber();
}

void TForm_MultiImgSelected::InitStringResource()
{
    TFrm_Dialog::InitStringResource();
    SetTitle(MessageTable[msgImportImage]);
}

QList<TImgItem *> TForm_MultiImgSelected::Tiles() const
{
    return FItems;
}

QStringList TForm_MultiImgSelected::ImgList() const
{
    QStringList out;
    for (TImgItem *t : FItems)
        if (t != FAddItm)
            out << t->URL();
    return out;
}

void TForm_MultiImgSelected::SetImgList(const QStringList &AValue)
{
    // An empty path is skipped because it would make a second add tile.
    for (const QString &path : AValue)
        if (!path.isEmpty())
            AddImageTile(path, QImage());
    FCount = int(FItems.size()) - 1;
    Renumber();
    LayoutTiles();
}

void TForm_MultiImgSelected::SetCount(int AValue)
{
    FCount = AValue;
    Renumber();
}

void TForm_MultiImgSelected::SetItemIndex(int AValue)
{
    FItemIndex = AValue;
    Renumber();
}

// Relies on the add tile being last in FItems. Count, numbering and positions are left to the
// caller, so several tiles can be added before one refresh.
TImgItem *TForm_MultiImgSelected::AddImageTile(const QString &APath, const QImage &APicture)
{
    auto *tile = new TImgItem(FImgBox);
    tile->SetURL(APath, APicture);
    tile->OnDelImg = [this](TImgItem *ATile) { DeleteImageTile(ATile); };
    // A tile whose picture went missing is still listed: its image keeps its reference.
    if (!FAddItm)
        FItems << tile;
    else
        FItems.insert(FItems.size() - 1, tile);
    tile->show();
    return tile;
}

void TForm_MultiImgSelected::Renumber()
{
    // Taking the add tile out and appending it again restores it to the end before the positions
    // are dealt out.
    if (FAddItm) {
        FItems.removeAll(FAddItm);
        FItems << FAddItm;
    }
    for (int i = 0; i < FItems.size(); ++i) {
        FItems[i]->SetItemIndex(i);
        FItems[i]->SetIsChecked(i == FItemIndex && FItems[i] != FAddItm);
    }
    // Replaces the position the loop gave. With FCount at 8 the add tile's TileEnabled turns
    // false, which is how the limit pales its plus sign and sends a click to the toast.
    if (FAddItm)
        FAddItm->SetItemIndex(FCount);
}

void TForm_MultiImgSelected::LayoutTiles()
{
    if (!FImgBox)
        return;
    // Five tiles share the width after four gaps of 10 and a spare 20: a row 800 wide gives (800 -
    // 60) / 5 = 148, and the tiles start 158 apart. The minimum of 1 covers a row too narrow for
    // that.
    const int edge = std::max(1, int(std::trunc((FImgBox->width() - 20 - 40) / 5.0)));
    const int first = FImgBox->FirstVisible();
    for (int i = 0; i < FItems.size(); ++i) {
        FItems[i]->setGeometry((i - first) * (edge + 10), 0, edge, edge);
        FItems[i]->setVisible(i >= first);
    }
}

void TForm_MultiImgSelected::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    LayoutTiles();
}

void TForm_MultiImgSelected::DeleteImageTile(TImgItem *ATile)
{
    // A tile already removed is no longer in the list, so a second request before its deferred
    // deletion does nothing.
    if (!ATile || ATile == FAddItm || !FItems.contains(ATile))
        return;
    FItems.removeAll(ATile);
    if (FImgBox->Selected() == ATile)
        FImgBox->SetSelected(nullptr);
    ATile->hide();
    // The request may come from the tile's own button, whose click signal is still being
    // delivered, so the tile is deleted later from the event loop.
    ATile->deleteLater();
    // The list has lost the tile but still holds the add tile. With three pictures and the last
    // checked, index 2 meets the new bound of 2 and becomes 1; removing the only picture gives -1.
    // A smaller index stays, so the check goes to whichever picture now has that place.
    if (FItemIndex >= FItems.size() - 1)
        FItemIndex = int(FItems.size()) - 2;
    FCount = int(FItems.size()) - 1;
    FImgBox->SetFirstVisible(FImgBox->FirstVisible());
    Renumber();
}

bool TForm_MultiImgSelected::MoveTile(TImgItem *ATile, TImgItem *ADest)
{
    if (!ATile || !ADest || ADest == FAddItm || ATile == FAddItm)
        return false;
    const int from = int(FItems.indexOf(ATile));
    const int to = int(FItems.indexOf(ADest));
    if (from < 0 || to < 0)
        return false;
    // The tile takes the target's place and those between close up: in A B C D, dropping A on C
    // gives B C A D, dropping D on B gives A D B C.
    FItems.move(from, to);
    // The checked tile follows the tile it is.
    FItemIndex = int(FItems.indexOf(ATile));
    Renumber();
    LayoutTiles();
    return true;
}

void TForm_MultiImgSelected::ClickAddTile()
{
    FImgBox->SetSelected(nullptr);
    if (FAddItm->TileEnabled())
        BrowseImages();
    else
        ShowLimitToast();
}

void TForm_MultiImgSelected::BrowseImages()
{
    const QStringList files = OnBrowseFiles ? OnBrowseFiles(this) : QStringList();
    if (files.isEmpty())
        return;
    AddFiles(files);
}

void TForm_MultiImgSelected::AddFiles(const QStringList &AFiles)
{
    QStringList refused; // why each file refused was not taken, naming it
    bool added = false;
    bool overLimit = false;
    // Several large photographs take a while: the bar counts them.
    const bool progress = AFiles.size() > 1 && isVisible();
    if (progress) {
        FProgress->setRange(0, int(AFiles.size()));
        FProgress->setValue(0);
        FProgress->show();
    }
    // Each file is checked as every picture taken from outside is (its kind, its size, its
    // parts all there) before it is decoded; the tiles' pictures are then decoded side by
    // side, as many at a time as the dialog has room for. A file refused makes room for
    // the next.
    zvpictures::TPictureDecodes decodes(QSize(TileDecodeEdge, TileDecodeEdge), FCopyBound);
    QHash<int, int> decodeOf;      // file -> its decode
    QHash<int, QString> checkOf;   // file -> why it is refused (empty: taken)
    int considered = 0;
    int inFlight = 0;
    const auto startDecodes = [&] {
        // Keeps the pictures taken and the decodes running within MaxCount together. With six
        // present, two decodes start; a file failing the check takes no place, so the next is
        // considered at once.
        while (considered < AFiles.size() && inFlight < MaxCount - FCount) {
            const QString &file = AFiles[considered];
            const QString failure = CheckPictureFile(file);
            checkOf.insert(considered, failure);
            if (failure.isEmpty()) {
                decodeOf.insert(considered, decodes.Start(file, FNewCopyPath ? FNewCopyPath() : QString()));
                ++inFlight;
            }
            ++considered;
        }
    };
    for (int i = 0; i < AFiles.size(); ++i) {
        const QString &file = AFiles[i];
        if (progress) {
            FProgress->setValue(i);
            FProgress->repaint();
        }
        if (FCount >= MaxCount) {
            // Past the limit a file is only looked at: one the dialog could take means the limit was met.
            if ((checkOf.contains(i) ? checkOf.value(i) : CheckPictureFile(file)).isEmpty())
                overLimit = true;
            continue;
        }
        // Afterwards file i has its entry in checkOf: earlier files are settled, so if i had not
        // been considered, nothing would be running and at least one place would be free. An
        // absent entry would read as accepted.
        startDecodes();
        if (const QString failure = checkOf.value(i); !failure.isEmpty()) {
            refused << failure;
            continue;
        }
        QImage picture;
        QString copy;
        if (const auto it = decodeOf.constFind(i); it != decodeOf.cend()) {
            picture = decodes.Take(*it);
            copy = decodes.TakeCopy(*it);
            // The place is given back even when the decode failed, so a later file can use it.
            --inFlight;
        }
        if (picture.isNull()) {
            // Whole by its layout, yet its decoder gave up on it.
            refused << PictureDecodeFailure(TPictureDecode::Damaged, QFileInfo(file).fileName());
            continue;
        }
        AddImageTile(file, picture);
        TZorvDocument::AllowImageSource(file);
        ++FCount;
        added = true;
        // FCount and the tile are already up to date when the receiver is told. Without a receiver
        // nobody would own the copy, so its file is discarded.
        if (OnPictureTaken)
            OnPictureTaken(file, copy);
        else if (!copy.isEmpty())
            zvpictures::DiscardPictureFile(copy);
    }
    FProgress->hide();
    if (added) {
        // The last new picture is checked; it stands just before the add tile. Passing the full
        // size below clamps to the end of the row: with seven pictures and the add tile, 8 becomes
        // 3.
        FItemIndex = int(FItems.size()) - 2;
        // The new pictures come into view.
        FImgBox->SetFirstVisible(int(FItems.size()));
        Renumber();
    }
    if (refused.isEmpty()) {
        if (overLimit)
            ShowLimitToast();
        return;
    }
    // Files not taken for a reason of their own are said in a box that stays until it is
    // closed, each with its reason; the limit, when it was met too, is said with them.
    if (overLimit)
        refused << FormatMsg(msgComImageSliderMoreThanMaxCountPrompt, {QString::number(MaxCount)});
    TAlert::Ok(refused.join(QLatin1Char('\n')));
}

void TForm_MultiImgSelected::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Delete) {
        // Acts on the tile selected with the mouse, which may differ from the checked index. The
        // key is accepted even with no tile selected, so it goes no further.
        if (TImgItem *t = FImgBox->Selected(); t && t != FAddItm)
            DeleteImageTile(t);
        AEvent->accept();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}
