/*
 * Checks how charts and forms turn their text into nodes and rows, and how those become shapes,
 * heights and drawn lines. The text comes in through SetMultilineText or from a page's markup, is
 * divided into lines and comma-separated fields, and the outcome is read from Nodes, Rows or
 * ParseLine. One test sends the same text both ways and expects equal nodes. Others look at the
 * geometry, at rendered pixels, at number reading under another locale and at a page saved back
 * unchanged.
 */
#include "KindDefaultTexts.h"
#include "KindsFixture.h"

#include <controls/UAppRes.h>
#include <kinds/UZorvComChartKinds.h>

#include <QLocale>

class ChartKinds : public KindsFixture
{
protected:
    TScopedMessageTexts ChartTexts = zvtest::ChartFormKindTexts();

    // Returns null after recording a failure when the type gives another class, so callers should
    // check the result before using it. EXPECT is used because ASSERT cannot stand in a function
    // that returns a value.
    template <typename T>
    T *Chart(const char *AType, const QString &AText)
    {
        auto *c = qobject_cast<T *>(New(QString::fromLatin1(AType)));
        EXPECT_TRUE(c) << AType;
        if (c)
            c->SetMultilineText(AText);
        return c;
    }
};

TEST_F(ChartKinds, ColumnValuesClampDropAndTakePaletteColours)
{
    // Seven lines give five nodes: 150 is cut to 100, the lines with 0 and "abc" are dropped, and
    // 40, 50, 60 and 70 stay. A line without a colour, or with an unknown one like "nocolour",
    // gets a palette colour.
    auto *c = Chart<TZorvColumnChartEx>("ColumnChartEx",
                                        QStringLiteral("150,red\r\n0,blue\r\nabc,blue\r\n40\r\n50\r\n60,#f00\r\n70,nocolour"));
    ASSERT_TRUE(c);
    const auto &n = c->Nodes();
    ASSERT_EQ(n.size(), 5u);
    EXPECT_EQ(n[0].NodeValue, 100);
    EXPECT_EQ(n[0].NodeColor, ColorFromText(QStringLiteral("red")));
    EXPECT_EQ(n[1].NodeValue, 40);
    EXPECT_EQ(n[3].NodeColor, 0xFFFF0000u);
    // Palette colours differ from both neighbours.
    EXPECT_NE(n[1].NodeColor, 0u);
    EXPECT_NE(n[1].NodeColor, n[0].NodeColor);
    EXPECT_NE(n[1].NodeColor, n[2].NodeColor);
    EXPECT_NE(n[2].NodeColor, n[3].NodeColor);
    EXPECT_NE(n[4].NodeColor, 0u);
    EXPECT_NE(n[4].NodeColor, n[0].NodeColor);
    // A full column reaches the top of the chart area.
    const QList<QRectF> shapes = TZorvColumnChartEx::Shapes(n, QSizeF(190, 176), false);
    // The value 100 takes 158 of the 176 pixels and stands on the bottom edge, which leaves 18
    // free above it.
    EXPECT_EQ(shapes[0].bottom(), 176);
    EXPECT_EQ(shapes[0].height(), 158);
    // Bars: the first line is the top bar.
    const QList<QRectF> bars = TZorvColumnChartEx::Shapes(n, QSizeF(176, 190), true);
    EXPECT_LT(bars[0].top(), bars[1].top());
    EXPECT_EQ(bars[0].width(), 158);
}

