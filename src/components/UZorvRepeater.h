#pragma once

#include "UZorvGroupExts.h"
#include "UZorvRepeaterLayout.h"

#include <QList>
#include <QString>

/** One cell of a repeater: a group that knows its column and row. */
class TZorvRepeaterChildItem : public TZorvGroup
{
    Q_OBJECT
public:
    using TZorvGroup::TZorvGroup;
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    void SetCol(int AValue) { FCol = AValue; }
    void SetRow(int AValue) { FRow = AValue; }
    /** The cell takes the bounds of all its descendants (in its parent's
     *  coordinates), its children keeping their places; answers them. A cell
     *  without children keeps its bounds. */
    QRectF RefreshLayout();

private:
    int FCol = 0, FRow = 0;
};

/**
 * The repeater ("Repeater"): copies of a seed item in a grid of columns and
 * rows with fixed gaps, as many as start inside its size, grown whenever its
 * width or height changes through the property path.
 *
 * A repeater read back from a page takes its seed again from its saved cells
 * (the cell at (0, 0) as seed and cell size, the gaps from its neighbours),
 * so it keeps growing; the page format is unchanged.
 */
class TZorvRepeater : public TZorvPanelGroupBase
{
    Q_OBJECT
    // No element stores a repeater's corner radius: offered in the inspector,
    // an edit would be gone at the next load.
    Q_PROPERTY(float Radius READ Radius WRITE SetRadius DESIGNABLE false)
public:
    TZorvRepeater(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                  TZorvComContext AContext = {});

    const QList<float> &HoriGridValues() const { return FHoriGridValues; }
    const QList<float> &VertGridValues() const { return FVertGridValues; }
    float HoriGap() const { return FHoriGap; }
    float VertGap() const { return FVertGap; }
    void SetHoriGap(float AValue) { FHoriGap = AValue; }
    void SetVertGap(float AValue) { FVertGap = AValue; }
    const QString &SeedXML() const { return FSeedXML; }
    void SetSeedXML(const QString &AValue) { FSeedXML = AValue; }
    float ChidWidth() const { return FChildWidth; }
    float ChildHeight() const { return FChildHeight; }

    /** What the repeater grows new cells from (kept in memory, not saved). */
    struct TSeedState
    {
        QString SeedXML;
        float ChildWidth = 0, ChildHeight = 0, HoriGap = 20, VertGap = 20;
        QList<float> HoriGridValues, VertGridValues;
    };
    TSeedState SeedState() const
    {
        return {FSeedXML, FChildWidth, FChildHeight, FHoriGap, FVertGap, FHoriGridValues, FVertGridValues};
    }
    /** Puts a remembered seed back (undo and redo of a cell repeat); no cell changes. */
    void SetSeedState(const TSeedState &AState);

    /** Makes the first cell from a sheet and keeps it as the seed; raises
     *  "Error. Repeater''s seed cannot create." when no cell can be made. */
    void CreateSeed(const QString &ASeedXMLStr, float ASeedWidth, float ASeedHeight);
    /** Fills the grid: a cell from the seed wherever none sits yet. */
    void BuildItems(bool IsAutoDeleteOutSideComs);
    /** New cell size and gaps (-1 keeps a gap) for the chosen directions. */
    void ResetLayout(TComSizeModes AMode, float NewChildWidth, float NewChildHeight, float NewHoriGapValue,
                     float NewVertGapValue);

    void PropChangedProc(const QString &APropName, const QVariant &AValue, const QVariant &AUndoValue,
                         const QString &AState) override;
    void doAfterNewComCreated() override;

    static TZorvRepeater *GetParentRepeater(TZorvComponent *ACom);
    static TZorvRepeaterChildItem *GetParentRepeaterChildItem(TZorvComponent *ACom);
    /** [-1] for a cell; for a component inside a cell its z-order and those of its groups inside the cell. */
    static QList<int> GetComZOrderChainInChild(TZorvComponent *ASourceCom);
    static QList<QList<int>> GetMultiComZOrderChainInChild(const QList<TZorvComponent *> &ASourceComList);
    /** The components of the other cells at APart's place (its z-order chain in its cell). */
    static QList<TZorvComponent *> GetMirrorPartners(TZorvComponent *APart);
    /** After an edit inside a cell: that cell becomes the seed and every other
     *  cell takes its layout (bounds of each mirrored component, cell size),
     *  then the grid is filled again. Nothing outside a cell of this repeater. */
    void ResetResetReset(TZorvComponent *AEditedGroup);

protected:
    void DrawContent(QPainter *APainter) override;

private:
    /** The element of a cell wrapped as a sheet the group builds from. */
    static QString CellSheet(TZorvComponent *ACell);

    float FChildWidth = 0, FChildHeight = 0;
    QList<float> FHoriGridValues, FVertGridValues;
    float FHoriGap = 20, FVertGap = 20;
    QString FSeedXML;
};

/** Registers "Repeater" and "RepeaterChildItem" with the factory. */
void RegisterRepeaterClasses();
