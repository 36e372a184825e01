/*
 * Checks the check box, radio button and group kinds without comparing pictures, from the grid
 * that places their items, through the parsing of one item line, to whole components on a page.
 * The grid and parser tests call the code directly. The page tests create components with New or
 * read them from XML with LoadWith, then look at states, sizes and cells through the getters.
 * Several tests change one property and change it back, because sizes have to follow the layout in
 * both directions. The last test switches to the preview and sends presses, and the events that
 * start are recorded.
 */
#include "KindDefaultTexts.h"
#include "KindsPreview.h"

#include <foundation/HalvikError.h>
#include <kinds/UZorvComChoiceKinds.h>
#include <kinds/UZorvGridData.h>

#include <QPainter>

// ---------------------------------------------------------------------------
// the grid the groups lay their items out with

TEST(GridData, SevenValuesIntoThreeColumnsEitherWay)
{
    // Filling left to right gives the rows a b c, d e f and g. The last row is not padded, so its
    // size is 1, and cell (1, 0) is the fourth value, d.
    const QStringList seven{"a", "b", "c", "d", "e", "f", "g"};
    TGridData g;
    g.FitData(seven, 3, TGridData::dfLefRight);
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.GetRow(0)->size(), 3);
    EXPECT_EQ(g.GetRow(1)->size(), 3);
    EXPECT_EQ(g.GetRow(2)->size(), 1);
    EXPECT_EQ(g.GetCell(2, 0).toString(), QStringLiteral("g"));
    EXPECT_EQ(g.GetCell(1, 0).toString(), QStringLiteral("d"));

    // A second FitData replaces the first content. Filling top to bottom gives the columns a b c,
    // d e f and g, so cell (1, 0) is now b. GetColumn returns one entry for each of the three rows
    // and fills the missing ones with invalid variants, while a column index past the end gives an
    // empty list.
    g.FitData(seven, 3, TGridData::dfTopBottom);
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.GetColumn(0).size(), 3);
    EXPECT_EQ(g.GetColumn(1).size(), 3);
    const QList<QVariant> last = g.GetColumn(2);
    ASSERT_EQ(last.size(), 3);
    EXPECT_EQ(last[0].toString(), QStringLiteral("g"));
    EXPECT_FALSE(last[1].isValid());
    EXPECT_FALSE(last[2].isValid());
    EXPECT_EQ(g.GetCell(1, 0).toString(), QStringLiteral("b"));
    EXPECT_TRUE(g.GetColumn(3).isEmpty());
}

TEST(GridData, SetCellPastTheEndAppendsOneRowPadded)
{
    // The arguments are row, column and value. Row 5 does not exist in an empty grid, so the value
    // lands in a single new row 0 and no rows are made up for the gap. Columns 0 and 1 are filled
    // with invalid cells to bring the 7 to column 2.
    TGridData g;
    g.SetCell(5, 2, 7);
    ASSERT_EQ(g.RowCount(), 1);
    ASSERT_EQ(g.GetRow(0)->size(), 3);
    EXPECT_FALSE(g.GetCell(0, 0).isValid());
    EXPECT_FALSE(g.GetCell(0, 1).isValid());
    EXPECT_EQ(g.GetCell(0, 2).toInt(), 7);
    // Reading out of range raises nothing: GetRow answers with a null pointer and GetCell with an
    // invalid variant, so callers of GetRow have to test the pointer.
    EXPECT_EQ(g.GetRow(1), nullptr);
    EXPECT_FALSE(g.GetCell(0, 9).isValid());
}

TEST(GridData, NoColumnsRaisesAndLeavesTheGridAsItWas)
{
    // Two values in one column make two rows. That count must still be 2 after the failing call,
    // so FitData has to reject the column count before it clears anything.
    TGridData g;
    g.FitData(QStringList{"a", "b"}, 1, TGridData::dfLefRight);
    try {
        g.FitData(QStringList{"x"}, 0, TGridData::dfLefRight);
        FAIL() << "no error";
    } catch (const EHalvikError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Incorrect ColumnCount"));
    }
    EXPECT_EQ(g.RowCount(), 2);
    // An empty list is valid input, unlike zero columns. It empties the grid, and ColumnCount then
    // reports 0 although two columns were asked for.
    g.FitData(QStringList(), 2, TGridData::dfLefRight);
    EXPECT_EQ(g.RowCount(), 0);
    EXPECT_EQ(g.ColumnCount(), 0);
}

