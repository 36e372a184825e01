/*
 * Keeps a grid of cells that are all made from one XML sheet, the seed, and adds cells when the
 * width or height changes. The seed, the cell size and the two gaps are the shared state:
 * CreateSeed, SetSeedState or, after a load, doAfterNewComCreated fills them, and BuildItems
 * places new cells from them. Without a seed BuildItems does nothing, so the seed has to come
 * first. ResetLayout moves and sizes the cells that exist but makes none. The stored grid values
 * feed the guide lines that DrawContent paints.
 */
#include "UZorvRepeater.h"

#include "UZorvComFactory.h"

#include <foundation/HalvikError.h>
#include <foundation/ZvValueForms.h>

#include <QPainter>

#include <sstream>

TZorvRepeater::TZorvRepeater(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvPanelGroupBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // A cell may start inside the repeater and reach past its edge; clipping cuts it there.
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetChildrenCoordinateMode(cmRelative);
    SetIsChildrenLayoutAutoSize(false);
    // Creating and deleting children is denied from here on, which is why CreateSeed and
    // BuildItems open a TForceCreateChildScope around their own creation.
    SetEditMode(emCreateDeleteChildDeny);
    SetMinSize(QSizeF(10, 10));
    SetColor(0x00FFFFFF);
}

// Wraps the saved cell in a root and a control element, the form CreateComItemsByXMLStr gets back
// in BuildItems. pugixml writes UTF-8 by default, which is what fromStdString expects.
QString TZorvRepeater::CellSheet(TZorvComponent *ACell)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("root");
    ACell->SaveToXmlNode(root.append_child("control"));
    std::ostringstream os;
    doc.save(os, "", pugi::format_raw | pugi::format_no_declaration);
    return QString::fromStdString(os.str());
}

void TZorvRepeater::CreateSeed(const QString &ASeedXMLStr, float ASeedWidth, float ASeedHeight)
{
    FSeedXML = ASeedXMLStr;
    FChildWidth = ASeedWidth;
    FChildHeight = ASeedHeight;
    QList<TZorvComponent *> created;
    try
    {
        const TForceCreateChildScope force(this);
        CreateComItemsByXMLStr(ASeedXMLStr, &created, QPointF(0, 0), zmAuto, false, true);
    }
    catch (...)
    {
        RaiseError(QStringLiteral("Error. Repeater''s seed cannot create."));
    }
    // Just the first created component counts; an empty result or another type ends in the same
    // error as a failed creation.
    auto *cell = created.isEmpty() ? nullptr : qobject_cast<TZorvRepeaterChildItem *>(created.first());
    if (!cell)
        RaiseError(QStringLiteral("Error. Repeater''s seed cannot create."));
    cell->SetCol(0);
    cell->SetRow(0);
    cell->SetPoisition(0, 0);
    // The seed is saved again from the finished cell at (0, 0), so later copies follow the
    // component as it was built and not the text passed in.
    FSeedXML = CellSheet(cell);
}

// The grid values are restored with the seed because nothing here recalculates them, and the
// repaint would otherwise draw the old guide lines.
void TZorvRepeater::SetSeedState(const TSeedState &AState)
{
    FSeedXML = AState.SeedXML;
    FChildWidth = AState.ChildWidth;
    FChildHeight = AState.ChildHeight;
    FHoriGap = AState.HoriGap;
    FVertGap = AState.VertGap;
    FHoriGridValues = AState.HoriGridValues;
    FVertGridValues = AState.VertGridValues;
    Repaint();
}