TEST_F(ChartKinds, PieSummingToNothingShowsTheDefaultDataAndClearedTextRestoresIt)
{
    // 0 and "x" add up to nothing, and a pie cannot be divided by a total of zero, so the chart's
    // text itself is replaced by the default one.
    auto *p = Chart<TZorvPieChartEx>("PieChartEx", QStringLiteral("0,red\r\nx,blue"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Text(), MessageTable[msgComDefaultTextPie]);
    EXPECT_EQ(p->Nodes().size(), 4u);
    EXPECT_EQ(p->Gross(), 100);
    p->SetMultilineText(QStringLiteral("20000,red\r\n10000,blue"));
    // 20000 is cut to 10000, and the second 10000 brings the total to 20000.
    EXPECT_EQ(p->Gross(), 20000);
    EXPECT_EQ(p->Nodes()[0].NodeValue, 10000);
    auto *c = Chart<TZorvColumnChartEx>("ColumnChartEx", QStringLiteral("30"));
    c->SetMultilineText(QString());
    EXPECT_EQ(c->Text(), MessageTable[msgComDefaultTextVRect]);
    EXPECT_EQ(c->Nodes().size(), 4u);
}

TEST_F(ChartKinds, LinePointsBridgeGapsAndTakeAColourOnlyFromAColourField)
{
    // A dash is a missing point and keeps its place. The last field is a colour if it names one;
    // "foo" does not and is read as the number 0. The line of blanks gives no node, so six lines
    // make five nodes.
    auto *l = Chart<TZorvLineChartEx>("LineChartEx",
                                      QStringLiteral("10,-,30\r\n-,-,30\r\n30,40,blue\r\n30,40,foo\r\n  \r\n55"));
    ASSERT_TRUE(l);
    const auto &n = l->Nodes();
    ASSERT_EQ(n.size(), 5u);
    EXPECT_EQ(n[0].NodePoints, (QList<float>{10, TZorvChartBase::MissingPoint, 30}));
    EXPECT_EQ(n[1].NodePoints, (QList<float>{TZorvChartBase::MissingPoint, TZorvChartBase::MissingPoint, 30}));
    EXPECT_EQ(n[2].NodePoints, (QList<float>{30, 40}));
    EXPECT_EQ(n[2].NodeColor, ColorFromText(QStringLiteral("blue")));
    EXPECT_EQ(n[3].NodePoints, (QList<float>{30, 40, 0}));
    EXPECT_EQ(n[4].NodePoints, (QList<float>{55}));
    // Colour fields are not counted, so the longest lines have three points.
    EXPECT_EQ(l->MaxLineLength(), 3);

    // "10,-,30" is one straight segment from the first to the third place.
    l->SetMultilineText(QStringLiteral("100,-,100,#FF0000\r\n0,0,0,0,white"));
    l->SetAxisVisible(false);
    l->SetPoisition(0, 0);
    l->SetSize(QSizeF(200, 100));
    const QImage img = Render(QRectF(0, 0, 200, 100));
    int redColumns = 0;
    // The value 100 lies at the top, so 30 rows are enough to look through. Each column counts
    // once, however thick the line.
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 30; ++y)
            if (img.pixel(x, y) == qRgb(255, 0, 0)) {
                ++redColumns;
                break;
            }
    // A chart that did not bridge the gap would have no segment to draw here, and long runs of red
    // columns could not appear.
    EXPECT_GT(redColumns, 100);
}

