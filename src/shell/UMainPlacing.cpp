#include "UMainPlacing.h"
#include "UMainPopupMenus.h"

#include "FormMain.h"

#include <assets/UImportPicture.h>
#include <assets/UZorvUserLibManager.h>
#include <components/UZorvComBase.h>
#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <controls/UAlert.h>
#include <controls/VaskDrawers.h>
#include <controls/VaskListBox.h>
#include <controls/VaskDrawers.h>
#include <controls/VaskListBox.h>
#include <controls/UGraphicsUtils.h>
#include <controls/UPromptWindows.h>
#include <document/UComDataUpdate.h>
#include <document/UZorvComModels.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvIconAssetData.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPages.h>
#include <document/UZorvPageWorkerCopyHelper.h>
#include <editor/UComAssistToolbar.h>
#include <editor/UGroupSelection.h>
#include <editor/UUndoCommands.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QMimeData>
#include <QSaveFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

/** The dragged row as its list's model has it, and the list: an item of a list widget, or a row of
 *  a grid over a model (whose parent is the grid). */
QModelIndex RowOf(const TDragObject &AData, const QWidget **AList = nullptr)
{
    QModelIndex row;
    const QWidget *list = nullptr;
    if (AData.Source.metaType() == QMetaType::fromType<QPersistentModelIndex>()) {
        row = AData.Source.value<QPersistentModelIndex>();
        list = row.isValid() ? qobject_cast<const QWidget *>(row.model()->parent()) : nullptr;
    } else if (auto *item = static_cast<QListWidgetItem *>(AData.Source.value<void *>())) {
        if (QListWidget *owner = item->listWidget()) {
            row = owner->indexFromItem(item);
            list = owner;
        }
    }
    if (AList)
        *AList = list;
    return row;
}

} // namespace

// ---------------------------------------------------------------------------

TZorvPageWorker *TMainPlacing::Worker() const
{
    return FWindow.PageWorker();
}

bool TMainPlacing::PageLocked() const
{
    TZorvPageWorkContainer *c = FWindow.WorkContainer();
    TZorvPageWorker *w = Worker();
    return (c && c->IsPageLocked()) || (w && !w->IsPageEditable());
}

bool TMainPlacing::CheckPageShown() const
{
    TZorvPageWorker *w = Worker();
    if (w && w->CurrentPage())
        return true;
    if (w)
        TAlert::Ok(MessageTable[msgLoadPageError]);
    return false;
}

void TMainPlacing::AddUndo(const QList<TZorvComponent *> &AComs)
{
    TZorvPageWorker *w = Worker();
    if (!w || AComs.isEmpty() || !w->UndoManager())
        return;
    auto cmd = std::make_unique<TAddCmd>();
    for (TZorvComponent *c : AComs)
        cmd->AddComponentXml(c, ComXmlBytes(c));
    w->UndoManager()->AddCommand(std::move(cmd));
    if (w->CurrentPage())
        w->CurrentPage()->SetIsModified(true);
}

TZorvComponent *TMainPlacing::CreateComAt(const QString &ATypeID, QPointF APoint, bool AAddUndo)
{
    TZorvPageWorker *w = Worker();
    TZorvGroup *group = w ? w->ActiveGroup() : nullptr;
    if (!group || PageLocked())
        return nullptr;
    group->SetIsStopZOrdeChangedNotify(true);
    TZorvComponent *com = nullptr;
    {
        auto on = qScopeGuard([group] { group->SetIsStopZOrdeChangedNotify(false); });
        com = group->CreateNewCom(ATypeID, APoint, false, QString());
    }
    if (!com)
        return nullptr;
    const TWorkerData *o = GetAppOption()->Worker();
    if (o->IsSnapToGrid && o->GridSize > 0) {
        const int g = o->GridSize;
        com->SetPoisition(float(std::trunc(com->X() / g) * g), float(std::trunc(com->Y() / g) * g));
    }
    if (AAddUndo)
        AddUndo({com});
    ComModelManager().AddHistory(ATypeID);
    return com;
}

