/*
 * Checks the data grid from its text to its drawn rows. A text is split into rows and cells, and a
 * last line in braces is taken as a configuration that sets column shares and alignments instead
 * of making a row. Most tests build a grid with NewGrid and ask it for widths, heights and marks;
 * those about link areas paint it first, as the areas follow the drawn rows. Others load stored
 * pages, save one back, or compare rendered header cells pixel by pixel.
 */
#include "KindDefaultTexts.h"
#include "KindsFixture.h"

#include <kinds/UZorvComDataGrid.h>

#include <cmath>

class DataGrid : public KindsFixture
{
protected:
    TScopedMessageTexts KindTexts = zvtest::ChoiceListKindTexts();

    // An empty AText leaves the grid the default text it was created with; other text replaces it.
    TZorvDataGrid *NewGrid(const QString &AText)
    {
        auto *g = qobject_cast<TZorvDataGrid *>(New(QStringLiteral("DataGrid")));
        if (!AText.isEmpty())
            g->SetMultilineText(AText);
        return g;
    }
    // The picture is thrown away. What counts is that drawing brings the link areas up to date, so
    // call this before reading Area().
    void Paint(TZorvComponent *ACom) { (void)Render(ACom->sceneBoundingRect()); }
};

TEST_F(DataGrid, DefaultTextSharesTheWidthAsItsConfigurationSays)
{
    TZorvDataGrid *g = NewGrid(QString());
    ASSERT_TRUE(g->LastLineIsConfiguration());
    EXPECT_EQ(g->RowCount(), 6);
    EXPECT_EQ(g->ColumnCount(), 4);
    EXPECT_EQ(g->Links().Count(), 6) << "the configuration line is no row";
    EXPECT_EQ(g->InteractiveEntries().Count(), 6);
    const QList<double> shares = g->Shares();
    ASSERT_EQ(shares.size(), 4);
    // Shares are percentages of the width and add up to 100. Here the columns stand as 2 : 1 : 2 :
    // 1, so the first gets 2/6 and the second 1/6.
    EXPECT_NEAR(shares[0], 100.0 / 3, 1e-9);
    EXPECT_NEAR(shares[1], 100.0 / 6, 1e-9);
    EXPECT_NEAR(shares[2], 100.0 / 3, 1e-9);
    EXPECT_NEAR(shares[3], 100.0 / 6, 1e-9);
    EXPECT_EQ(g->GetColumnHAlign(0), HaLeft) << "the component's alignment";
    EXPECT_EQ(g->GetColumnHAlign(1), HaRight);
    EXPECT_EQ(g->GetColumnHAlign(2), HaRight);
    EXPECT_EQ(g->GetColumnHAlign(3), HaCenter);
    // Widths are whole pixels: 400 / 3 = 133.3 gives 133. With the scroll bar's 14 pixels taken
    // off, 386 / 3 = 128.7 gives 129.
    EXPECT_EQ(g->EffectiveWidth(0), std::nearbyint(400 / 3.0));
    g->SetShowVerticalScrollBar(true);
    EXPECT_EQ(g->EffectiveWidth(0), std::nearbyint(386 / 3.0)) << "14 pixels left for the bar";
}