// A chart read from a page has the nodes a new chart gets from the same text
// (quoted fields, full-width commas, lone carriage returns, a colour named by
// digits and letters); without a stored text it shows the default data.
TEST_F(ChartKinds, ChartsReadFromAPageHaveTheNodesOfTheirText)
{
    // Props is the markup with its percent codes, Text the same content in plain form. A null
    // Props leaves out the properties altogether; a null Text leaves the new chart its default
    // data.
    struct TCase
    {
        const char *Type, *Id, *Props, *Text;
    };
    // The plain texts are split after \x8c because a hexadecimal escape would otherwise take in
    // the digits that follow it.
    const TCase cases[] = {
        {"ColumnChartEx", "c1", "<textSet><text>30,red%0D%0A%22 40%22,blue%0D%0A%0D%0A50,48CFAE</text></textSet>",
         "30,red\r\n\" 40\",blue\r\n\r\n50,48CFAE"},
        {"LineChartEx", "c2", "<textSet><text>10%EF%BC%8C20%EF%BC%8C48CFAE%0D%0A60,-,1e1%0D-%0A7,ED5555</text></textSet>",
         "10\xef\xbc\x8c" "20\xef\xbc\x8c" "48CFAE\r\n60,-,1e1\r-\n7,ED5555"},
        {"PieChartEx", "c3", "<textSet><text>5%0D%0A%0D%0A9,%2300f</text></textSet>", "5\r\n\r\n9,#00f"},
        {"PieChartEx", "c4", nullptr, nullptr},
        {"BarChartEx", "c5", "<basic color=\"#ffffff\"/>", nullptr},
    };
    QString controls;
    // The values go in through one arg call with several arguments. With chained calls, percent
    // codes inside the markup, such as %22, could be mistaken for place markers.
    for (const TCase &c : cases)
        controls += QStringLiteral(R"(<control controlID="%1" controlTypeID="%2" x="0" y="0" w="190" h="190" zOrder="0">%3</control>)")
                        .arg(QString::fromLatin1(c.Id), QString::fromLatin1(c.Type),
                             c.Props ? QStringLiteral("<controlProperties>%1</controlProperties>").arg(QString::fromUtf8(c.Props))
                                     : QString());
    LoadWith(controls);
    for (const TCase &c : cases) {
        auto *read = qobject_cast<TZorvChartBase *>(Com(QString::fromLatin1(c.Id)));
        ASSERT_TRUE(read) << c.Id;
        // The counterpart is made by New and fed the plain text, so any difference in the nodes
        // comes from the reading path.
        auto *made = qobject_cast<TZorvChartBase *>(New(QString::fromLatin1(c.Type)));
        ASSERT_TRUE(made) << c.Id;
        if (c.Text)
            made->SetMultilineText(QString::fromUtf8(c.Text));
        EXPECT_EQ(read->Text(), made->Text()) << c.Id;
        ASSERT_EQ(read->Nodes().size(), made->Nodes().size()) << c.Id;
        // Two empty lists would also be equal, so the comparison needs at least one node.
        EXPECT_FALSE(read->Nodes().empty()) << c.Id;
        for (size_t i = 0; i < read->Nodes().size(); ++i) {
            EXPECT_EQ(read->Nodes()[i].NodeValue, made->Nodes()[i].NodeValue) << c.Id << " " << i;
            EXPECT_EQ(read->Nodes()[i].NodeColor, made->Nodes()[i].NodeColor) << c.Id << " " << i;
            EXPECT_EQ(read->Nodes()[i].NodePoints, made->Nodes()[i].NodePoints) << c.Id << " " << i;
        }
    }
    auto *line = qobject_cast<TZorvLineChartEx *>(Com(QStringLiteral("c2")));
    ASSERT_EQ(line->Nodes().size(), 3u);
    EXPECT_EQ(line->Nodes()[0].NodePoints, (QList<float>{10, 20})) << "a colour named by digits and letters";
    EXPECT_EQ(line->Nodes()[0].NodeColor, ColorFromText(QStringLiteral("48CFAE")));
    // The third field is "1e1", a carriage return and a dash taken together. That is no number, so
    // it reads as 0; the line goes on because a return without a line feed does not end it.
    EXPECT_EQ(line->Nodes()[1].NodePoints, (QList<float>{60, TZorvChartBase::MissingPoint, 0}))
        << "a lone carriage return joins what is around it";
    EXPECT_EQ(line->Nodes()[2].NodePoints, (QList<float>{7}));
    EXPECT_EQ(line->Nodes()[2].NodeColor, ColorFromText(QStringLiteral("ED5555")));
    EXPECT_EQ(qobject_cast<TZorvPieChartEx *>(Com(QStringLiteral("c3")))->Gross(), 5) << "the total stops at an empty line";
    EXPECT_EQ(qobject_cast<TZorvPieChartEx *>(Com(QStringLiteral("c4")))->Gross(), 100) << "the default data";
}

TEST_F(ChartKinds, NumbersReadTheSameUnderACommaLocale)
{
    const QLocale old;
    // German writes decimals with a comma, so a conversion that followed the locale would not read
    // "1.5" as one and a half.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const float v = TZorvChartBase::ReadNumber(QStringLiteral("1.5"));
    auto *c = Chart<TZorvColumnChartEx>("ColumnChartEx", QStringLiteral("1.5,red"));
    // The old locale is put back before the first check. An ASSERT leaves the test at once and
    // would otherwise leave later tests under the German one.
    QLocale::setDefault(old);
    EXPECT_EQ(v, 1.5f);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Nodes().size(), 1u);
    EXPECT_EQ(c->Nodes()[0].NodeValue, 1.5f);
}