void TMainPlacing::ApplyIcon(TZorvComponent *ACom, const TLibIconAsset &AAsset)
{
    auto *icon = dynamic_cast<IComIconAsset *>(ACom);
    if (!icon)
        return;
    if (AAsset.IsSvg) {
        TSvgAssetData d;
        d.SetFontName(AAsset.FontName);
        d.SetFontCode(AAsset.FontCode);
        d.SetURL(AAsset.URL);
        icon->SetSvgData(&d);
    } else {
        TIconAssetData d;
        d.SetID(AAsset.ID);
        d.SetURL(AAsset.URL);
        icon->SetIconData(&d);
    }
    if (OnIconUsed)
        OnIconUsed(AAsset);
}

TZorvComponent *TMainPlacing::PlaceCatalogueCom(const QString &ATypeID, bool AAtViewCorner,
                                                const TLibIconAsset *AAsset, double AX, double AY)
{
    if (!CheckPageShown())
        return nullptr;
    TZorvPageWorker *w = Worker();
    QPointF at(std::round(AX), std::round(AY));
    QRectF area;
    if (AAtViewCorner) {
        // 24 pixels inside the corner of what the user sees of the page: its top left when it
        // is all in view, the view's top left once it is scrolled into the page.
        area = VisiblePlacingArea();
        at = QPointF(std::round(area.left()) + 24, std::round(area.top()) + 24);
    }
    TZorvComponent *com = nullptr;
    try {
        com = CreateComAt(ATypeID, at, false);
        if (com && AAtViewCorner) {
            const QPointF next = NextCornerPlace(com, com->pos(), area);
            if (next != com->pos())
                com->SetPoisition(float(next.x()), float(next.y()));
        }
        if (com && AAsset)
            ApplyIcon(com, *AAsset);
        if (com)
            AddUndo({com});
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("PlaceCatalogueCom: ") + QString::fromUtf8(E.what()));
        return nullptr;
    }
    ComModelManager().AddHistory(ATypeID);
    if (com) {
        if (auto *parent = qobject_cast<TZorvGroup *>(com->parentObject())) {
            parent->SelNone(false);
            parent->SelOneItem(com);
        }
        // The arrow keys go on with the new component at once, wherever the double click was.
        w->setFocus(Qt::OtherFocusReason);
    }
    return com;
}

QRectF TMainPlacing::VisiblePlacingArea() const
{
    TZorvPageWorker *w = Worker();
    TZorvGroup *group = w ? w->ActiveGroup() : nullptr;
    TZorvGroup *root = w ? w->RootGroup() : nullptr;
    if (!group || !root)
        return QRectF();
    // The page, or the group being edited (it covers what it holds while edited), and of
    // that what the view shows.
    QRectF area = group->mapRectToScene(group->LocalRect());
    if (group != root)
        area &= root->mapRectToScene(root->LocalRect());
    const QRectF seen = area & w->mapToScene(w->viewport()->rect()).boundingRect();
    return group->mapRectFromScene(seen.isEmpty() ? area : seen);
}

QPointF TMainPlacing::NextCornerPlace(TZorvComponent *ACom, QPointF ACorner, const QRectF &AArea) const
{
    // The step follows what the page holds, not a record of the last one placed: a page
    // left and opened again is built anew, and such a record would point at nothing.
    auto *group = dynamic_cast<TZorvGroupBase *>(ACom->parentObject());
    if (!group)
        return ACorner;
    QList<QPointF> taken;
    for (TZorvComponent *c : group->Items())
        if (c != ACom && c->isVisible())
            taken << c->pos();
    const auto isTaken = [&taken](QPointF APlace) {
        return std::any_of(taken.cbegin(), taken.cend(), [APlace](QPointF P) {
            return std::abs(P.x() - APlace.x()) < 0.5 && std::abs(P.y() - APlace.y()) < 0.5;
        });
    };
    const TWorkerData *o = GetAppOption()->Worker();
    const int grid = o->IsSnapToGrid && o->GridSize > 0 ? o->GridSize : 0;
    QPointF at = ACorner;
    while (isTaken(at)) {
        QPointF next = at + QPointF(24, 24);
        if (grid > 0) {
            next = QPointF(std::trunc(next.x() / grid) * grid, std::trunc(next.y() / grid) * grid);
            // A grid coarser than the step still moves on, one cell at a time.
            if (next.x() <= at.x() || next.y() <= at.y())
                next = at + QPointF(grid, grid);
        }
        // The page's edge, not the view's: a phone page is narrower than the view around it.
        if (!AArea.contains(QRectF(next, QSizeF(ACom->Width(), ACom->Height()))))
            return ACorner;
        at = next;
    }
    return at;
}

