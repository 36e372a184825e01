#include "UZorvPageWorker.h"

#include "UCanvasWriteBack.h"
#include "UComIDIndex.h"
#include "ULinkBarList.h"
#include "UComAssistToolbar.h"
#include "UZorvSelectFrame.h"

#include "UEntriesCmd.h"
#include "UStyleCopy.h"
#include "UUndoCommands.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <foundation/UAppStatus.h>
#include <document/UZorvComModels.h>
#include <document/UZorvPageDocument_new.h>
#include <foundation/HalvikLogger.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvaneOptions.h>

#include <QGraphicsScene>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

const QStringList GeometryNames{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Width"),
                                QStringLiteral("Height")};

bool IsGeometry(const QString &AName)
{
    return GeometryNames.contains(AName);
}

/** The values recorded besides the assigned one, so undo restores what follows from it. */
QStringList CompanionNames(const QString &AName)
{
    if (AName == QLatin1String("IsAutoSize") || AName == QLatin1String("SizeLocked"))
        return GeometryNames;
    if (AName == QLatin1String("Text") || AName == QLatin1String("MultilineText"))
        return {QStringLiteral("LinkContent")};
    // The styles pick the family's face (bold, italic), and the face the styles: they go back together.
    if (AName == QLatin1String("FontWeightStyle") || AName == QLatin1String("TextFontFamily") ||
        AName == QLatin1String("TextFontStyles") || AName == QLatin1String("StylesEnum"))
        return {QStringLiteral("FontWeightStyle"), QStringLiteral("TextFontFamily"), QStringLiteral("TextFontStyles"),
                QStringLiteral("StylesEnum")};
    if (IsGeometry(AName))
        return GeometryNames;
    return SideValueNames(AName);
}

bool IsCompressedName(const QString &AName)
{
    static const QStringList names{QStringLiteral("LinkContent"), QStringLiteral("PointListContent"),
                                   QStringLiteral("Text"),        QStringLiteral("MultilineText"),
                                   QStringLiteral("RemarkText"),  QStringLiteral("CoordinateContent")};
    return names.contains(AName);
}

bool Publishes(TZorvComponent *ACom, const QString &AName)
{
    return ACom->metaObject()->indexOfProperty(AName.toUtf8().constData()) >= 0;
}

} // namespace

TZorvAbstractDocument *TZorvPageWorker::WorkerDocument() const
{
    if (FDocument)
        return FDocument;
    return FCurrentPage ? FCurrentPage->Document() : nullptr;
}

TZorvComponentSkinType TZorvPageWorker::SkinType() const
{
    return ComModelManager().ComponentSkinType();
}

bool TZorvPageWorker::IsLandscapePage() const
{
    if (!FCurrentPage || !FCurrentPage->IsLoaded())
        return false;
    return FCurrentPage->PageDocument()->ScreenOrientation() == MoLandscape;
}

QRectF TZorvPageWorker::GetComsAvailablePositionArea() const
{
    // The work area reaches at least over the page and the visible view.
    const QSizeF s = FContent->Size();
    return QRectF(0, 0, std::max<qreal>(s.width(), viewport()->width()),
                  std::max<qreal>(s.height(), viewport()->height()));
}

QPointF TZorvPageWorker::VerifyComPos(const QPointF &APos, float AWidth, float AHeight)
{
    if (FActiveGroup && FActiveGroup->ChildrenCoordinateMode() == cmRelative)
        return APos;
    const QRectF a = GetComsAvailablePositionArea();
    double x = std::max(APos.x(), a.left());
    x = std::min(x, a.right() - AWidth);
    double y = std::min(APos.y(), a.bottom() - AHeight);
    y = std::max(y, a.top());
    return QPointF(x, y);
}

// ---- property changes -------------------------------------------------------------