// ---------------------------------------------------------------------------
// item markup

TEST(ChoiceMarkup, LinesReadAsTheirMarkersSay)
{
    // Checks picks the marker family, square brackets when true and round ones when false; a
    // marker of the other family stays in the caption. A leading dash disables the item only if a
    // closing dash ends the line, otherwise the whole line is the caption, as in "-[x]Open". A
    // filled round marker is stripped but leaves the status at MfEnabled, so which radio item is
    // picked cannot be read from Status.
    struct Case
    {
        const char *Line;
        bool Checks;
        const char *Caption;
        TZorvComStatus Status;
    } cases[] = {
        {"[x]Two", true, "Two", MfSelected},
        {"[X] Upper", true, "Upper", MfSelected},
        {"[]One", true, "One", MfEnabled},
        {"[ ]Gap", true, "Gap", MfEnabled},
        {"-[]Three-", true, "Three", MfDisabled},
        {"-[x]Four-", true, "Four", MfSelectedAndDisabled},
        {"-[x]Open", true, "-[x]Open", MfEnabled},
        {"  plain  ", true, "plain", MfEnabled},
        {"(o)Picked", false, "Picked", MfEnabled},
        {"()Free", false, "Free", MfEnabled},
        {"-(O)Off-", false, "Off", MfDisabled},
        {"-( )Off-", false, "Off", MfDisabled},
        {"-(o)Open", false, "-(o)Open", MfEnabled},
        {"[x]NotRadio", false, "[x]NotRadio", MfEnabled},
    };
    for (const Case &c : cases) {
        // The source line is added to both messages, since the loop would otherwise not tell which
        // case failed.
        const TChoiceItem item = ParseChoiceLine(QString::fromLatin1(c.Line), c.Checks);
        EXPECT_EQ(item.Caption, QString::fromLatin1(c.Caption)) << c.Line;
        EXPECT_EQ(item.Status, c.Status) << c.Line;
    }
}

// ---------------------------------------------------------------------------
// the kinds on a page

class ChoiceKinds : public KindsPreviewFixture
{
protected:
    void SetUp() override
    {
        KindsPreviewFixture::SetUp();
    }
    // As a member this is built before SetUp runs and destroyed after TearDown. A local variable
    // in SetUp would already be gone when the test body creates its components.
    TScopedMessageTexts KindTexts = zvtest::ChoiceListKindTexts();
};

TEST_F(ChoiceKinds, NewOnesTakeTheirSizesAndDefaults)
{
    // qobject_cast gives null for a component of another class, so the assertion has to come
    // before the first use of the pointer.
    auto *box = qobject_cast<TZorvCheckBox *>(New(QStringLiteral("CheckBox")));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->CheckBoxStatus(), MfSelected);
    EXPECT_EQ(box->TextDirection(), tdRight);
    EXPECT_EQ(box->MarkSizeValue(), 13.f);
    EXPECT_EQ(box->Text(), QStringLiteral("CheckBox"));
    EXPECT_EQ(box->Width(), 120.f);
    EXPECT_GE(box->Height(), 19.f);
    auto *radio = qobject_cast<TZorvRadioButton *>(New(QStringLiteral("RadioButton")));
    ASSERT_TRUE(radio);
    EXPECT_EQ(radio->Text(), QStringLiteral("RadioButton"));
    auto *group = qobject_cast<TZorvRadioButtonGroup *>(New(QStringLiteral("RadioButtonGroup")));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->ChoiceItems().size(), 3);
    EXPECT_EQ(group->SelectedIndex(), 0);
    EXPECT_EQ(group->Links().Count(), 3);
    // Three rows of 19 and the two gaps of 10 between them make 77; there is no gap after the last
    // row.
    EXPECT_EQ(group->Height(), 3 * 19.f + 2 * 10.f);
    auto *checks = qobject_cast<TZorvCheckBoxGroup *>(New(QStringLiteral("CheckBoxGroup")));
    ASSERT_TRUE(checks);
    // A check box group has no single selected item, so the index is -1 and the state is kept per
    // item: here unchecked, checked and disabled.
    EXPECT_EQ(checks->SelectedIndex(), -1);
    EXPECT_FALSE(checks->IsChecked(0));
    EXPECT_TRUE(checks->IsChecked(1));
    EXPECT_EQ(checks->ChoiceItems()[2].Status, MfDisabled);
    EXPECT_EQ(checks->ColumnCount()->Max(), 3.f);

    // The defaults depend on the page type: on a mobile page the mark is 15 instead of 13 and the
    // height 36. The box is created again after Open, because the sizes under test are those given
    // at creation.
    Open(MtMobile, McWireframe);
    box = qobject_cast<TZorvCheckBox *>(New(QStringLiteral("CheckBox")));
    EXPECT_EQ(box->MarkSizeValue(), 15.f);
    EXPECT_EQ(box->Height(), 36.f);
}