bool TMainPlacing::AcceptsDrag(const TDragObject &AData) const
{
    const QWidget *list = nullptr;
    const QModelIndex row = RowOf(AData, &list);
    if (!list || LibItemKind(row) == TLibItemKind::None)
        return false;
    const auto *widget = qobject_cast<const QListWidget *>(list);
    return (widget && IsCatalogueList && IsCatalogueList(widget))
           || list->property("TagString").toString() == QLatin1String(AutoDragTag);
}

void TMainPlacing::ImportUserLibCom(const QString &AFileName, QPointF APoint)
{
    TZorvUserLibGroup *group = UserLibManager().UserLibGroup();
    if (!Worker() || !group)
        return;
    // The file names its pictures inside its library: the component's data has them
    // copied out where the page may take them. A file of no shown library is not read.
    for (TZorvUserLibAsset *lib : group->ShowUserLibList())
        for (TZorvUserLibComAsset *com : lib->AssetList())
            if (com->GetFileName() == AFileName) {
                ImportUserLibXml(com->Data(), 4, APoint);
                return;
            }
}

void TMainPlacing::ImportUserLibXml(const QString &AXml, int AUpgradeMode, QPointF APoint)
{
    TZorvPageWorker *w = Worker();
    if (!w || !w->ActiveGroup() || AXml.isEmpty())
        return;
    QString xml;
    UpgradeComDataXml(AXml, AUpgradeMode, xml);
    // Any program may have written the library: pictures outside what the project may take are dropped.
    TCopyHelper::DropDisallowedImageSources(xml);
    if (xml.isEmpty())
        return;
    // Entries keep the places they were taken from: the sheet's corner lands on the point.
    const QRectF bounds = TCopyHelper::SheetBounds(xml);
    QList<TZorvComponent *> made;
    w->ActiveGroup()->ImportCom(xml, &made, APoint - (bounds.isValid() ? bounds.topLeft() : QPointF(0, 0)));
}

void TMainPlacing::DropAt(const TDragObject &AData, QPointF AViewportPoint)
{
    TZorvPageWorker *w = Worker();
    const QModelIndex row = RowOf(AData);
    if (!w || !row.isValid() || !w->viewport()->rect().contains(AViewportPoint.toPoint()))
        return;
    if (!CheckPageShown() || PageLocked())
        return;
    TZorvGroup *group = w->ActiveGroup();
    if (!group)
        return;
    const QPointF scene = w->mapToScene(AViewportPoint.toPoint());
    const QPointF local = group->mapFromScene(scene);
    const QPointF at(std::round(local.x()), std::round(local.y()));
    const QString value = row.data(LibItemValueRole).toString();
    try {
        switch (LibItemKind(row)) {
        case TLibItemKind::UserLibCom:
            ImportUserLibCom(value, at);
            break;
        case TLibItemKind::PngIcon:
        case TLibItemKind::SvgIcon: {
            TLibIconAsset asset = LibIconOf(row);
            if (asset.URL.isEmpty() && ResolveIcon)
                ResolveIcon(asset);
            if (TZorvComponent *com = CreateComAt(QStringLiteral("Icon"), at, false)) {
                ApplyIcon(com, asset);
                group->SelNone(false);
                group->SelOneItem(com);
                AddUndo({com});
            }
            break;
        }
        case TLibItemKind::Master:
            FWindow.ImportMaster(value, at);
            break;
        case TLibItemKind::Catalogue:
            if (TZorvComponent *com = CreateComAt(value, at, true)) {
                group->SelNone(false);
                group->SelOneItem(com);
            }
            break;
        case TLibItemKind::None:
            break;
        }
    } catch (const std::exception &E) {
        // A drop that fails ends quietly; the log keeps why.
        WriteLog(QStringLiteral("Drop on the page: ") + QString::fromUtf8(E.what()));
    }
}