TEST_F(DataGrid, ConfigurationEntriesKeepNaturalWidthsOrShareTheRest)
{
    struct Case
    {
        const char *Text;
        // Expected percentages of the two columns. A negative Share0 marks the case where the
        // shares must follow the natural widths instead.
        double Share0, Share1;
        // Column 0 must stay at its natural width and column 1 get what is left of the 400 pixels.
        bool Locked0;
    } cases[] = {
        // 0 keeps column 1 natural; column 2 takes all the rest.
        {"Alpha,B\r\nx,y\r\n{0,1}", 0, 100, true},
        // Fewer entries than columns: the extra column keeps its natural width.
        {"Alpha,B\r\n{50}", 100, 0, false},
        // Letters only: alignments, no share anywhere, so the columns stretch as without one.
        {"Alpha,B\r\n{L,R}", -1, -1, false},
    };
    for (const Case &c : cases) {
        TZorvDataGrid *g = NewGrid(QString::fromLatin1(c.Text));
        const QList<double> s = g->Shares();
        ASSERT_EQ(s.size(), 2) << c.Text;
        const QList<int> natural = g->NaturalWidths();
        if (c.Share0 >= 0) {
            EXPECT_NEAR(s[0], c.Share0, 1e-9) << c.Text;
            EXPECT_NEAR(s[1], c.Share1, 1e-9) << c.Text;
        } else {
            // Natural widths of 60 and 20, for example, would give shares of 75 and 25, so the
            // columns fill the grid in proportion to their texts.
            EXPECT_NEAR(s[0], natural[0] * 100.0 / (natural[0] + natural[1]), 1e-9) << c.Text;
            EXPECT_EQ(g->GetColumnHAlign(1), HaRight) << c.Text;
        }
        if (c.Locked0) {
            EXPECT_EQ(g->EffectiveWidth(0), natural[0]) << c.Text;
            EXPECT_EQ(g->EffectiveWidth(1), 400 - natural[0]) << c.Text;
        }
        // Column 1 has no entry in {50}, so it is the one locked column and its natural width is
        // the whole of LockedWidth.
        if (QByteArray(c.Text).contains("{50}")) {
            EXPECT_EQ(g->LockedWidth(), natural[1]) << c.Text;
            EXPECT_EQ(g->EffectiveWidth(1), natural[1]) << c.Text;
        }
    }
}

TEST_F(DataGrid, AConfigurationOnlyTextGetsAnEmptyHeaderRowFirst)
{
    TZorvDataGrid *g = NewGrid(QStringLiteral("{2,1}"));
    // The added line goes into the text itself. It leaves the configuration last and gives the
    // grid the one row that is counted below.
    EXPECT_EQ(g->Text(), QStringLiteral("\r\n{2,1}"));
    EXPECT_EQ(g->Links().Count(), 1);
    EXPECT_EQ(g->RowCount(), 1);
    EXPECT_TRUE(g->LastLineIsConfiguration());
}

TEST_F(DataGrid, CellsSplitAtCommasAndBreakAtBackslashR)
{
    // The first row holds a backslash and the letter r as two characters, which become a real line
    // break inside the cell. The second row is divided by U+FF0C, the full-width comma, and has
    // three cells where the first has two, so rows may differ in length.
    TZorvDataGrid *g = NewGrid(QStringLiteral("One\\rTwo,x\r\nA") + QChar(0xFF0C) + u'B' + QChar(0xFF0C) + u'C');
    ASSERT_EQ(g->CellItems().size(), 2);
    EXPECT_EQ(g->CellItems()[0][0], QStringLiteral("One\r\nTwo"));
    EXPECT_EQ(g->CellItems()[1], (QStringList{"A", "B", "C"})) << "full-width commas only";
    EXPECT_GT(g->NaturalHeights()[0], g->NaturalHeights()[1]) << "two lines in one cell";
}