void TZorvRepeater::BuildItems(bool IsAutoDeleteOutSideComs)
{
    if (FSeedXML.isEmpty())
        return;
    FHoriGridValues.clear();
    FVertGridValues.clear();
    if (IsAutoDeleteOutSideComs)
    {
        const QRectF local = LocalRect();
        // Loops over a copy because DeleteCom2 changes Items(). Only the top left corner is
        // tested: in a width of 100 a cell at x 90 stays even if it is 50 wide, one at x 120 goes.
        for (TZorvComponent *c : QList<TZorvComponent *>(Items()))
            if (!local.contains(c->pos()))
                DeleteCom2(c, false, false, false);
    }
    const TRepeaterGrid grid = RepeaterGridLayout(Width(), Height(), FChildWidth, FChildHeight, FHoriGap, FVertGap);
    {
        const TForceCreateChildScope force(this);
        for (const TRepeaterCellPos &p : grid.Cells)
        {
            bool present = false;
            // Positions are compared exactly, and any child counts, not just a cell. A child moved
            // by a fraction no longer holds the place, so a new cell is made there.
            for (TZorvComponent *c : Items())
                if (c->X() == p.X && c->Y() == p.Y)
                {
                    present = true;
                    break;
                }
            if (present)
                continue;
            QList<TZorvComponent *> created;
            CreateComItemsByXMLStr(FSeedXML, &created, QPointF(p.X, p.Y), zmAuto, false, false);
            if (created.isEmpty())
                continue;
            if (auto *cell = qobject_cast<TZorvRepeaterChildItem *>(created.first()))
            {
                cell->SetCol(p.Col);
                cell->SetRow(p.Row);
            }
            // Sets the exact grid position, whatever the sheet held, so that the comparison above
            // finds this cell on the next run.
            created.first()->SetPoisition(p.X, p.Y);
        }
    }
    FHoriGridValues = grid.HoriGridValues;
    FVertGridValues = grid.VertGridValues;
    Repaint();
}

void TZorvRepeater::ResetLayout(TComSizeModes AMode, float NewChildWidth, float NewChildHeight, float NewHoriGapValue,
                                float NewVertGapValue)
{
    // Each direction is handled on its own; one that is not in AMode keeps its positions, cell
    // size, gap and grid values.
    if (AMode.IsEmpty())
        return;
    const float g = NewHoriGapValue == -1 ? FHoriGap : NewHoriGapValue;
    const float v = NewVertGapValue == -1 ? FVertGap : NewVertGapValue;
    const bool hori = AMode.Contains(SmHori), vert = AMode.Contains(SmVert);
    for (TZorvComponent *c : Items())
    {
        auto *cell = qobject_cast<TZorvRepeaterChildItem *>(c);
        const int col = cell ? cell->Col() : 0, row = cell ? cell->Row() : 0;
        if (hori)
        {
            // Places come from column and row, not from the old position: column 2 with width 100
            // and gap 20 lands at x 240. A child that is not a cell counts as column 0, row 0.
            c->SetX(float(col) * (NewChildWidth + g));
            c->SetWidth(NewChildWidth);
        }
        if (vert)
        {
            c->SetY(float(row) * (NewChildHeight + v));
            c->SetHeight(NewChildHeight);
        }
    }
    if (hori)
    {
        // The old number of grid values is passed on, as this method neither adds nor removes
        // cells.
        FHoriGridValues = RepeaterResetGridValues(int(FHoriGridValues.size()), NewChildWidth, g);
        FHoriGap = g;
        FChildWidth = NewChildWidth;
    }
    if (vert)
    {
        FVertGridValues = RepeaterResetGridValues(int(FVertGridValues.size()), NewChildHeight, v);
        FVertGap = v;
        FChildHeight = NewChildHeight;
    }
    Repaint();
}

void TZorvRepeater::PropChangedProc(const QString &APropName, const QVariant &AValue, const QVariant &AUndoValue,
                                    const QString &AState)
{
    TZorvPanelGroupBase::PropChangedProc(APropName, AValue, AUndoValue, AState);
    // Passing false keeps cells that fall outside when the repeater shrinks, so their content is
    // still there when it grows again.
    if (APropName == QLatin1String("Width") || APropName == QLatin1String("Height"))
        BuildItems(false);
}

