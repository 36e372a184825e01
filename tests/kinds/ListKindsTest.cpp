/*
 * Tests the list-like components: how their text lines become rows, links and interaction entries,
 * how rows are measured and drawn, and how stored pages load and save. Most checks read getters or
 * pixels of a rendered page. The press test goes further: it aims behaviours at the entries, saves
 * the page, runs it in preview and reads from a recording run time which entry a press started.
 * Link areas are set by drawing, so a press on a row needs a painted page first.
 */
#include "KindDefaultTexts.h"
#include "KindsPreview.h"

#include <components/UZorvPopupPanel.h>
#include <kinds/UZorvComListKinds.h>

#include <QPainter>

class ListKinds : public KindsPreviewFixture
{
protected:
    // As a member it is built before SetUp opens the page, so components made in a test already
    // find these texts.
    TScopedMessageTexts KindTexts = zvtest::ChoiceListKindTexts();

    TZorvComboBox *NewCombo(const QString &AText, QPointF APos = QPointF(20, 20))
    {
        auto *c = qobject_cast<TZorvComboBox *>(New(QStringLiteral("ComboBox"), APos));
        c->SetMultilineText(AText);
        return c;
    }
    /** The page drawn once (kinds set their link areas while drawing). */
    void Paint() { (void)Render(QRectF(0, 0, 600, 500)); }
    /** How many pixels of the region are darker than light grey. */
    static int DarkPixels(const QImage &AImage, const QRect &ARegion)
    {
        int n = 0;
        // QRect's bottom() and right() are the last row and column inside it, hence the <=. The
        // region has to lie within the image.
        for (int y = ARegion.top(); y <= ARegion.bottom(); ++y)
            for (int x = ARegion.left(); x <= ARegion.right(); ++x)
                if (qGray(AImage.pixel(x, y)) < 180)
                    ++n;
        return n;
    }
};

TEST_F(ListKinds, ComboBoxShowsTheSelectedLineAndPairsRowsWithTheirLinesEntries)
{
    TZorvComboBox *c = NewCombo(QStringLiteral("A\r\nB\r\nC"));
    // Three lines give four items: index 0 is the text shown in the closed box, 1 to 3 are the
    // rows. SelectedIndex counts in the same way, so 0 means the box's own item.
    EXPECT_EQ(c->Items(), (QStringList{"A", "A", "B", "C"}));
    EXPECT_EQ(c->SelectedIndex(), 0);
    EXPECT_EQ(c->Links().Count(), 4);
    EXPECT_EQ(c->InteractiveEntries().Count(), 4);
    // Links start with the closed box, entries end with it. With three lines, link 0 goes to entry
    // 3, and row link 2 goes to entry 2 - 1 = 1.
    EXPECT_EQ(c->EntryOfLink(0), 3) << "the closed box answers with the last entry";
    EXPECT_EQ(c->EntryOfLink(2), 1) << "row B with line B's entry";
    EXPECT_EQ(c->InteractiveEntries().Items(1)->Title, QStringLiteral("B"));
    EXPECT_TRUE(c->Links().Items(0)->Enabled);
    EXPECT_FALSE(c->Links().Items(1)->Enabled) << "folded, only the box links";
    // The same lines again: nothing grows.
    c->SetMultilineText(QStringLiteral("A\r\nB\r\nC"));
    EXPECT_EQ(c->Links().Count(), 4);
    EXPECT_EQ(c->InteractiveEntries().Count(), 4);

    // Taken while folded, as Height() grows with the rows once unfolded and BaseHeight() has to
    // keep this value.
    const float closed = c->Height();
    c->SetIsUnfolded(true);
    EXPECT_GT(c->Height(), closed + 3 * 10);
    EXPECT_EQ(c->BaseHeight(), closed);
    EXPECT_TRUE(c->Links().Items(2)->Enabled);
    c->SetIsUnfolded(false);
    EXPECT_EQ(c->Height(), closed) << "folding gives the closed height back";
}