TEST_F(DataGrid, SortMarksAndCellMarksReadAsWritten)
{
    struct Case
    {
        const char *Cell;
        TZorvDataGrid::TSortMark Mark;
        const char *Rest;
    } cases[] = {{"Name ^", TZorvDataGrid::SmUp, "Name "},       {"Age ^v", TZorvDataGrid::SmBoth, "Age "},
                 {"Age V^", TZorvDataGrid::SmBoth, "Age "},       {"Date v", TZorvDataGrid::SmDown, "Date "},
                 {"Date V", TZorvDataGrid::SmNone, "Date V"},     {"Plain", TZorvDataGrid::SmNone, "Plain"},
                 {"Dev", TZorvDataGrid::SmDown, "De"}};
    for (const Case &c : cases) {
        // SplitSortMark cuts the mark off the string it is given, so each case needs its own copy.
        // The space before the mark stays: "Name ^" leaves "Name ". A small v at the end counts
        // even without a space, while a capital V counts beside ^ but not alone.
        QString text = QString::fromLatin1(c.Cell);
        EXPECT_EQ(TZorvDataGrid::SplitSortMark(text), c.Mark) << c.Cell;
        EXPECT_EQ(text, QString::fromLatin1(c.Rest)) << c.Cell;
    }
    // The function answers the negative question, so false means a mark. The empty and the ticked
    // form both count, in either letter case, but "[ ]" with a space inside is plain text.
    for (const char *mark : {"[]", "[x]", "[X]", "()", "(o)", "(O)"})
        EXPECT_FALSE(TZorvDataGrid::IsNotCellMark(QString::fromLatin1(mark))) << mark;
    for (const char *text : {"[ ]", "x", "(o", ""})
        EXPECT_TRUE(TZorvDataGrid::IsNotCellMark(QString::fromLatin1(text))) << text;
    struct Ratio
    {
        double Value;
        const char *Text;
    } ratios[] = {{0, ""}, {0.5, ".5"}, {0.04, ""}, {100.0 / 3, "33.3"}, {100, "100"}, {12.96, "13"}};
    // Ratios are written with one decimal at most, without a leading or trailing zero: 12.96
    // rounds to 13.0 and reads "13", 0.5 reads ".5", and 0.04 rounds to zero and reads as nothing.
    for (const Ratio &r : ratios)
        EXPECT_EQ(TZorvDataGrid::RatioText(r.Value), QString::fromLatin1(r.Text)) << r.Value;
}

TEST_F(DataGrid, RowsAreAtLeastTheirNaturalHeightAndLinksFollowTheDrawnRows)
{
    // The %0D%0A pairs are escaped line breaks, so this text makes a header and two rows. The
    // stored itemHeight of 5 is smaller than a line of text needs.
    LoadWith(QStringLiteral(
        "<control controlID=\"g\" controlTypeID=\"DataGrid\" x=\"10\" y=\"10\" w=\"300\" h=\"400\"><controlProperties>"
        "<textSet textSize=\"12\"><text>H1,H2%0D%0Aa,b%0D%0Ac,d</text></textSet><itemHeight>5</itemHeight>"
        "</controlProperties></control>"));
    auto *g = qobject_cast<TZorvDataGrid *>(Com(QStringLiteral("g")));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->ItemHeightValue(), 5.f) << "the range's minimum is not applied on reading";
    EXPECT_TRUE(g->ShowHLine()) << "a missing showHLine reads on";
    EXPECT_FALSE(g->ShowVLine()) << "a missing showVLine reads off";
    EXPECT_TRUE(g->IsShowHead());
    Paint(g);
    ASSERT_EQ(g->Links().Count(), 3);
    EXPECT_EQ(g->Links().Items(1)->Area().Coords.height(), 22.0) << "22-pixel rows";
    EXPECT_EQ(g->Links().Items(2)->Area().Coords.top(), g->Links().Items(1)->Area().Coords.bottom());
    EXPECT_NEAR(g->Links().Items(0)->Area().Coords.top(), 0.01, 1e-9);
    EXPECT_EQ(g->DrawnRatios().size(), 2u);
}

TEST_F(DataGrid, AutoSizeCountsTheHeaderAtItsDrawnHeightSoTheLastRowShows)
{
    TZorvDataGrid *g = NewGrid(QStringLiteral("H1,H2\r\na,b\r\nc,d"));
    TRange header(40, 1, 1000, 1);
    g->SetDataGridHeaderHeight(&header);
    g->SetIsAutoSize(true);
    // A body row takes the larger of its natural height and the rounded item height. The header is
    // left out of this sum because it counts with the 40 set above, not with its own natural
    // height.
    const float rows = std::max<float>(g->NaturalHeights()[1], std::nearbyint(g->ItemHeightValue())) +
                       std::max<float>(g->NaturalHeights()[2], std::nearbyint(g->ItemHeightValue()));
    EXPECT_EQ(g->Height(), 40 + rows);
    Paint(g);
    const QRectF last = g->Links().Items(2)->Area().Coords;
    EXPECT_FALSE(last.isEmpty());
    EXPECT_EQ(last.bottom(), g->Height()) << "the last row ends on the bottom edge";
    EXPECT_EQ(g->Width(), g->NaturalWidths()[0] + g->NaturalWidths()[1]);
}