TEST_F(ChoiceKinds, CheckBoxWithoutCaptionIsItsMarkSquareAndWithOneGrowsOnlyAsFarAsItNeeds)
{
    auto *box = qobject_cast<TZorvCheckBox *>(New(QStringLiteral("CheckBox")));
    // The first TRange argument is the value that the getter later returns, here a mark of 20.
    TRange size(20, 6, 64, 1);
    box->SetMarkSize(&size);
    // With no caption only the mark counts, so both sides are 20 and no space is kept for a gap.
    box->SetText(QString());
    EXPECT_EQ(box->Text(), QString()) << "a cleared caption stays empty";
    EXPECT_EQ(box->Width(), 20.f);
    EXPECT_EQ(box->Height(), 20.f);
    box->SetText(QStringLiteral("A caption that is long"));
    // The bound is 85: the mark of 20, 5 between mark and caption, and at least 60 for the caption
    // itself.
    EXPECT_GT(box->Width(), 20.f + 5 + 60);
    const float w = box->Width();
    // A shorter caption gives back what the layout grew, never less than the size it grew from.
    box->SetText(QStringLiteral("A"));
    EXPECT_LT(box->Width(), w);
    EXPECT_GT(box->Width(), 20.f + 5);
    // A larger font grows it; the font given back (an undo) gives the size back.
    const QSizeF before(box->Width(), box->Height());
    // The size in use is remembered rather than written as a number, so that exactly the same
    // value can be given back below.
    const int textSize = box->TextSize();
    box->SetTextSize(40);
    EXPECT_GT(box->Height(), before.height());
    box->SetTextSize(textSize);
    EXPECT_EQ(QSizeF(box->Width(), box->Height()), before);
    // A size the designer gave stays.
    box->SetWidth(300);
    // The caption is still the single letter A, which needs far less than 300. A layout that took
    // its width from the text alone would shrink the box here.
    box->SetTextSize(textSize + 1);
    EXPECT_EQ(box->Width(), 300.f);
}

TEST_F(ChoiceKinds, StoredPageWithoutTheirElementsReadsTheTableDefaults)
{
    // The four elements cover an unknown state name, no properties element, an unknown direction
    // name and an empty properties element. None of them may stop the page from loading.
    LoadWith(QStringLiteral(
        "<control controlID=\"c\" controlTypeID=\"CheckBox\" x=\"0\" y=\"0\" w=\"100\" h=\"30\"><controlProperties>"
        "<state>MfBogus</state></controlProperties></control>"
        "<control controlID=\"r\" controlTypeID=\"RadioButton\" x=\"0\" y=\"40\" w=\"100\" h=\"30\"/>"
        "<control controlID=\"g\" controlTypeID=\"RadioButtonGroup\" x=\"0\" y=\"80\" w=\"100\" h=\"30\">"
        "<controlProperties><textDirection>sideways</textDirection></controlProperties></control>"
        "<control controlID=\"k\" controlTypeID=\"CheckBoxGroup\" x=\"0\" y=\"200\" w=\"100\" h=\"30\">"
        "<controlProperties/></control>"));
    auto *c = qobject_cast<TZorvCheckBox *>(Com(QStringLiteral("c")));
    auto *r = qobject_cast<TZorvRadioButton *>(Com(QStringLiteral("r")));
    auto *g = qobject_cast<TZorvRadioButtonGroup *>(Com(QStringLiteral("g")));
    auto *k = qobject_cast<TZorvCheckBoxGroup *>(Com(QStringLiteral("k")));
    ASSERT_TRUE(c && r && g && k);
    // Defaults for reading differ from those for creating: a new check box starts as MfSelected,
    // but one read without a usable state is MfEnabled. Direction differs by kind as well, right
    // for the single controls and left for the groups.
    EXPECT_EQ(c->CheckBoxStatus(), MfEnabled) << "an unknown state";
    EXPECT_EQ(r->CheckBoxStatus(), MfEnabled) << "a missing state";
    EXPECT_EQ(c->TextDirection(), tdRight);
    EXPECT_EQ(r->TextDirection(), tdRight);
    EXPECT_EQ(c->MarkSizeValue(), 13.f);
    EXPECT_EQ(g->TextDirection(), tdLeft) << "an unknown name in a group";
    EXPECT_EQ(k->TextDirection(), tdLeft) << "a missing one in a group";
    EXPECT_EQ(g->ColumnCount()->Value(), 1.f);
    EXPECT_EQ(g->RowGap()->Value(), 10.f);
}