void TZorvPageWorker::AssignComPropValue(const QList<TZorvComponent *> &AGivenComs, const QString &PropName,
                                         const QVariant &Value, IUndoValue *UndoValue, bool IsUpdateComSelection)
{
    // A master instance or a popup's placeholder gets its size back whenever it is
    // read: a size given to one would be gone at the next load, so it keeps its own.
    // At[i]: the index in AGivenComs of AComList[i] (the undo value's order).
    QList<TZorvComponent *> AComList;
    QList<qsizetype> At;
    const bool isSize = PropName == QLatin1String("Width") || PropName == QLatin1String("Height");
    for (qsizetype i = 0; i < AGivenComs.size(); ++i)
        if (!(isSize && IsSizeFixedWhenRead(AGivenComs[i]))) {
            AComList.append(AGivenComs[i]);
            At.append(i);
        }
    if (AComList.isEmpty())
        return;
    const bool hasUndoValue = UndoValue && !UndoValue->GetPropName().isEmpty();
    // Colour editors apply colours live and hand the values from before the edit.
    const int type = AComList.last()->property(PropName.toUtf8().constData()).userType();
    const bool isColour = PropName.contains(QLatin1String("Color"), Qt::CaseInsensitive) &&
                          (type == QMetaType::UInt || type == QMetaType::QColor);
    if (!CheckCanEdit("assigning a property")) {
        // Refused: a colour the editor applied live goes back to the value from before.
        if (isColour && hasUndoValue)
            for (qsizetype i = 0; i < AComList.size(); ++i)
                AComList[i]->SetComponentPropValue(UndoValue->GetPropName(), UndoValue->GetValues().value(At[i]));
        return;
    }
    const bool record = !isColour || hasUndoValue;
    QList<QList<TUndoKeyValue>> old;
    QList<QVariant> oldGeometry;
    QList<QList<TUndoKeyValue>> oldBox;
    QStringList oldEntries;
    if (record) {
        for (qsizetype i = 0; i < AComList.size(); ++i) {
            TZorvComponent *c = AComList[i];
            QList<TUndoKeyValue> values;
            values.append(TUndoKeyValue(PropName, hasUndoValue ? UndoValue->GetValues().value(At[i])
                                                               : c->GetComponentPropValue(PropName)));
            for (const QString &n : CompanionNames(PropName))
                if (n != PropName && Publishes(c, n))
                    values.append(TUndoKeyValue(n, c->GetComponentPropValue(n)));
            old.append(values);
            // Any value may move or turn the box (an image turned by a quarter swaps its sides about its
            // centre, once it has read its element or shown its inspector rows): the box goes back with
            // the value, also where the value left it, since the same value may turn it when put back.
            QList<TUndoKeyValue> box;
            for (const QString &n : GeometryNames)
                if (!CompanionNames(PropName).contains(n))
                    box.append(TUndoKeyValue(n, c->GetComponentPropValue(n)));
            oldBox.append(box);
            // Any value may move the points a component's box follows (an arrow's curve, heads, stroke).
            oldGeometry.append(ComGeometryContent(c));
            // A value may rebuild the interaction entries (a text's items each carry one).
            oldEntries.append(ComEntriesXml(c));
        }
    }
    FIsValueFromInspector = true;
    bool clamped = false;
    const TWorkerData *options = GetAppOption()->Worker();
    // With the proportion lock a width or height typed in the property panel scales the other side too.
    const bool keepProportion = isSize && options->IsProportionLocked;
    const bool asWhole = IsGeometry(PropName) && FSelFrame && FActiveGroup && FActiveGroup->SelItems().size() > 1 &&
                         options->MultiComAdjustBoundMode == csmWhole;
    if (PropName != QLatin1String("LinkContent") && asWhole) {
        // The selection as one block: the frame takes the value and carries the components along.
        UpdateSelection(false);
        const QSizeF before = FSelFrame->ControlSize();
        const int v = int(Value.toDouble());
        FSelFrame->ChangeSelComBound(PropName, v);
        if (keepProportion && before.width() > 0 && before.height() > 0) {
            if (PropName == QLatin1String("Width"))
                FSelFrame->ChangeSelComBound(QStringLiteral("Height"), int(std::round(v * before.height() / before.width())));
            else
                FSelFrame->ChangeSelComBound(QStringLiteral("Width"), int(std::round(v * before.width() / before.height())));
        }
        NotifyPropertiesChange(nullptr, GeometryNames, true);
        if (IsUpdateComSelection)
            UpdateSelection(false);
    } else if (PropName != QLatin1String("LinkContent")) {
        for (TZorvComponent *c : AComList) {
            const QSizeF before(c->Width(), c->Height());
            QVariant v = Value;
            if (IsGeometry(PropName) && FActiveGroup == FRootGroup) {
                const QRectF a = GetComsAvailablePositionArea();
                const QRectF r = c->GetValidBound();
                double d = v.toDouble();
                if (PropName == QLatin1String("X"))
                    d = std::min(std::max(d, a.left()), a.right() - r.width());
                else if (PropName == QLatin1String("Y"))
                    d = std::min(std::max(d, a.top()), a.bottom() - r.height());
                else if (PropName == QLatin1String("Width") && d + r.left() > a.right())
                    d = a.right() - r.left();
                else if (PropName == QLatin1String("Height") && d + r.top() > a.bottom())
                    d = a.bottom() - r.top();
                if (d != v.toDouble()) {
                    clamped = true;
                    v = d;
                }
            }
            c->SetComponentPropValue(PropName, v);
            if (c->IsProportionAlways() && (PropName == QLatin1String("Width") || PropName == QLatin1String("Height"))) {
                c->SetComponentPropValue(PropName == QLatin1String("Width") ? QStringLiteral("Height")
                                                                            : QStringLiteral("Width"),
                                         v);
            } else if (keepProportion && before.width() > 0 && before.height() > 0) {
                const double now = c->GetComponentPropValue(PropName).toDouble();
                if (PropName == QLatin1String("Width"))
                    c->SetComponentPropValue(QStringLiteral("Height"), std::round(now * before.height() / before.width()));
                else
                    c->SetComponentPropValue(QStringLiteral("Width"), std::round(now * before.width() / before.height()));
                // The property panel shows the side that followed.
                clamped = true;
            }
        }
        if (clamped)
            NotifyPropertiesChange(nullptr, GeometryNames, true);
        if (IsUpdateComSelection)
            UpdateSelection(false);
    }
    FIsValueFromInspector = false;
    if (record) {
        try {
            auto cmd = std::make_unique<TPropertyCmd>();
            for (qsizetype i = 0; i < AComList.size(); ++i) {
                for (const TUndoKeyValue &kv : old[i])
                    cmd->AddPropValue(AComList[i], kv.PropName, kv.Value,
                                      AComList[i]->GetComponentPropValue(kv.PropName), IsCompressedName(kv.PropName),
                                      false);
                for (const TUndoKeyValue &kv : oldBox[i])
                    cmd->AddPropValue(AComList[i], kv.PropName, kv.Value, AComList[i]->GetComponentPropValue(kv.PropName),
                                      false, false);
                AddGeometryContent(*cmd, AComList[i], oldGeometry[i]);
            }
            // Entries the change rebuilt are put back whole, after the values that rebuild them.
            auto step = std::make_unique<TCmdArray>();
            for (qsizetype i = 0; i < AComList.size(); ++i)
                if (auto entries = std::make_unique<TEntriesCmd>(AComList[i], oldEntries[i]); entries->HasContent())
                    step->AddCommand(std::move(entries));
            if (step->GetContentCount() == 0) {
                FUndoManager->AddCommand(std::move(cmd));
            } else {
                step->AddCommand(std::move(cmd));
                FUndoManager->AddCommand(std::move(step));
            }
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("TZorvPageWorker.AssignComPropValue: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    if (FCurrentPage)
        FCurrentPage->SetIsModified(true);
    ContentChanged(CcComProperyChanged);
}

void TZorvPageWorker::SetSelectedTextComponentFontStyle(const QString &AStyleName)
{
    const QList<TZorvComponent *> sel = FActiveGroup->SelItems();
    if (sel.isEmpty() || !CheckCanEdit("changing the font style"))
        return;
    // Text components publish their styles as "StylesEnum", read and written in the
    // "[fsBold,fsItalic]" form, which is also what the undo step stores.
    const QString prop = QStringLiteral("StylesEnum");
    for (TZorvComponent *c : sel)
        if (c->TypeID() != sel.first()->TypeID() || !Publishes(c, prop))
            return;
    const QString current = sel.first()->GetComponentPropValue(prop).toString();
    const bool has = current.contains(AStyleName, Qt::CaseInsensitive);
    auto cmd = std::make_unique<TPropertyCmd>();
    for (TZorvComponent *c : sel) {
        const QString before = c->GetComponentPropValue(prop).toString();
        QStringList parts = before.mid(1, before.size() - 2).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString &p : parts)
            p = p.trimmed();
        parts.removeIf([&](const QString &p) { return p.compare(AStyleName, Qt::CaseInsensitive) == 0; });
        if (!has)
            parts.append(AStyleName);
        c->SetComponentPropValue(prop, QStringLiteral("[%1]").arg(parts.join(QLatin1Char(','))));
        cmd->AddPropValue(c, prop, before, c->GetComponentPropValue(prop), false, true);
        c->update();
    }
    FUndoManager->AddCommand(std::move(cmd));
    NotifyPropertiesChange(nullptr, {prop}, true);
}

void TZorvPageWorker::NotifyPropertiesChange(QObject *ACom, const QStringList &PropNameArray, bool ForceUpdate)
{
    // Any announced change may have moved or resized a component.
    FHitIndex.Dirty = true;
    if (FWorkerStatus != WsNormal && FWorkerStatus != WsPreview)
        return;
    if (!FIsPreview)
        NoteCanvasTouched(*this);
    if (TZorvLinkBarList *bars = FindLinkBarList(*this); bars && !FIsPreview)
        bars->RefreshLinkBarsVisibility();
    if (TAssistToolbar *bar = FindAssistToolbar(*this))
        bar->FollowSelection();
    if (ForceUpdate || !FIsValueFromInspector) {
        if (!FIsPreview && OnComPropChange)
            OnComPropChange(ACom ? ACom : static_cast<QObject *>(FActiveGroup), PropNameArray);
        ContentChanged(CcComProperyChanged);
        return;
    }
    TZorvComponent *one = FActiveGroup ? FActiveGroup->GetSelOneItem() : nullptr;
    if (one && (PropNameArray.contains(QStringLiteral("IsAutoSize")) || PropNameArray.contains(QStringLiteral("SizeLocked")))) {
        ComEnableChangeFromInspector(one, QStringLiteral("Width"), one->SizeModes().Contains(SmHori));
        ComEnableChangeFromInspector(one, QStringLiteral("Height"), one->SizeModes().Contains(SmVert));
    }
}

void TZorvPageWorker::NotifyComMeasured(QObject *ACom)
{
    // Only the rows that show the size: a measure is no edit, and one made while the inspector
    // sets a font must still reach them (a change the inspector makes is not echoed back to it).
    if (FWorkerStatus != WsNormal || FIsPreview || !OnComPropChange)
        return;
    OnComPropChange(ACom, {QStringLiteral("Width"), QStringLiteral("Height")});
}

void TZorvPageWorker::ComEnableChangeFromInspector(TZorvComponent *ACom, const QString &PropName, bool Enable)
{
    if (OnComEnableChangeFromInspector)
        OnComEnableChangeFromInspector(ACom, PropName, Enable);
}

void TZorvPageWorker::ComVisibleChangeFromInspector(TZorvComponent *ACom, const QString &PropName, bool Visible,
                                                    bool IsUpdateAtOnce)
{
    if (OnComVisibleChangeFromInspector)
        OnComVisibleChangeFromInspector(ACom, PropName, Visible, IsUpdateAtOnce);
}

void TZorvPageWorker::UpdateSelection(bool IsTrigerChangeEvent)
{
    if (FWorkerStatus != WsNormal)
        return;
    // A closing project tears its pages down: nothing may follow their selection any more.
    if (ZorvAppStatusManager()->AppStatus() == TZorvAppStatus::asClosingProject)
        return;
    {
        // The frame follows the selection (and would take the toolbar along): the
        // toolbar's refresh below places it, once.
        const TAssistToolbar::THoldPlacement held(FindAssistToolbar(*this));
        RefreshSelectFrame();
    }
    // An edited group's frame follows; the page's own root is not repainted whole on every
    // change: each component's setters update their own region.
    if (FActiveGroup && FActiveGroup != FRootGroup)
        FActiveGroup->update();
    if (IsTrigerChangeEvent)
        SyncCurveAdjuster();
    if (!FIsPreview)
        LinkBarList(*this).SelectionChanged();
    if (TAssistToolbar *bar = FindAssistToolbar(*this)) {
        if (FIsPreview)
            bar->HideSelf();
        else
            bar->Refresh();
    }
    // The listener reads the active group's selection; no sender means nothing is selected.
    if (IsTrigerChangeEvent && OnSelectedItemChange)
        OnSelectedItemChange(FActiveGroup && !FActiveGroup->SelItems().isEmpty() ? this : nullptr);
}

void TZorvPageWorker::DispatchLibraryChange(TLibType ALibType)
{
    if (OnLibraryChange)
        OnLibraryChange(this, ALibType);
}

void TZorvPageWorker::RefreshAssistToolbar()
{
    if (TAssistToolbar *bar = FindAssistToolbar(*this))
        bar->Refresh();
}

void TZorvPageWorker::RefreshSelectFrame()
{
    FitSelectFrame(true);
}

void TZorvPageWorker::FollowSelectionBox()
{
    // Nothing was selected anew: the focus stays where the user works (an inspector editor).
    FitSelectFrame(false);
}

void TZorvPageWorker::FitSelectFrame(bool ATakeFocus)
{
    if (FSelFrame)
        FSelFrame->Refresh(ATakeFocus);
    // The link-drag bars and the quick-action toolbar follow the selection's new place.
    if (TZorvLinkBarList *bars = FindLinkBarList(*this))
        bars->RefreshLinkBarsVisibility();
    if (TAssistToolbar *bar = FindAssistToolbar(*this))
        bar->FollowSelection();
}

void TZorvPageWorker::RecordComLayoutRatios(TZorvComponent *ACom, float AOffsetX, float AOffsetY, TZorvComponent *AControl)
{
    const float w = AControl->Width(), h = AControl->Height();
    if (w == 0 || h == 0)
        return;
    TRectRatios &r = ACom->RectRatios();
    r.XRatio = (ACom->X() - AOffsetX) / w;
    r.YRatio = (ACom->Y() - AOffsetY) / h;
    r.WRatio = ACom->Width() / w;
    r.HRatio = ACom->Height() / h;
    r.isMostRight = (w - ACom->Width() == ACom->X() - AOffsetX);
    r.isMostBottom = (h - ACom->Height() == ACom->Y() - AOffsetY);
}

void TZorvPageWorker::AdjustComBound(TZorvComponent *ACom, float AOffsetX, float AOffsetY, TZorvComponent *AControl)
{
    const TRectRatios &r = ACom->RectRatios();
    const float ratio = ACom->Height() != 0 ? ACom->Width() / ACom->Height() : 1;
    float w = ACom->Width(), h = ACom->Height();
    if (ACom->SizeModes().Contains(SmHori))
        w = AControl->Width() * r.WRatio;
    if (ACom->SizeModes().Contains(SmVert))
        h = AControl->Height() * r.HRatio;
    w = std::max(w, float(ACom->GetMinSize().width()));
    h = std::max(h, float(ACom->GetMinSize().height()));
    if (ACom->IsProportionAlways() && ratio != 0)
        h = w / ratio;
    w = float(std::nearbyint(w));
    h = float(std::nearbyint(h));
    if (!ACom->SizeLocked()) {
        if (ACom->SizeModes().Contains(SmHori))
            ACom->SetWidth(w);
        if (ACom->SizeModes().Contains(SmVert))
            ACom->SetHeight(h);
    }
    const float x = (!r.isMostRight && AControl->Width() + AOffsetX - w > ACom->X())
                        ? float(std::nearbyint(AOffsetX + AControl->Width() * r.XRatio))
                        : float(std::nearbyint(AOffsetX + AControl->Width() - w));
    const float y = (!r.isMostBottom && AControl->Height() + AOffsetY - h > ACom->Y())
                        ? float(std::nearbyint(AOffsetY + AControl->Height() * r.YRatio))
                        : float(std::nearbyint(AOffsetY + AControl->Height() - h));
    ACom->SetPoisition(x, y);
}

// ---- undo recording ------------------------------------------------------------------

void TZorvPageWorker::AddPropertyUndoCommand(TZorvComponent *ACom, const QList<TUndoKeyValue> &AOldValues,
                                             const QList<TUndoKeyValue> &ANewValues)
{
    if (!ACom)
        return;
    try {
        auto cmd = std::make_unique<TPropertyCmd>();
        for (qsizetype i = 0; i < AOldValues.size() && i < ANewValues.size(); ++i)
            cmd->AddPropValue(ACom, AOldValues[i].PropName, AOldValues[i].Value, ANewValues[i].Value,
                              IsCompressedName(AOldValues[i].PropName), true);
        FUndoManager->AddCommand(std::move(cmd));
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TZorvPageWorker.AddPropertyUndoCommand: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TZorvPageWorker::AddComsAddUndoCommand(const QList<TZorvComponent *> &AComs)
{
    ::AddComsAddUndoCommand(this, AComs);
}

void TZorvPageWorker::AddComsDeleteUndoCommand(const QList<TZorvComponent *> &AComs)
{
    ::AddComsDeleteUndoCommand(this, AComs);
}

void TZorvPageWorker::AddGroupOrderUndoCommand(TZorvGroup *AGroup, const QStringList &ABefore, const QStringList &AAfter)
{
    const QString path = AGroup == FRootGroup ? QString()
                         : (AGroup->GetGroupPathToRootGroup().isEmpty()
                                ? AGroup->ID()
                                : AGroup->GetGroupPathToRootGroup() + QLatin1Char(',') + AGroup->ID());
    try {
        FUndoManager->AddCommand(std::make_unique<TOrderCmd>(path, ABefore, AAfter));
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TZorvPageWorker.AddGroupOrderUndoCommand: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TZorvPageWorker::AddComZOrderUndoCommand(TZorvComponent *ACom, int OldZOrder, int NewZOrder)
{
    auto *g = ACom ? qobject_cast<TZorvGroup *>(ACom->ParentGroup()) : nullptr;
    if (!g || OldZOrder == NewZOrder)
        return;
    QStringList after = g->ChildIDs();
    QStringList before = after;
    before.move(NewZOrder, OldZOrder);
    AddGroupOrderUndoCommand(g, before, after);
}

// ---- queries ----------------------------------------------------------------------------

namespace {

/** Nearly every component is only moved; Qt's general mapping builds a
 *  matrix for each point or rectangle. */
bool IsOnlyMoved(const QGraphicsItem *AItem)
{
    return AItem->rotation() == 0 && AItem->scale() == 1 && AItem->transform().isIdentity() &&
           AItem->transformations().isEmpty();
}

/** The point in the item's own coordinates. */
QPointF LocalPoint(const QGraphicsItem *AItem, const QPointF &AParentPoint)
{
    if (IsOnlyMoved(AItem))
        return AParentPoint - AItem->pos();
    return AItem->mapFromParent(AParentPoint);
}

/** The item's rectangle in its parent's coordinates. */
QRectF RectInParent(const QGraphicsItem *AItem, const QRectF &ALocal)
{
    if (IsOnlyMoved(AItem))
        return ALocal.translated(AItem->pos());
    return AItem->mapRectToParent(ALocal);
}

/** Whether a component at APoint (its parent's coordinates) can be the top-most one
 *  there; ALocal gets the point in the component's own coordinates. The point is
 *  tested first: most candidates miss it, and the rest of the tests cost more. */
bool IsTopMostCandidate(TZorvComponent *ACom, const QPointF &APoint, QPointF &ALocal, bool IsIgnoreHitTest,
                        bool IsIgnoreVisible, bool IsIgnoreIShow)
{
    ALocal = LocalPoint(ACom, APoint);
    if (!ACom->LocalRect().contains(ALocal))
        return false;
    return !(ACom->TypeID() == QLatin1String("Border") || (IsIgnoreHitTest && !ACom->HitTest()) ||
             (IsIgnoreVisible && !ACom->isVisible()) || (IsIgnoreIShow && !ACom->IsShow()));
}

} // namespace

void TZorvPageWorker::BuildHitIndex() const
{
    THitIndex &ix = FHitIndex;
    ix.Starts.clear();
    ix.Entries.clear();
    ix.Dirty = false;
    const QList<TZorvComponent *> &items = FRootGroup->Items();
    if (items.isEmpty()) {
        ix.Cols = ix.Rows = 0;
        return;
    }
    std::vector<QRectF> rects;
    rects.reserve(size_t(items.size()));
    QRectF bounds;
    for (TZorvComponent *c : items) {
        const QRectF r = RectInParent(c, c->LocalRect());
        rects.push_back(r);
        bounds = bounds.isNull() ? r : bounds | r;
    }
    // About one component per cell on an even spread.
    const int side = std::clamp(int(std::sqrt(double(items.size()))), 1, 1024);
    ix.Bounds = bounds;
    ix.Cols = ix.Rows = side;
    ix.CellW = std::max(bounds.width() / side, 1e-6);
    ix.CellH = std::max(bounds.height() / side, 1e-6);
    // Each item's span of cells, counted, then written in one block.
    struct TSpan
    {
        int C0, C1, R0, R1;
    };
    std::vector<TSpan> spans(rects.size());
    const size_t cellCount = size_t(side) * size_t(side);
    ix.Starts.assign(cellCount + 1, 0);
    for (size_t i = 0; i < rects.size(); ++i) {
        const QRectF &r = rects[i];
        TSpan &s = spans[i];
        s.C0 = std::clamp(int((r.left() - bounds.left()) / ix.CellW), 0, side - 1);
        s.C1 = std::clamp(int((r.right() - bounds.left()) / ix.CellW), 0, side - 1);
        s.R0 = std::clamp(int((r.top() - bounds.top()) / ix.CellH), 0, side - 1);
        s.R1 = std::clamp(int((r.bottom() - bounds.top()) / ix.CellH), 0, side - 1);
        for (int y = s.R0; y <= s.R1; ++y)
            for (int x = s.C0; x <= s.C1; ++x)
                ++ix.Starts[size_t(y) * size_t(side) + size_t(x) + 1];
    }
    for (size_t k = 0; k < cellCount; ++k)
        ix.Starts[k + 1] += ix.Starts[k];
    ix.Entries.resize(size_t(ix.Starts[cellCount]));
    std::vector<int> next(ix.Starts.begin(), ix.Starts.end() - 1);
    for (size_t i = 0; i < spans.size(); ++i) {
        const TSpan &s = spans[i];
        for (int y = s.R0; y <= s.R1; ++y)
            for (int x = s.C0; x <= s.C1; ++x)
                ix.Entries[size_t(next[size_t(y) * size_t(side) + size_t(x)]++)] = int(i);
    }
}

TZorvComponent *TZorvPageWorker::FindTopMostIn(TZorvGroup *AGroup, const QPointF &APoint, bool IsIgnoreHitTest,
                                               bool IsIgnoreVisible, bool IsIgnoreIShow) const
{
    const QList<TZorvComponent *> &items = AGroup->Items();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        TZorvComponent *c = items[i];
        QPointF local;
        if (!IsTopMostCandidate(c, APoint, local, IsIgnoreHitTest, IsIgnoreVisible, IsIgnoreIShow))
            continue;
        if (auto *g = qobject_cast<TZorvGroup *>(c))
            return FindTopMostIn(g, local, IsIgnoreHitTest, IsIgnoreVisible, IsIgnoreIShow);
        return c;
    }
    return AGroup;
}

TZorvComponent *TZorvPageWorker::GetTopMostCom(float X, float Y, bool IsIgnoreHitTest, bool IsIgnoreVisible,
                                               bool IsIgnoreIShow) const
{
    // The page's own children come from the grid (the scene's index only
    // covers top-level items and walks every descendant of the page); inside
    // a group the children are walked from the top, as groups are small.
    if (FHitIndex.Dirty)
        BuildHitIndex();
    const THitIndex &ix = FHitIndex;
    const QPointF p(X, Y);
    if (ix.Cols == 0 || !ix.Bounds.contains(p))
        return FRootGroup;
    const int cx = std::clamp(int((X - ix.Bounds.left()) / ix.CellW), 0, ix.Cols - 1);
    const int cy = std::clamp(int((Y - ix.Bounds.top()) / ix.CellH), 0, ix.Rows - 1);
    const size_t cell = size_t(cy) * size_t(ix.Cols) + size_t(cx);
    const QList<TZorvComponent *> &items = FRootGroup->Items();
    for (int k = ix.Starts[cell + 1] - 1; k >= ix.Starts[cell]; --k) {
        const int at = ix.Entries[size_t(k)];
        if (at >= items.size())
            continue;
        TZorvComponent *c = items[at];
        QPointF local;
        if (!IsTopMostCandidate(c, p, local, IsIgnoreHitTest, IsIgnoreVisible, IsIgnoreIShow))
            continue;
        if (auto *g = qobject_cast<TZorvGroup *>(c))
            return FindTopMostIn(g, local, IsIgnoreHitTest, IsIgnoreVisible, IsIgnoreIShow);
        return c;
    }
    return FRootGroup;
}

TZorvComponent *TZorvPageWorker::GetComByGroupIDPath(const QString &AGroupIDPath, const QString &AComID,
                                                     bool ACreateIfNotExist)
{
    TZorvGroup *group = FRootGroup;
    if (!AGroupIDPath.isEmpty()) {
        for (const QString &id : AGroupIDPath.split(QLatin1Char(','))) {
            auto *next = qobject_cast<TZorvGroup *>(group->GetComByID(id, false));
            if (!next) {
                if (!ACreateIfNotExist)
                    return nullptr;
                const TForceCreateChildScope force(FActiveGroup);
                return FActiveGroup->CreateNewCom(QStringLiteral("__group__"), QPointF(), false, QString());
            }
            group = next;
        }
    }
    if (AComID.isEmpty())
        return group;
    return group->GetComByID(AComID, false);
}

void TZorvPageWorker::CreateComInSpecifiedGroup(const QString &AGroupIDPath, const QByteArray &AComXML,
                                                QList<TZorvComponent *> *ComList)
{
    if (AComXML.isEmpty())
        return;
    auto *group = qobject_cast<TZorvGroup *>(GetComByGroupIDPath(AGroupIDPath, QString(), true));
    if (!group)
        return;
    QList<TZorvComponent *> made;
    group->CreateComItemsByXMLBytes(AComXML, &made, QPointF(), zmForceEqual);
    if (ComList)
        ComList->append(made);
}

void TZorvPageWorker::SelComsInSpecifiedGroup(const QString &AGroupPath, const QStringList &AIDs)
{
    auto *group = qobject_cast<TZorvGroup *>(GetComByGroupIDPath(AGroupPath, QString(), false));
    if (!group)
        return;
    // An undo that restores a selection inside a group enters that group first;
    // a group edited through its parent only (a popup's content) through the parent.
    if (!group->IsRootGroup() && !group->IsEditing()) {
        TZorvGroup *enter = group;
        if (auto *parent = qobject_cast<TZorvGroup *>(group->ParentGroup());
            parent && group->IsIgnoreParentGroupEdit() && !parent->IsRootGroup() && !parent->IsEditing())
            enter = parent;
        EditGroup(enter, true);
    }
    if (AIDs.isEmpty())
        return;
    group->SelNone(false);
    for (TZorvComponent *c : FindComsByIDs(*group, AIDs))
        group->AddComToSelItems(c);
    group->SelCurrentItems();
}

QString TZorvPageWorker::GetComsText(bool IsWhole, bool IsIncludeHideCom, const QRectF &AbsoluteRect) const
{
    QStringList texts;
    std::function<void(TZorvGroup *)> walk = [&](TZorvGroup *g) {
        for (TZorvComponent *c : g->Items()) {
            const int idx = c->metaObject()->indexOfProperty("Text");
            if (idx >= 0 && (c->IsShow() || IsIncludeHideCom) &&
                (IsWhole || c->GetAbsoluteRect().intersects(AbsoluteRect))) {
                const QString t = c->GetComponentPropValue(QStringLiteral("Text")).toString();
                if (!t.isEmpty())
                    texts << t;
            }
            if (auto *sub = qobject_cast<TZorvGroup *>(c))
                walk(sub);
        }
    };
    walk(FRootGroup);
    return texts.join(QStringLiteral("\r\n"));
}

QSizeF TZorvPageWorker::GetActiveGroupChildrenExtent() const
{
    QSizeF s(0, 0);
    for (TZorvComponent *c : FActiveGroup->Items())
        s = QSizeF(std::max<qreal>(s.width(), c->X() + c->Width()), std::max<qreal>(s.height(), c->Y() + c->Height()));
    return s;
}