TEST_F(ListKinds, UnfoldedComboBoxPressOnARowSelectsItAndRunsThatRowsEntry)
{
    // It registers itself as a service in its constructor, so it must exist before the preview
    // starts anything.
    TRecordingRunTime runTime;
    TZorvComboBox *c = NewCombo(QStringLiteral("A\r\nB\r\nC"));
    c->SetIsUnfolded(true);
    // The target stands far from the box, out of the way of the unfolded rows.
    AimEvents(c, New(QStringLiteral("Label"), QPointF(500, 400)), {QStringLiteral("atClick")});
    // The preview loads the page again from its saved data, so the component is looked up anew by
    // its ID and the old pointer is given up.
    const QString id = c->ID();
    // A failed ASSERT inside a helper only leaves the helper; the macro makes it end the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(EnterPreview());
    c = qobject_cast<TZorvComboBox *>(Com(id));
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->IsUnfolded());
    const QRectF rowB = c->Links().Items(2)->Area().Coords;
    ASSERT_FALSE(rowB.isEmpty()) << "drawn rows have their areas";
    PressAt(c, rowB.center());
    EXPECT_EQ(c->SelectedIndex(), 2);
    EXPECT_EQ(c->Items()[c->SelectedIndex()], QStringLiteral("B"));
    EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("1:atClick")}) << "B's entry, not C's";
    // Emptied so that the next comparison sees the second press alone.
    runTime.Started.clear();
    // Half the closed height down is on the box itself, above the rows.
    PressAt(c, QPointF(10, c->BaseHeight() / 2));
    EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("3:atClick")}) << "the closed box's entry";
    LeavePreview();
}

TEST_F(ListKinds, NarrowComboBoxDropsDividerThenArrow)
{
    struct Case
    {
        // 15 is the last width without an arrow and 16 the first with one.
        float Width;
        bool Arrow, Divider;
    } cases[] = {{15, false, false}, {16, true, false}, {20, true, false}, {40, true, true}};
    for (const Case &k : cases) {
        // A fresh page for each width leaves a single box at this spot.
        Open(MtWeb, McWireframe);
        TZorvComboBox *c = NewCombo(QStringLiteral("A"));
        // The minimum is lowered first, so that it cannot hold the box wider than the case asks
        // for.
        c->SetMinSize(QSizeF(1, 1));
        c->SetWidth(k.Width);
        c->SetIsSelected(false);
        const QImage img = Render(QRectF(20, 20, k.Width, c->Height()));
        // At width 40 the arrow band covers columns 26 to 33; at 16 the max and min keep it at
        // columns 2 to 9, clear of the left frame.
        const int W = int(k.Width), H = int(c->Height());
        // Inside the frame, away from the caption: the arrow's column band and the divider's column.
        EXPECT_EQ(DarkPixels(img, QRect(std::max(2, W - 14), 4, std::min(8, W - 4), H - 8)) > 0, k.Arrow) << W;
        // At width 16 the column W - 20 would be -4, outside the image. More than half the height
        // must be dark, which tells a divider from a stray stroke.
        if (W > 24)
            EXPECT_EQ(DarkPixels(img, QRect(W - 20, 3, 1, H - 6)) > H / 2, k.Divider) << W;
    }
}