QPointF TMainPlacing::InsertionPoint(QPointF APoint) const
{
    if (APoint != QPointF(0, 0))
        return APoint;
    TZorvPageWorker *w = Worker();
    const QPointF scene = w->mapToScene(w->viewport()->mapFromGlobal(QCursor::pos()));
    const QPointF local = w->Content() ? w->Content()->mapFromScene(scene) : scene;
    return QPointF(std::round(local.x()), std::round(local.y()));
}

int TMainPlacing::PasteImageFiles(QPointF APoint, QList<TZorvComponent *> &AList, int *ARefused)
{
    const QStringList files = GetClipboardFiles();
    if (files.isEmpty())
        return 0;
    if (!CheckPageShown())
        return 0;
    TZorvPageWorker *w = Worker();
    TZorvGroup *group = w->ActiveGroup();
    if (!group || PageLocked())
        return 0;
    QPointF at = InsertionPoint(APoint);
    int count = 0;
    bool limit = false;
    const QString tempDir = GetAppTempDir();
    QDir().mkpath(tempDir);
    QStringList refused;
    for (const QString &file : files) {
        // Every file pasted is a picture placed or said: a file manager's copy of a file that
        // is no picture, damaged or too large is refused with its reason, never pasted as
        // the text of its address.
        QImage picture;
        if (const QString failure = ReadPictureFile(file, picture); !failure.isEmpty()) {
            refused << failure;
            continue;
        }
        if (++count > MaxPasteImageCount) {
            limit = true;
            break;
        }
        // The page keeps its own copy: the clipboard's file may change or go.
        const QString suffix = QFileInfo(file).suffix();
        const QString copy = QDir(tempDir).filePath(NewGuidString() + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
        errno = 0;
        if (!QFile::copy(file, copy)) {
            refused << FormatMsg(msgFileWriteErrorCode, {QDir::toNativeSeparators(copy), errno});
            continue;
        }
        auto *image = qobject_cast<TZorvImage *>(CreateComAt(QStringLiteral("Image"), at, false));
        if (!image) {
            QFile::remove(copy);
            continue;
        }
        image->SetURL(copy);
        if (const QImage *source = image->SourceBmp2())
            image->SetSize(QSizeF(source->width(), source->height()));
        image->SetPoisition(float(at.x()), float(at.y()));
        at += QPointF(12, 12);
        AList << image;
    }
    AddUndo(AList);
    if (limit)
        refused << FormatMsg(msgMaxPasteImageHint, {QString::number(MaxPasteImageCount)});
    // What was not placed is said in a box that stays until it is closed.
    if (!refused.isEmpty())
        TAlert::Ok(refused.join(QLatin1Char('\n')));
    if (ARefused)
        *ARefused = int(refused.size()) - (limit ? 1 : 0);
    return int(AList.size());
}

TZorvComponent *TMainPlacing::PasteBitmap(QPointF APoint)
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasImage() || CopyHelper().GetClipboartValidXML().size() > 0)
        return nullptr;
    QImage bitmap;
    try {
        bitmap = qvariant_cast<QImage>(mime->imageData());
    } catch (...) {
        TToast::Show(MessageTable[msgPasteImageFromClipboardError]);
        return nullptr;
    }
    if (bitmap.isNull())
        return nullptr;
    TZorvPageWorker *w = Worker();
    auto *image = qobject_cast<TZorvImage *>(CreateComAt(QStringLiteral("Image"), InsertionPoint(APoint), false));
    if (!image)
        return nullptr;
    // Never larger than the page; never enlarged.
    ShrinkBitmapToSize(bitmap, w->GetContentSize(), true);
    image->SetNewBitmap(bitmap);
    image->SetSize(QSizeF(bitmap.width(), bitmap.height()));
    if (!image->SourceBmp2())
        return nullptr;
    AddUndo({image});
    return image;
}