TEST_F(ChoiceKinds, HandMadePageSavesBackByteForByte)
{
    // Line breaks are removed so that the data file can be laid out over several lines and still
    // be compared with the saved page.
    const QString page =
        QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/choice_kinds.xml"))).remove(u'\n');
    ASSERT_FALSE(page.isEmpty());
    LoadWith(page);
    auto *c = qobject_cast<TZorvCheckBox *>(Com(QStringLiteral("check")));
    auto *r = qobject_cast<TZorvRadioButton *>(Com(QStringLiteral("radio")));
    auto *g = qobject_cast<TZorvRadioButtonGroup *>(Com(QStringLiteral("radios")));
    auto *k = qobject_cast<TZorvCheckBoxGroup *>(Com(QStringLiteral("checks")));
    ASSERT_TRUE(c && r && g && k);
    // The values are read through the getters before saving. Comparing the XML alone would not
    // show whether the elements had reached the properties.
    EXPECT_EQ(c->CheckBoxStatus(), MfSelectedAndDisabled);
    EXPECT_EQ(c->TextDirection(), tdLeft);
    EXPECT_EQ(c->Gap()->Value(), 7.f);
    EXPECT_EQ(r->MarkSizeValue(), 17.f);
    EXPECT_EQ(g->ColumnCount()->Value(), 2.f);
    EXPECT_EQ(g->SelectedIndex(), 2);
    EXPECT_EQ(k->ColumnGap()->Value(), 15.f);
    EXPECT_TRUE(c->KeptXml());
    // Both sides pass through Comparable, so the equality holds for what it returns and not for
    // the raw strings.
    EXPECT_EQ(Comparable(Saved()), Comparable(page));
}

// Read from a page, these kinds keep the size the page stores, also where their layout would give
// another one (the reader measures every element once it is read: they measure under their own rules
// then); drawing them changes nothing, and the layout runs again at the next change of their text.
TEST_F(ChoiceKinds, ReadFromAPageTheyKeepTheStoredSizeTheirLayoutWouldChange)
{
    struct Case
    {
        const char *Type;
        const char *Properties; // inside "controlProperties", after the text
        bool Kept;
        const char *NewText;    // given after the read: the layout runs again
    };
    const Case cases[] = {
        {"CheckBox", "", true, "A caption much longer than twenty pixels"},
        {"RadioButton", "", true, "A caption much longer than twenty pixels"},
        {"RadioButtonGroup", "<itemHeight>16</itemHeight>", true, "A\r\nB"},
        {"CheckBoxGroup", "<itemHeight>16</itemHeight>", true, "A\r\nB"},
        {"ComboBox", "<unfolded>True</unfolded><baseHeight>30</baseHeight>", true, nullptr},
        {"Menu", "<itemHeight>30</itemHeight>", true, "X\r\nY"},
        {"Menu", "", false, nullptr}, // without a row height a menu measures (the read-default table)
        {"DataGrid", "", true, nullptr},
    };
    for (const Case &c : cases) {
        // Menu appears twice in the table, so the trace needs the properties to tell the two cases
        // apart.
        SCOPED_TRACE(std::string(c.Type) + " " + c.Properties);
        // 20 x 10 is smaller than any caption, 300 high more than three rows.
        const bool small = QByteArray(c.Type).endsWith("Button") || QByteArray(c.Type) == "CheckBox";
        // The small size goes to CheckBox and RadioButton only. RadioButtonGroup does not end in
        // "Button" and gets 140 x 300 like the remaining kinds.
        const QSizeF stored = small ? QSizeF(20, 10) : QSizeF(140, 300);
        // Caption and properties go in through one arg call with two strings, which does not scan
        // inserted text again. In chained calls the %0D and %0A of the caption could be taken for
        // place markers.
        LoadWith(QStringLiteral("<control controlID=\"c\" controlTypeID=\"%1\" x=\"10\" y=\"10\" w=\"%2\" h=\"%3\">"
                                "<controlProperties><basic isAutoSize=\"True\"/><textSet><text>%4</text></textSet>%5"
                                "</controlProperties></control>")
                     .arg(QString::fromLatin1(c.Type))
                     .arg(stored.width())
                     .arg(stored.height())
                     .arg(small ? QStringLiteral("Remember+me") : QStringLiteral("A%0D%0AB%0D%0AC"),
                          QString::fromLatin1(c.Properties)));
        auto *com = qobject_cast<TZorvTextComponent *>(Com(QStringLiteral("c")));
        ASSERT_TRUE(com);
        const QSizeF read(com->Width(), com->Height());
        EXPECT_EQ(read == stored, c.Kept) << read.width() << " x " << read.height();
        (void)Render(QRectF(0, 0, 400, 400));
        EXPECT_EQ(QSizeF(com->Width(), com->Height()), read) << "drawn";
        // A null NewText skips this step. For the radio group, two rows of 16 and one gap of 10
        // come to 42, well away from the stored height of 300.
        if (c.NewText) {
            com->SetMultilineText(QString::fromLatin1(c.NewText));
            EXPECT_NE(QSizeF(com->Width(), com->Height()), read) << "after a new text";
        }
    }
}