TEST_F(DataGrid, RowsBelowTheBottomEdgeGetEmptyAreas)
{
    // One header and ten rows need far more than the 60 pixels set below. The link of a row that
    // is not drawn stays in the list with an empty area, so link indexes still match row indexes.
    TZorvDataGrid *g = NewGrid(QStringLiteral("H\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10"));
    g->SetHeight(60);
    Paint(g);
    EXPECT_FALSE(g->Links().Items(1)->Area().Coords.isEmpty());
    EXPECT_TRUE(g->Links().Items(10)->Area().Coords.isEmpty());
}

TEST_F(DataGrid, HandMadePageSavesBackByteForByte)
{
    // The line breaks of the data file are taken out before loading, so they play no part when the
    // saved page is compared with this one.
    const QString page =
        QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/datagrid.xml"))).remove(u'\n');
    ASSERT_FALSE(page.isEmpty());
    LoadWith(page);
    auto *g = qobject_cast<TZorvDataGrid *>(Com(QStringLiteral("grid")));
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->ShowVLine());
    EXPECT_TRUE(g->ShowHLine());
    EXPECT_FALSE(g->IsShowHead());
    EXPECT_FALSE(g->IsInterlace());
    EXPECT_EQ(g->HeaderColor(), 0xFF102030u);
    EXPECT_EQ(g->ItemHeightValue(), 30.f);
    EXPECT_EQ(Comparable(Saved()), Comparable(page));
}

// A column narrowed below its title keeps the title's start, whatever its alignment: the
// header cell then looks as a left-aligned one does. Where the title fits, the alignment holds.
TEST_F(DataGrid, ANarrowColumnsHeaderKeepsTheStartOfItsTitle)
{
    const QString titles = QStringLiteral("Name,Value here,Centred title\r\nx,y,z\r\n");
    // AAlign lands on the last line of the text, where it is read as the configuration. The grid
    // is deselected so that selection marks cannot get into the compared pictures.
    auto make = [&](const QString &AAlign, QPointF APos, float AWidth) {
        auto *g = qobject_cast<TZorvDataGrid *>(New(QStringLiteral("DataGrid"), APos));
        g->SetMultilineText(titles + AAlign);
        g->SetWidth(AWidth);
        g->SetIsSelected(false);
        return g;
    };
    // The header cell of a column, drawn at a zoom.
    auto header = [&](TZorvDataGrid *AGrid, int AColumn, double AZoom) {
        // A column starts where the effective widths of the columns before it end.
        float x = 0;
        for (int c = 0; c < AColumn; ++c)
            x += AGrid->EffectiveWidth(c);
        const QPointF at = AGrid->scenePos() + QPointF(x, 0);
        return Render(QRectF(at, QSizeF(AGrid->EffectiveWidth(AColumn), AGrid->HeaderHeight())), AZoom);
    };
    double y = 20;
    // At 120 pixels the titles of columns 1 and 2 do not fit; at 600 they do. The two grids of a
    // pair stand 250 apart and the pairs 500 apart, so no picture catches a neighbour.
    for (const float width : {120.f, 600.f}) {
        SCOPED_TRACE(width);
        TZorvDataGrid *aligned = make(QStringLiteral("{L,R,C}"), QPointF(20, y), width);
        TZorvDataGrid *left = make(QStringLiteral("{L,L,L}"), QPointF(20, y + 250), width);
        y += 500;
        for (const double zoom : {1.0, 2.0}) {
            SCOPED_TRACE(zoom);
            // Column 0 is left-aligned in both grids and could show no difference.
            for (int c : {1, 2}) {
                const QImage a = header(aligned, c, zoom), l = header(left, c, zoom);
                // Written for looking at by eye; no check reads the file.
                if (zoom == 2 && width < 200)
                    a.save(QStringLiteral(ZV_BINARY_DIR "/grid-header-%1.png").arg(c));
                if (width < 200)
                    EXPECT_EQ(a, l) << "column " << c << " lost its title's start";
                else
                    EXPECT_NE(a, l) << "column " << c << " lost its alignment";
            }
        }
    }
}