TZorvComponent *TMainPlacing::PasteText(QPointF APoint)
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText() || !CopyHelper().GetClipboartValidXML().isEmpty())
        return nullptr;
    TZorvComponent *com = CreateComAt(QStringLiteral("TextArea"), InsertionPoint(APoint), false);
    if (!com)
        return nullptr;
    com->setProperty("MultilineText", mime->text().left(MaxPasteTextLength));
    AddUndo({com});
    return com;
}

void TMainPlacing::PasteComponents(QPointF APoint)
{
    TZorvPageWorker *w = Worker();
    TZorvGroup *group = w->ActiveGroup();
    bool flag = false;
    QPointF offset = APoint;
    if (APoint == QPointF(0, 0) && !GetAppOption()->Worker()->IsPasteComAtSamePlace) {
        // The copied place when it is in view, else just inside the view's top.
        const QRectF source = CopyHelper().Paste_SourceSelComsRect();
        const QRectF view = w->GetActualVisualWorkContentRect();
        const QRectF inContent = group ? group->mapRectToItem(w->Content(), source) : source;
        if (source.isEmpty() || view.contains(inContent.topLeft())) {
            flag = true;
            offset = QPointF(0, 0);
        } else {
            offset = QPointF(20, view.top() + 20);
        }
    }
    QList<TZorvComponent *> list;
    w->PasteComFromClipboard(list, flag, offset);
    if (list.isEmpty())
        return;
    if (w->ProjectParams().IsMobilePlatform())
        for (TZorvComponent *c : list)
            c->Links().SetEventType(AtClick);
    group->SelNone(false);
    for (TZorvComponent *c : list)
        group->AddComToSelItems(c);
    group->SelCurrentItems();
}

void TMainPlacing::PasteAt(QPointF APoint)
{
    TZorvPageWorker *w = Worker();
    if (!w || !w->ActiveGroup())
        return;
    const QPointF at(std::round(APoint.x()), std::round(APoint.y()));
    QList<TZorvComponent *> images;
    int refused = 0;
    PasteImageFiles(at, images, &refused);
    TZorvGroup *group = w->ActiveGroup();
    // Pictures that could not be placed were said: their paths are not pasted as text instead.
    if (images.isEmpty() && refused > 0)
        return;
    if (!images.isEmpty()) {
        group->SelNone(false);
        for (TZorvComponent *c : images)
            group->AddComToSelItems(c);
        group->SelCurrentItems();
        return;
    }
    if (!w->CurrentPage() || PageLocked())
        return;
    TZorvComponent *one = PasteBitmap(at);
    if (!one)
        one = PasteText(at);
    if (one) {
        group->SelNone(false);
        group->SelOneItem(one);
        return;
    }
    PasteComponents(at);
}