TEST_F(ChoiceKinds, ThreeColumnsTakeTheirOwnWidthsAndOneColumnSpansTheWidth)
{
    auto *k = qobject_cast<TZorvCheckBoxGroup *>(New(QStringLiteral("CheckBoxGroup")));
    k->SetWidth(400);
    // The captions are short, long and medium on purpose, so the three widths must come out in the
    // order first, third, second.
    k->SetMultilineText(QStringLiteral("[]A\r\n[x]A much longer caption\r\n[]Mid caption"));
    TRange three(3, 1, 3, 1);
    k->SetColumnCount(&three);
    const QRectF a = k->ItemCell(0), b = k->ItemCell(1), c = k->ItemCell(2);
    EXPECT_EQ(a.top(), b.top());
    EXPECT_EQ(b.top(), c.top());
    EXPECT_LT(a.width(), c.width());
    EXPECT_LT(c.width(), b.width());
    EXPECT_EQ(b.left(), a.right() + 10) << "the column gap";
    EXPECT_EQ(k->Height(), k->ItemHeightValue()) << "one row";
    EXPECT_EQ(k->Width(), 400.f) << "the width stays";
    // With two columns the third item wraps to the second row, one row height and a gap of 10
    // down. It shares column 0 with the first item, and both cells get the width the longer
    // caption needs.
    TRange two(2, 1, 3, 1);
    k->SetColumnCount(&two);
    EXPECT_EQ(k->ItemCell(2).top(), k->ItemHeightValue() + 10);
    EXPECT_EQ(k->ItemCell(2).width(), k->ItemCell(0).width()) << "the widest of the column";
    // A single column ignores caption widths: every cell is 400 wide and starts one row height
    // plus 10 below the one before.
    TRange one(1, 1, 3, 1);
    k->SetColumnCount(&one);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(k->ItemCell(i), QRectF(0, i * (k->ItemHeightValue() + 10), 400, k->ItemHeightValue()));
    EXPECT_FALSE(k->IsInvalidDragButtonOverRight());
    EXPECT_TRUE(k->IsInvalidDragButtonOverTop());
}

TEST_F(ChoiceKinds, AMarkLargerThanTheRowsMakesThemTallerUntilItIsSmallerAgain)
{
    auto *g = qobject_cast<TZorvRadioButtonGroup *>(New(QStringLiteral("RadioButtonGroup")));
    // Kept for comparison, since the mark may change the height in use but not this stored value.
    const float itemHeight = g->ItemHeightValue();
    TRange big(30, 6, 1000, 1);
    g->SetMarkSize(&big);
    // The row height in use is the larger of stored height and mark. A mark of 30 gives 3 * 30 + 2
    // * 10 = 110; back at 13 the stored height wins again.
    EXPECT_EQ(g->RowHeight(), 30.f);
    EXPECT_EQ(g->Height(), 3 * 30.f + 2 * 10.f);
    EXPECT_EQ(g->ItemHeightValue(), itemHeight) << "the stored row height stays as given";
    TRange small(13, 6, 1000, 1);
    g->SetMarkSize(&small);
    EXPECT_EQ(g->RowHeight(), itemHeight);
    EXPECT_EQ(g->Height(), 3 * itemHeight + 2 * 10.f);
}

