#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

/**
 * A small table of cells in rows and columns; rows may differ in length and a
 * cell that does not exist reads as an invalid variant. The choice groups lay
 * their items out with it.
 */
class TGridData
{
public:
    enum TDataFitMode { dfLefRight, dfTopBottom };
    using TRow = QList<QVariant>;

    void Clear() { FRows.clear(); }
    /** Clears the grid and pours the values into AColumnCount columns, row by
     *  row or column by column. A count of 0 or less raises "Incorrect
     *  ColumnCount" and leaves the grid as it was. */
    void FitData(const QList<QVariant> &AValues, int AColumnCount, TDataFitMode AMode);
    void FitData(const QStringList &AValues, int AColumnCount, TDataFitMode AMode);
    /** Invalid past the end. */
    QVariant GetCell(int ARow, int AColumn) const;
    /** A row past the end appends exactly one new row; a column past the end
     *  pads the row with invalid cells so the value lands at that column. */
    void SetCell(int ARow, int AColumn, const QVariant &AValue);
    /** Null past the end. */
    const TRow *GetRow(int ARow) const;
    /** One entry per row (invalid where the row is shorter); empty when the
     *  column is at or past ColumnCount. */
    QList<QVariant> GetColumn(int AColumn) const;
    int RowCount() const { return int(FRows.size()); }
    /** The length of the longest row. */
    int ColumnCount() const;

private:
    QList<TRow> FRows;
};