bool TMainPlacing::SaveSelectionAsPng(QWidget *AParent)
{
    TZorvPageWorker *w = Worker();
    TZorvGroup *group = w ? w->ActiveGroup() : nullptr;
    if (!group || group->SelItems().isEmpty())
        return false;
    QList<TZorvComponent *> sel = group->SelItems();
    std::sort(sel.begin(), sel.end(), [](TZorvComponent *A, TZorvComponent *B) { return A->ZOrder() < B->ZOrder(); });
    TComSceneSnapshotter snapshotter;
    QImage picture = snapshotter.SnapshotControls(sel);
    if (picture.isNull()) {
        const QRectF r = group->GetAvailableComsRect(sel);
        picture = QImage(std::max(1, int(r.width())), std::max(1, int(r.height())), QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
    }
    // The file is named after what it shows: the component's name, or the page's title for several;
    // an identifier tells the user nothing about the picture.
    TZorvPage *page = w->CurrentPage();
    QString name = RemoveInvalidFileNameChars(sel.size() == 1 ? sel.first()->Caption()
                                                               : (page ? page->Title() : QString()))
                       .trimmed();
    if (name.isEmpty())
        name = NewGuidString();
    const QString file = ShellFileDialogs().AskSavePngFileName(AParent, name + QStringLiteral(".png"));
    if (file.isEmpty())
        return false;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "PNG") || !out.commit()) {
        WriteLog(QStringLiteral("Saving the selection as a picture failed: ") + file);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

TPageDropTarget::TPageDropTarget(TMainPlacing &APlacing, QWidget *AViewport) : QWidget(AViewport), FPlacing(APlacing)
{
    setObjectName(QStringLiteral("PageDropTarget"));
    // Only the window's own drags reach it; the page keeps every mouse event.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(AViewport->rect());
    AViewport->installEventFilter(this);
    show();
}

void TPageDropTarget::SetShown(bool AValue)
{
    if (FShown == AValue)
        return;
    FShown = AValue;
    raise();
    update();
}

void TPageDropTarget::paintEvent(QPaintEvent *)
{
    // While a library item is held the page shows where it may land.
    if (!FShown)
        return;
    QPainter p(this);
    p.setPen(QPen(QColor::fromRgba(0x9941C7D6u), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

bool TPageDropTarget::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::Resize && AWatched == parentWidget())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(AWatched, AEvent);
}

void TPageDropTarget::moveEvent(QMoveEvent *)
{
    // Scrolling the view moves what lies on its viewport; the target must keep
    // covering the viewport, or a drop is read at a point shifted by the scroll.
    if (pos() != QPoint(0, 0))
        move(0, 0);
}

void TPageDropTarget::DragOver(const TDragObject &AData, const QPointF &, TDragOperation &AOperation)
{
    if (FPlacing.AcceptsDrag(AData))
        AOperation = TDragOperation::Copy;
}

void TPageDropTarget::DragDrop(const TDragObject &AData, const QPointF &APoint)
{
    if (FPlacing.AcceptsDrag(AData))
        FPlacing.DropAt(AData, APoint);
}

// ---------------------------------------------------------------------------
// The window's side: one placing object, a drop target over each editor.

TMainPlacing &TFrm_Main::Placing()
{
    if (!FPlacing) {
        FPlacing = std::make_unique<TMainPlacing>(*this);
        FPlacing->IsCatalogueList = [this](const QListWidget *AList) { return IsCatalogueList(AList); };
    }
    return *FPlacing;
}

void TFrm_Main::AttachPlacing(TZorvPageWorker *AWorker)
{
    delete FPageDropTarget.data();
    FPageDropTarget = AWorker ? new TPageDropTarget(Placing(), AWorker->viewport()) : nullptr;
    PopupMenus()->AttachEditor(AWorker);
    AttachPanelExtras(AWorker);
}

void TFrm_Main::SetPageDropLayerVisible(bool AVisible)
{
    if (auto *target = qobject_cast<TPageDropTarget *>(FPageDropTarget.data()))
        target->SetShown(AVisible);
}

bool TFrm_Main::IsPageDropLayerVisible() const
{
    auto *target = qobject_cast<TPageDropTarget *>(FPageDropTarget.data());
    return target && target->IsShown();
}

QWidget *TFrm_Main::ControlAtScreenPoint(const QPointF &AScreenPoint) const
{
    // The page's drop target lets the mouse through, so it is found by place.
    QWidget *target = FPageDropTarget.data();
    QWidget *under = QApplication::widgetAt(AScreenPoint.toPoint());
    if (target && under && (under == target->parentWidget() || target->parentWidget()->isAncestorOf(under)))
        return target;
    // The assist tool bar floats over the page and takes no drop: what is let go on it
    // lands on the page it covers, or the drop would vanish without a word.
    if (target && under && target->parentWidget()->rect().contains(target->parentWidget()->mapFromGlobal(AScreenPoint.toPoint())))
        for (QWidget *w = under; w && w != target->window(); w = w->parentWidget())
            if (qobject_cast<TAssistToolbar *>(w))
                return target;
    return TZorvForm::ControlAtScreenPoint(AScreenPoint);
}

bool TFrm_Main::IsCatalogueList(const QListWidget *AList) const
{
    return AList && (AList == static_cast<const QListWidget *>(Lst_BasicComs) || (FZorvComDrawer && FZorvComDrawer->isAncestorOf(AList)));
}