TEST_F(ListKinds, ListStripesAndSeparatorsRunBelowTheLastLine)
{
    auto *list = qobject_cast<TZorvList *>(New(QStringLiteral("List"), QPointF(20, 20)));
    list->SetMultilineText(QStringLiteral("One\r\nTwo"));
    list->SetIsInterlace(true);
    list->SetShowSeparator(true);
    // This selects a row of the list; SetIsSelected below is about the component as selected in
    // the editor.
    list->SetSelectedIndex(0);
    list->SetIsSelected(false);
    const QImage img = Render(QRectF(20, 20, list->Width(), list->Height()));
    // Row n starts at 1 + n * ih, below the frame pixel. With rows of 25 pixels the middle of slot
    // 3 is 1 + 75 + 12 = 88, and the separator above row 5 is at 125, one pixel before that row's
    // top at 126.
    const int ih = int(list->ItemHeightValue());
    // Slot 3 (the fourth, no line) is a stripe; a separator under slot 5.
    EXPECT_EQ(img.pixel(100, 1 + 3 * ih + ih / 2), qRgb(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(img.pixel(100, 1 + 2 * ih + ih / 2), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(100, 5 * ih), qRgb(0x66, 0x66, 0x66)) << "the line above row 5's top";
    EXPECT_EQ(img.pixel(100, 1 + ih / 2), qRgb(0x41, 0xC7, 0xDB)) << "the selected row";
}

TEST_F(ListKinds, ListScrollBarTakesFourteenPixelsOfTheText)
{
    auto *list = qobject_cast<TZorvList *>(New(QStringLiteral("List"), QPointF(20, 20)));
    list->SetMultilineText(QStringLiteral("Wide"));
    list->SetTextHAlign(HaRight);
    // No row is selected, so the text stands on the plain background.
    list->SetSelectedIndex(-1);
    list->SetIsSelected(false);
    // The text is right-aligned: where its ink starts moves with its right edge (the bar is drawn at the right).
    auto leftmostInk = [&] {
        const QImage img = Render(QRectF(20, 20, list->Width(), list->ItemHeightValue()));
        // Columns are searched from the left, so the first dark pixel gives the text's left edge.
        // Three pixels are skipped at the left, top and bottom to miss the frame.
        for (int x = 3; x < img.width(); ++x)
            for (int y = 3; y < img.height() - 3; ++y)
                if (qGray(img.pixel(x, y)) < 128)
                    return x;
        // Without any ink both calls would give -1, a difference of 0, and the check for 14 would
        // fail.
        return -1;
    };
    const int plain = leftmostInk();
    list->SetShowVerticalScrollBar(true);
    const int withBar = leftmostInk();
    EXPECT_NEAR(plain - withBar, 14, 1);
}

TEST_F(ListKinds, TableViewMarkersIgnoreCaseAndTheRowHeightBoundsTheIcon)
{
    struct Case
    {
        const char *Line;
        int Picture;
        const char *Text;
    } cases[] = {{"Folder2 -P", 1, "Folder2 "}, {"Folder2 -p", 1, "Folder2 "}, {"Next ->", 6, "Next "},
                 {"Done -V", 0, "Done "},       {"Keep -x", -1, "Keep -x"},     {"  Plain  ", -1, "Plain"}};
    for (const Case &c : cases) {
        QString text;
        // The return value is the picture's index, or -1 without a known marker. A marker is cut
        // off but the blank before it stays: "Folder2 -P" gives 1 and "Folder2 ". An unknown one
        // such as "-x" remains part of the text, and a plain line is trimmed on both sides.
        EXPECT_EQ(TZorvTableView::SplitAccessory(QString::fromLatin1(c.Line), text), c.Picture) << c.Line;
        EXPECT_EQ(text, QString::fromLatin1(c.Text)) << c.Line;
    }
    auto *table = qobject_cast<TZorvTableView *>(New(QStringLiteral("TableView")));
    EXPECT_EQ(table->IconSizeValue(), 24.f);
    // Nine rows of 36.5 make 328.5, and the component's height drops the fraction: 328.
    EXPECT_EQ(table->Height(), std::trunc(9 * 36.5f));
    TRange lower(20, 16, 180, 1);
    table->SetItemHeight(&lower);
    // The icon may not be higher than its row: 24 is held to 20, and the range's maximum follows.
    // The limit does not overwrite the stored size, so 24 returns once the rows are 40 high.
    EXPECT_EQ(table->IconSizeValue(), 20.f);
    EXPECT_EQ(table->IconSize()->Max(), 20.f);
    TRange higher(40, 16, 180, 1);
    table->SetItemHeight(&higher);
    EXPECT_EQ(table->IconSizeValue(), 24.f) << "the stored icon size comes back";
}

TEST_F(ListKinds, MenuLinesReadAsTheirMarkupSays)
{
    struct Case
    {
        const char *Line;
        bool Separator, Disabled;
        TMenuLine::TMark Mark;
        bool Submenu;
        const char *Caption, *Shortcut;
    } cases[] = {
        {"New,Ctrl+N", false, false, TMenuLine::None, false, "New", "Ctrl+N"},
        {"Save As >", false, false, TMenuLine::None, true, "Save As ", ""},
        {"---", true, false, TMenuLine::None, false, "", ""},
        {"=", true, false, TMenuLine::None, false, "", ""},
        {"", true, false, TMenuLine::None, false, "", ""},
        {"-=", false, false, TMenuLine::None, false, "-=", ""},
        {"o Item1", false, false, TMenuLine::Radio, false, "Item1", ""},
        {"X Toggle Item", false, false, TMenuLine::Check, false, "Toggle Item", ""},
        {"-Disabled Item-", false, true, TMenuLine::None, false, "Disabled Item", ""},
        {"-o A-", false, true, TMenuLine::Radio, false, "A", ""},
        {",x", false, false, TMenuLine::None, false, ",", "x"},
    };
    for (const Case &c : cases) {
        // Dashes around a line disable it and the mark is read from what they enclose: "-o A-" is
        // a disabled radio item "A". A line of dashes, a lone "=" and an empty line separate, but
        // the mixed "-=" is an ordinary caption. A comma in first place stays as the caption, with
        // the shortcut after it.
        const TMenuLine m = TZorvMenu::ParseLine(QString::fromLatin1(c.Line));
        EXPECT_EQ(m.Separator, c.Separator) << c.Line;
        EXPECT_EQ(m.Disabled, c.Disabled) << c.Line;
        EXPECT_EQ(m.Mark, c.Mark) << c.Line;
        EXPECT_EQ(m.Submenu, c.Submenu) << c.Line;
        // The texts of a separator are not compared, only its flags.
        if (!c.Separator) {
            EXPECT_EQ(m.Caption, QString::fromLatin1(c.Caption)) << c.Line;
            EXPECT_EQ(m.Shortcut, QString::fromLatin1(c.Shortcut)) << c.Line;
        }
    }
    auto *menu = qobject_cast<TZorvMenu *>(New(QStringLiteral("Menu")));
    EXPECT_EQ(menu->Items().size(), 10);
    EXPECT_EQ(menu->ItemHeightValue(), 25.f);
    // Eight of the ten lines are captions of 25 pixels, so the height is 200 + 2 = 202.
    EXPECT_EQ(menu->Height(), 8 * 25.f + 2) << "two one-pixel separator rows";
}

TEST_F(ListKinds, StoredPagesWithoutTheirElementsReadTheTableDefaults)
{
    // The first three controls have no properties at all and the box has only its unfolded state,
    // so the values read below come from the loading defaults.
    LoadWith(QStringLiteral(
        "<control controlID=\"l\" controlTypeID=\"List\" x=\"0\" y=\"0\" w=\"100\" h=\"100\"><controlProperties/></control>"
        "<control controlID=\"m\" controlTypeID=\"Menu\" x=\"0\" y=\"120\" w=\"100\" h=\"100\"><controlProperties/></control>"
        "<control controlID=\"t\" controlTypeID=\"TableView\" x=\"200\" y=\"0\" w=\"100\" h=\"100\"><controlProperties/></control>"
        "<control controlID=\"c\" controlTypeID=\"ComboBox\" x=\"200\" y=\"200\" w=\"100\" h=\"30\"><controlProperties>"
        "<unfolded>True</unfolded></controlProperties></control>"));
    auto *l = qobject_cast<TZorvList *>(Com(QStringLiteral("l")));
    auto *m = qobject_cast<TZorvMenu *>(Com(QStringLiteral("m")));
    auto *t = qobject_cast<TZorvTableView *>(Com(QStringLiteral("t")));
    auto *c = qobject_cast<TZorvComboBox *>(Com(QStringLiteral("c")));
    ASSERT_TRUE(l && m && t && c);
    // A new list's rows (those of 10 pixels drew the text over the separator lines).
    EXPECT_EQ(l->ItemHeightValue(), 25.f);
    EXPECT_FALSE(l->IsInterlace());
    // The height depends on the installed font, so only a range can be expected.
    EXPECT_GT(m->ItemHeightValue(), 6.f) << "measured from the font";
    EXPECT_LT(m->ItemHeightValue(), 40.f);
    // A stored table without a row height gets 48, not the 36.5 of a new one.
    EXPECT_EQ(t->ItemHeightValue(), 48.f);
    EXPECT_EQ(t->IconSizeValue(), 24.f);
    EXPECT_TRUE(t->ShowSeparator());
    EXPECT_TRUE(c->IsUnfolded());
    // The stored h of 30 is not taken as the closed height of an unfolded box.
    EXPECT_EQ(c->BaseHeight(), 24.f) << "the catalogue's height for an unfolded box without one";
}

TEST_F(ListKinds, HandMadePageSavesBackByteForByte)
{
    const QString page =
        QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/list_kinds.xml"))).remove(u'\n');
    ASSERT_FALSE(page.isEmpty());
    LoadWith(page);
    auto *c = qobject_cast<TZorvComboBox *>(Com(QStringLiteral("combo")));
    auto *l = qobject_cast<TZorvList *>(Com(QStringLiteral("list")));
    auto *t = qobject_cast<TZorvTableView *>(Com(QStringLiteral("table")));
    auto *m = qobject_cast<TZorvMenu *>(Com(QStringLiteral("menu")));
    ASSERT_TRUE(c && l && t && m && Com(QStringLiteral("bar")));
    // Reading some stored values first shows that they were really loaded, and not merely carried
    // through to the saved text.
    EXPECT_TRUE(c->IsUnfolded());
    EXPECT_EQ(c->Status(), MsDisabled);
    EXPECT_EQ(c->BaseHeight(), 30.f);
    EXPECT_TRUE(l->IsInterlace());
    EXPECT_EQ(l->ItemHeightValue(), 30.f);
    EXPECT_EQ(t->IconColor(), 0xFF112233u);
    EXPECT_EQ(m->SeparatorColor(), 0xFF445566u);
    EXPECT_EQ(Comparable(Saved()), Comparable(page));
}

TEST_F(ListKinds, PopupMenuHoldsAMenuOrOnPhonesAListWithoutStripes)
{
    for (const TZorvPlatform platform : {MtWeb, MtMobile}) {
        // The content is chosen by the project's platform, so the project is opened again before
        // the popup is made.
        Open(platform, McWireframe);
        auto *popup = dynamic_cast<TZorvPopupMenu *>(New(QStringLiteral("PopupMenu")));
        ASSERT_TRUE(popup);
        TZorvComponent *content = popup->Menu();
        ASSERT_TRUE(content) << int(platform);
        if (platform == MtWeb) {
            EXPECT_TRUE(qobject_cast<TZorvMenu *>(content));
        } else {
            auto *list = qobject_cast<TZorvList *>(content);
            // The cast gives null for any other class, so this also proves that the phone's
            // content is a list.
            ASSERT_TRUE(list);
            EXPECT_FALSE(list->IsInterlace());
            EXPECT_EQ(list->SelectedColor(), 0x0FFFFFFFu);
        }
    }
}