TEST_F(ChoiceKinds, PreviewPressesToggleTheBoxAndCheckEnabledItems)
{
    // Lives for the whole test body, so it is still there when LeavePreview runs at the end.
    TRecordingRunTime runTime;
    auto *box = qobject_cast<TZorvCheckBox *>(New(QStringLiteral("CheckBox"), QPointF(20, 20)));
    box->SetCheckBoxStatus(MfEnabled);
    auto *off = qobject_cast<TZorvCheckBox *>(New(QStringLiteral("CheckBox"), QPointF(20, 60)));
    off->SetCheckBoxStatus(MfSelectedAndDisabled);
    auto *radio = qobject_cast<TZorvRadioButton *>(New(QStringLiteral("RadioButton"), QPointF(20, 100)));
    radio->SetCheckBoxStatus(MfEnabled);
    auto *group = qobject_cast<TZorvCheckBoxGroup *>(New(QStringLiteral("CheckBoxGroup"), QPointF(20, 140)));
    TZorvComponent *target = New(QStringLiteral("Label"), QPointF(500, 500));
    // Both directions are aimed at the target, so the recorded name shows which way a press
    // switched the state.
    const QStringList events{QStringLiteral("atCheckedChangeTrue"), QStringLiteral("atCheckedChangeFalse")};
    for (TZorvComponent *c : {static_cast<TZorvComponent *>(box), static_cast<TZorvComponent *>(off),
                              static_cast<TZorvComponent *>(group)})
        AimEvents(c, target, events);
    AimEvents(radio, target, {QStringLiteral("atClick")});
    // The IDs are taken before the preview starts, and each component is looked up again by ID
    // afterwards. The pointers from the edited page are not used past this point.
    const QString boxID = box->ID(), offID = off->ID(), radioID = radio->ID(), groupID = group->ID();
    // An ASSERT inside a helper leaves only that helper; this wrapper makes the test stop too.
    ASSERT_NO_FATAL_FAILURE(EnterPreview());

    box = qobject_cast<TZorvCheckBox *>(Com(boxID));
    ASSERT_TRUE(box);
    // The point is in the component's own coordinates, like the cells used for the group below.
    // Started is emptied after each press, so every comparison sees the events of one press only.
    PressAt(box, QPointF(5, 8));
    EXPECT_EQ(box->CheckBoxStatus(), MfSelected);
    EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("0:atCheckedChangeTrue")});
    runTime.Started.clear();
    PressAt(box, QPointF(5, 8));
    EXPECT_EQ(box->CheckBoxStatus(), MfEnabled);
    EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("0:atCheckedChangeFalse")});
    runTime.Started.clear();

    off = qobject_cast<TZorvCheckBox *>(Com(offID));
    // Both events were aimed from this box as well, so the empty list means that the press started
    // nothing, not that nothing was connected.
    PressAt(off, QPointF(5, 8));
    EXPECT_EQ(off->CheckBoxStatus(), MfSelectedAndDisabled);
    EXPECT_TRUE(runTime.Started.isEmpty()) << runTime.Started.join(u' ').toStdString();

    radio = qobject_cast<TZorvRadioButton *>(Com(radioID));
    PressAt(radio, QPointF(5, 8));
    EXPECT_EQ(radio->CheckBoxStatus(), MfEnabled) << "a radio press changes nothing";
    EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("0:atClick")}) << "the press reached it";
    runTime.Started.clear();

    group = qobject_cast<TZorvCheckBoxGroup *>(Com(groupID));
    ASSERT_TRUE(group);
    // update only schedules painting, while repaint paints at once. The group is drawn before its
    // cells are read, so the presses go to positions that match the picture.
    group->update();
    QCoreApplication::processEvents();
    Worker->viewport()->repaint();
    const QRectF first = group->ItemCell(0), third = group->ItemCell(2);
    PressAt(group, first.center());
    EXPECT_TRUE(group->IsChecked(0));
    EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("0:atCheckedChangeTrue")});
    runTime.Started.clear();
    PressAt(group, third.center());
    EXPECT_FALSE(group->IsChecked(2)) << "a disabled item stays";
    EXPECT_TRUE(runTime.Started.isEmpty()) << runTime.Started.join(u' ').toStdString();
    LeavePreview();
}