TEST_F(ChartKinds, FormRowsFollowTheirMarkup)
{
    using F = TZorvFormComponent;
    // The line as typed and what it must become: the row's type, its label and value, and its
    // width.
    struct Case
    {
        const char *Line;
        F::TFormType Type;
        const char *Label, *Value;
        int Width;
    };
    // The label ends at the first comma and the value keeps later commas and leading blanks. A
    // last field of (o), (), [X], v or = picks the type, and one that is no such mark stays in the
    // value. A backslash keeps the equals sign in "Note\=" as plain text.
    for (const Case &c : {Case{"Sex,male,female,(o)", F::FmRadioSelect, "Sex", "male,female", 100},
                          Case{"Education, Junior college,v80", F::FmCombo, "Education", " Junior college", 80},
                          Case{"Address, Colombia, United States", F::FmInput, "Address", " Colombia, United States", 100},
                          Case{"Introduction,=", F::FmArea, "Introduction", "", 100},
                          Case{"Note\\=", F::FmInput, "Note\\=", "", 100},
                          Case{"Plain", F::FmInput, "Plain", "", 100},
                          Case{"Box=", F::FmArea, "Box", "", 100},
                          Case{"A,x,y,[X]", F::FmCheckSelect, "A", "x,y", 100},
                          Case{"A,x,y,()", F::FmRadio, "A", "x,y", 100},
                          Case{"A,x,V5", F::FmCombo, "A", "x", 20},
                          Case{"A,x,=2", F::FmArea, "A", "x", 20},
                          Case{"A,x,w9z", F::FmInput, "A", "x", 20},
                          Case{"   ", F::FmNone, "", "", 0}}) {
        // The 20 is the least width a row can get: V5 and =2 are raised to 20, while v80 stays 80.
        // A row that gives no width gets 100, and a blank one has 0.
        const F::TRow row = F::ParseLine(QString::fromLatin1(c.Line), 20);
        EXPECT_EQ(row.Type, c.Type) << c.Line;
        EXPECT_EQ(row.Label, QString::fromLatin1(c.Label)) << c.Line;
        EXPECT_EQ(row.Value, QString::fromLatin1(c.Value)) << c.Line;
        EXPECT_EQ(row.Width, c.Width) << c.Line;
    }
}

TEST_F(ChartKinds, AFormWithoutAGapShowsEveryRow)
{
    // The coded text is three lines, "A", "B,=" and "C", so the middle row is a text area. No gap
    // is stored.
    LoadWith(QStringLiteral(
        R"(<control controlID="f" controlTypeID="Form" x="0" y="0" w="300" h="500" zOrder="0"><controlProperties>)"
        R"(<textSet><text>A%0D%0AB%2C%3D%0D%0AC</text></textSet></controlProperties></control>)"));
    auto *f = qobject_cast<TZorvFormComponent *>(Com(QStringLiteral("f")));
    ASSERT_TRUE(f);
    // The form is drawn before its height is read, since the expected 124 is the height as drawn
    // and not the stored 500.
    Render(QRectF(0, 0, 300, 200));
    EXPECT_EQ(f->GapValue(), 0);
    ASSERT_EQ(f->Rows().size(), 3);
    // Rows 2 pixels apart, as drawn: 24 + 72 + 24 + 2 × 2.
    EXPECT_EQ(f->Height(), 124);
    // The same sum without drawing: a text area counts as three rows of 24, and a gap of 0 still
    // leaves 2 between rows.
    EXPECT_EQ(TZorvFormComponent::RowsHeight(f->Rows(), 24, 0), 124);
    ASSERT_EQ(f->Links().Count(), 3);
    // There is one link for each row, and the last one ends at the form's bottom edge.
    EXPECT_EQ(f->Links().Items(2)->Area().Coords.bottom(), 124);
}

// Every stored child unlike its default, and attributes and children no part
// of the program reads: the page saves back byte for byte.
TEST_F(ChartKinds, HandMadePageSavesBackByteForByte)
{
    const QString page =
        QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/chart_kinds.xml"))).remove(u'\n');
    ASSERT_FALSE(page.isEmpty());
    LoadWith(page);
    auto *columns = qobject_cast<TZorvColumnChartEx *>(Com(QStringLiteral("columns")));
    ASSERT_TRUE(columns);
    // An unedited page could be written back as stored even if values were not taken in, so a few
    // of them are checked on the components first.
    EXPECT_FALSE(columns->AxisVisible());
    EXPECT_EQ(columns->Nodes().size(), 2u);
    EXPECT_FALSE(Com(QStringLiteral("bars"))->IsAutoDrawlSkin());
    EXPECT_EQ(qobject_cast<TZorvPieChartEx *>(Com(QStringLiteral("pie")))->Gross(), 4);
    EXPECT_EQ(qobject_cast<TZorvFormComponent *>(Com(QStringLiteral("form")))->GapValue(), 6);
    EXPECT_EQ(Comparable(Saved()), Comparable(page));
}