void TZorvRepeater::doAfterNewComCreated()
{
    TZorvPanelGroupBase::doAfterNewComCreated();
    if (!FSeedXML.isEmpty() || Items().isEmpty())
        return;
    // Read back from a page: the seed comes from the saved cells.
    QList<QRectF> cells;
    for (TZorvComponent *c : Items())
        cells << QRectF(c->X(), c->Y(), c->Width(), c->Height());
    TRepeaterSeedGeometry seed;
    // If no seed can be inferred, FSeedXML stays empty and later size changes add no cells.
    if (!InferRepeaterSeed(cells, seed))
        return;
    FChildWidth = seed.ChildWidth;
    FChildHeight = seed.ChildHeight;
    FHoriGap = seed.HoriGap;
    FVertGap = seed.VertGap;
    const qreal pw = FChildWidth + FHoriGap, ph = FChildHeight + FVertGap;
    // Column and row are the position divided by cell size plus gap, rounded: with 100 and 20, x
    // 239.6 gives 1.997, so column 2. The check on pw and ph prevents a division by zero.
    for (TZorvComponent *c : Items())
        if (auto *cell = qobject_cast<TZorvRepeaterChildItem *>(c); cell && pw > 0 && ph > 0)
        {
            cell->SetCol(RoundHalfEvenToInt(c->X() / pw));
            cell->SetRow(RoundHalfEvenToInt(c->Y() / ph));
        }
    // SeedIndex counts in the cells list, which was filled in the order of Items(), so the
    // children must not be reordered in between.
    FSeedXML = CellSheet(Items()[seed.SeedIndex]);
    const TRepeaterGrid grid = RepeaterGridLayout(Width(), Height(), FChildWidth, FChildHeight, FHoriGap, FVertGap);
    FHoriGridValues = grid.HoriGridValues;
    FVertGridValues = grid.VertGridValues;
}

void TZorvRepeater::DrawContent(QPainter *APainter)
{
    TZorvPanelGroupBase::DrawContent(APainter);
    auto *parent = dynamic_cast<TZorvGroup *>(ParentGroup());
    // Guide lines show only while the repeater is the single selected item of its group.
    if (!IsSelected() || (parent && parent->SelItems().size() != 1))
        return;
    const qreal t = 1;
    APainter->save();
    for (int i = 0; i < FHoriGridValues.size(); ++i)
    {
        APainter->setPen(QPen(QColor::fromRgba(i % 2 == 0 ? 0x40000000 : 0xFFFF0000), t));
        // Half the pen width is added so a line at 100 covers exactly 100 to 101 instead of
        // straddling two pixels.
        const qreal x = FHoriGridValues[i] + t / 2;
        APainter->drawLine(QPointF(x, t / 2), QPointF(x, Height() + t / 2));
    }
    for (int i = 0; i < FVertGridValues.size(); ++i)
    {
        APainter->setPen(QPen(QColor::fromRgba(i % 2 == 0 ? 0x40000000 : 0xFFFF0000), t));
        const qreal y = FVertGridValues[i] + t / 2;
        APainter->drawLine(QPointF(t / 2, y), QPointF(Width() + t / 2, y));
    }
    APainter->restore();
}

// The search starts at ACom itself, so a repeater answers itself, and with nested repeaters the
// nearest one wins.
TZorvRepeater *TZorvRepeater::GetParentRepeater(TZorvComponent *ACom)
{
    for (TZorvComponent *c = ACom; c; c = c->ParentGroup())
        if (auto *r = qobject_cast<TZorvRepeater *>(c))
            return r;
    return nullptr;
}

TZorvRepeaterChildItem *TZorvRepeater::GetParentRepeaterChildItem(TZorvComponent *ACom)
{
    for (TZorvComponent *c = ACom; c; c = c->ParentGroup())
        if (auto *r = qobject_cast<TZorvRepeaterChildItem *>(c))
            return r;
    return nullptr;
}

// The chain runs from the inside out and leaves out the cell: a component with z-order 3 in a
// group with z-order 1 gives [3, 1]. Outside any cell the walk goes on to the topmost group.
QList<int> TZorvRepeater::GetComZOrderChainInChild(TZorvComponent *ASourceCom)
{
    if (qobject_cast<TZorvRepeaterChildItem *>(ASourceCom))
        return {-1};
    QList<int> chain;
    for (TZorvComponent *c = ASourceCom; c && !qobject_cast<TZorvRepeaterChildItem *>(c); c = c->ParentGroup())
        chain << c->ZOrder();
    return chain;
}

void RegisterRepeaterClasses()
{
    GlobalFactory().RegisterCreator(QStringLiteral("Repeater"),
                                    [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id,
                                       TZorvComContext c) -> TZorvComponent * { return new TZorvRepeater(g, z, d, id, c); });
    GlobalFactory().RegisterCreator(QStringLiteral("RepeaterChildItem"),
                                    [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id,
                                       TZorvComContext c) -> TZorvComponent * {
                                        return new TZorvRepeaterChildItem(g, z, d, id, c);
                                    });
}
