/*
 * Pours a flat list of values into rows of cells and reads them back by cell, row or column. Both
 * FitData forms end in SetCell, which grows the table one row at a time, so they visit the rows in
 * rising order. Rows keep their own lengths, and the readers fill the gaps with invalid variants.
 */
#include "UZorvGridData.h"

#include <foundation/HalvikError.h>

#include <algorithm>

void TGridData::FitData(const QList<QVariant> &AValues, int AColumnCount, TDataFitMode AMode)
{
    if (AColumnCount <= 0)
        throw EHalvikError(QStringLiteral("Incorrect ColumnCount"));
    Clear();
    const int n = int(AValues.size());
    if (n == 0)
        return;
    // Rounds up so that a started row counts: 7 values in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (n + AColumnCount - 1) / AColumnCount;
    int next = 0;
    // Pouring down the columns can leave the last ones out: 4 values in 3 columns make 2 rows, the
    // first two columns take them all, and ColumnCount is then 2.
    if (AMode == dfLefRight) {
        for (int r = 0; r < rows && next < n; ++r)
            for (int c = 0; c < AColumnCount && next < n; ++c)
                SetCell(r, c, AValues[next++]);
    } else {
        // Column by column: the rows exist once the first column is poured.
        for (int c = 0; c < AColumnCount && next < n; ++c)
            for (int r = 0; r < rows && next < n; ++r)
                SetCell(r, c, AValues[next++]);
    }
}

void TGridData::FitData(const QStringList &AValues, int AColumnCount, TDataFitMode AMode)
{
    QList<QVariant> values;
    values.reserve(AValues.size());
    for (const QString &s : AValues)
        values << QVariant(s);
    FitData(values, AColumnCount, AMode);
}

QVariant TGridData::GetCell(int ARow, int AColumn) const
{
    // The row is tested first because the column test already reads FRows[ARow].
    if (ARow < 0 || ARow >= RowCount() || AColumn < 0 || AColumn >= FRows[ARow].size())
        return QVariant();
    return FRows[ARow][AColumn];
}

void TGridData::SetCell(int ARow, int AColumn, const QVariant &AValue)
{
    // The row asked for is replaced by the new last one: on a table of 2 rows, row 5 lands in row
    // 2.
    if (ARow >= RowCount() || ARow < 0) {
        FRows.append(TRow());
        ARow = RowCount() - 1;
    }
    TRow &row = FRows[ARow];
    if (AColumn < row.size()) {
        row[AColumn] = AValue;
        return;
    }
    // For column 3 in a row of one cell, two invalid cells are added and the value then becomes
    // index 3.
    while (row.size() < AColumn)
        row.append(QVariant());
    row.append(AValue);
}

const TGridData::TRow *TGridData::GetRow(int ARow) const
{
    // Points into FRows, so it must not be kept across Clear, FitData or a SetCell that adds a
    // row.
    return ARow >= 0 && ARow < RowCount() ? &FRows[ARow] : nullptr;
}

QList<QVariant> TGridData::GetColumn(int AColumn) const
{
    QList<QVariant> out;
    if (AColumn < 0 || AColumn >= ColumnCount())
        return out;
    for (const TRow &row : FRows)
        out << (AColumn < row.size() ? row[AColumn] : QVariant());
    return out;
}

int TGridData::ColumnCount() const
{
    int n = 0;
    for (const TRow &row : FRows)
        n = std::max(n, int(row.size()));
    return n;
}
