/*
 * Checks components that carry text: their defaults per platform, how they size themselves to
 * their text, which directions they may be resized in and what they read from stored pages. Most
 * expected sizes are differences or simple sums, since the measured width of a text depends on the
 * font. Where a size is checked after a change, something has to trigger a new measurement first:
 * setting the text again, asking for a measurement or rendering.
 */
#include "KindsFixture.h"

#include <kinds/UZorvComTextKinds.h>

#include <components/UZorvKeptXml.h>

class TextKinds : public KindsFixture
{
};

TEST_F(TextKinds, NewButtonTakesThePlatformsSizeAndRadius)
{
    // The expected look per platform: mobile gets the larger button and radius, web and desktop
    // share the smaller ones.
    struct Case
    {
        TZorvPlatform Platform;
        QSizeF Size;
        float Radius;
    };
    for (const Case &c : {Case{MtMobile, {120, 48}, 6}, Case{MtWeb, {70, 28}, 4}, Case{MtDesktop, {70, 28}, 4}}) {
        Open(c.Platform, McWireframe);
        auto *b = qobject_cast<TZorvButton *>(New(QStringLiteral("Button")));
        ASSERT_TRUE(b);
        EXPECT_EQ(QSizeF(b->Width(), b->Height()), c.Size) << int(c.Platform);
        EXPECT_EQ(b->Radius()->Value(), c.Radius);
        // A new button's radius is a plain length. Percent mode applies to stored buttons without
        // the flag, as a later test shows.
        EXPECT_FALSE(b->RadiusIsPercent());
        EXPECT_EQ(b->Text(), QStringLiteral("OK"));
        EXPECT_EQ(b->BorderColor(), 0xFF666666u);
        EXPECT_EQ(b->ThicknessValue(), 1.f);
        EXPECT_EQ(b->Thickness()->Max(), 16.f);
    }
}

TEST_F(TextKinds, ButtonAutoSizeAddsMarginsAndTheBorderTwice)
{
    // The margins add 12 to the width and 7 to the height, and the border adds twice its thickness
    // of 3. So 20 + 12 + 6 = 38 and 14 + 7 + 6 = 27; without the border it is 32 by 21.
    EXPECT_EQ(TZorvButton::AutoSizeFor(QSizeF(20, 14), true, 3), QSizeF(38, 27));
    EXPECT_EQ(TZorvButton::AutoSizeFor(QSizeF(20, 14), false, 3), QSizeF(32, 21));
    // On the canvas: auto-size follows a text change, and the border grows it by twice its thickness.
    auto *b = qobject_cast<TZorvButton *>(New(QStringLiteral("Button")));
    b->SetIsAutoSize(true);
    b->SetMultilineText(QStringLiteral("Send"));
    const QSizeF withBorder(b->Width(), b->Height());
    b->SetBorderVisible(false);
    // The same text is set again to have the button measured without its border.
    b->SetMultilineText(QStringLiteral("Send"));
    // A new button's border is 1 thick, so losing it takes 2 off each dimension.
    EXPECT_EQ(withBorder - QSizeF(b->Width(), b->Height()), QSizeF(2, 2));
    EXPECT_GT(b->Width(), 12 + 20);
}

TEST_F(TextKinds, ClearedTextStaysEmptyOnAButtonAndComesBackOnTheOthers)
{
    // AfterClear is the text expected once the component has been emptied: nothing for a button,
    // the kind's default text for the others.
    struct Case
    {
        const char *Type;
        QString AfterClear;
    };
    for (const Case &c : {Case{"Button", QString()}, Case{"Label", QStringLiteral("Label")},
                          Case{"Link", QStringLiteral("Link")}, Case{"BigTitle", QStringLiteral("Title")}}) {
        auto *t = qobject_cast<TZorvTextComponent *>(New(QString::fromLatin1(c.Type)));
        ASSERT_TRUE(t);
        // A different text goes in first, so that the default seen afterwards was really restored
        // and not simply never changed.
        t->SetMultilineText(QStringLiteral("x"));
        t->SetMultilineText(QString());
        EXPECT_EQ(t->Text(), c.AfterClear) << c.Type;
    }
}

// With automatic text colour on, a white button gets black text and a dark blue one white text.
TEST_F(TextKinds, AutoTextColourFollowsTheButtonsColour)
{
    auto *b = qobject_cast<TZorvButton *>(New(QStringLiteral("Button")));
    b->SetIsAutoTextColor(true);
    b->SetColor(0xFFFFFFFF);
    EXPECT_EQ(b->DrawnTextColor(), 0xFF000000u);
    b->SetColor(0xFF000080);
    EXPECT_EQ(b->DrawnTextColor(), 0xFFFFFFFFu);
    b->SetButtonStatus(BsSelected);
    // Selecting the button must not change the text colour worked out from its own colour.
    EXPECT_EQ(b->DrawnTextColor(), 0xFFFFFFFFu);
}

TEST_F(TextKinds, ANewTitleIsAsLargeAsTheCatalogueHasIt)
{
    const struct
    {
        TZorvPlatform Platform;
        // The label's default text size, which differs by platform. The title is 40 on all three.
        int Label;
    } cases[] = {{MtWeb, 14}, {MtMobile, 14}, {MtDesktop, 12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Platform));
        Open(c.Platform, McWireframe);
        auto *title = qobject_cast<TZorvTextComponent *>(New(QStringLiteral("BigTitle")));
        auto *label = qobject_cast<TZorvTextComponent *>(New(QStringLiteral("Label")));
        ASSERT_TRUE(title && label);
        EXPECT_EQ(title->TextSize(), 40);
        EXPECT_FALSE(title->UseDefaultTextSize()) << "its size is its own, not the page's default";
        EXPECT_EQ(label->TextSize(), c.Label);
        EXPECT_TRUE(label->UseDefaultTextSize());
        // Measured with its size: taller than a label of the same text.
        label->SetMultilineText(title->Text());
        // The heights are compared after a render, once the label has its new text.
        Render(QRectF(0, 0, 10, 10));
        // The sizes are 40 against 14 or 12, a ratio of about 2.9 or 3.3. Asking for more than
        // double leaves room for font rounding.
        EXPECT_GT(title->Height(), 2 * label->Height());
    }
}

// A component sized to its text offers no resize directions at all. With auto-size off, a label
// can be resized both ways, a link or a title just in width.
TEST_F(TextKinds, LabelsLinksAndTitlesResizeOnlyWhenNotAutoSized)
{
    for (const char *type : {"Label", "Link", "BigTitle"}) {
        TZorvComponent *c = New(QString::fromLatin1(type));
        EXPECT_TRUE(c->IsAutoSize()) << type;
        EXPECT_TRUE(c->SizeModes().IsEmpty()) << type;
        c->SetIsAutoSize(false);
        const bool label = QLatin1String(type) == QLatin1String("Label");
        EXPECT_EQ(c->SizeModes().Contains(SmVert), label) << type;
        EXPECT_TRUE(c->SizeModes().Contains(SmHori)) << type;
    }
    TZorvComponent *locked = New(QStringLiteral("Label"));
    locked->SetSizeLocked(true);
    locked->SetIsAutoSize(false);
    // The size lock outweighs auto-size: switching auto-size off does not bring the directions
    // back.
    EXPECT_TRUE(locked->SizeModes().IsEmpty());
}

// Loads a button with a radius but no flag saying how to read it, plus two unreadable values.
TEST_F(TextKinds, OldButtonWithoutPercentFlagLoadsInPercentModeClamped)
{
    LoadWith(QStringLiteral(
        R"(<control controlID="b" controlTypeID="Button" x="0" y="0" w="200" h="100" zOrder="0"><controlProperties>)"
        R"(<radius>150</radius><buttonStatus>NoSuchStatus</buttonStatus><thickness>x1</thickness></controlProperties></control>)"));
    auto *b = qobject_cast<TZorvButton *>(Com(QStringLiteral("b")));
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->RadiusIsPercent());
    // Without the flag, 150 is read as a percentage and limited to 100.
    EXPECT_EQ(b->Radius()->Value(), 100.f);
    // At 100 percent the radius is half the shorter side: the button is 200 by 100, which gives
    // 50.
    EXPECT_EQ(b->UsedRadius(), 50.f);
    // A garbled element reads its default and spares the rest.
    EXPECT_EQ(b->ButtonStatus(), BsNormal);
    EXPECT_EQ(b->ThicknessValue(), 1.f);
}

// Read from a page, a button sized to its text measures once its whole element is read: with the
// border thickness the element holds, not the one it had before reading it.
TEST_F(TextKinds, AutoSizedButtonReadFromAPageMeasuresWithItsStoredThickness)
{
    LoadWith(QStringLiteral(
        R"(<control controlID="b" controlTypeID="Button" x="0" y="0" w="200" h="100" zOrder="0"><controlProperties>)"
        R"(<basic borderVisible="True" isAutoSize="True"/><textSet><text>Send</text></textSet>)"
        R"(<thickness>5</thickness></controlProperties></control>)"));
    auto *b = qobject_cast<TZorvButton *>(Com(QStringLiteral("b")));
    ASSERT_TRUE(b);
    ASSERT_EQ(b->ThicknessValue(), 5.f);
    // The size as read, with a border of 5 included. It is taken before the border is switched off
    // for comparison.
    const QSizeF read(b->Width(), b->Height());
    b->SetBorderVisible(false);
    b->SetIsNeedMeasureSize(true);
    // Twice the stored thickness of 5 is 10. Measuring too early, with the default thickness of 1,
    // would give a difference of 2.
    EXPECT_EQ(read - QSizeF(b->Width(), b->Height()), QSizeF(10, 10));
}

// Reading keeps the stored size of a text kind not sized to its text (a button without the flag is
// not: its default is off), and measures one that is.
TEST_F(TextKinds, ReadingKeepsTheStoredSizeUnlessSizedToTheText)
{
    struct Case
    {
        const char *Type;
        const char *Properties; // the element's "controlProperties", none when empty
        // True when the size read must differ from the stored 97 by 61, false when it must be
        // exactly that.
        bool Measured;
    };
    const Case cases[] = {
        {"Button", "", false},
        {"Button", "<basic isAutoSize=\"False\"/>", false},
        {"Button", "<basic isAutoSize=\"True\"/>", true},
        {"Label", "<basic isAutoSize=\"False\"/>", false},
        {"Label", "<basic isAutoSize=\"True\"/>", true},
        {"Label", "", true}, // a label's default is on
        {"BigTitle", "<basic isAutoSize=\"False\"/>", false},
        {"TextInput", "<basic isAutoSize=\"False\"/>", false},
    };
    for (const Case &c : cases) {
        // An empty string means no properties element at all, which tests the kind's own default
        // for auto-size and not an empty setting.
        const QString props = *c.Properties ? QStringLiteral("<controlProperties>%1</controlProperties>")
                                                  .arg(QString::fromLatin1(c.Properties))
                                            : QString();
        // Both values go in with one arg call, so a percent sign inside the properties would not
        // be taken for a placeholder.
        LoadWith(QStringLiteral(R"(<control controlID="c" controlTypeID="%1" x="0" y="0" w="97" h="61" zOrder="0">%2</control>)")
                     .arg(QString::fromLatin1(c.Type), props));
        TZorvComponent *com = Com(QStringLiteral("c"));
        ASSERT_TRUE(com) << c.Type;
        const QSizeF read(com->Width(), com->Height());
        // The two sides must agree: a measured component has left 97 by 61, and one that is not
        // measured still has it.
        EXPECT_EQ(read == QSizeF(97, 61), !c.Measured) << c.Type << " " << c.Properties;
        // What it read stays when it is measured again.
        qobject_cast<TZorvTextComponent *>(com)->SetIsNeedMeasureSize(true);
        // Measuring again must change nothing. A stored size is not overwritten later, and a
        // measured one was already final after reading.
        EXPECT_EQ(QSizeF(com->Width(), com->Height()), read) << c.Type << " " << c.Properties;
    }
}

// Every stored child unlike its default, and attributes and children no part
// of the program reads: the page saves back byte for byte.
TEST_F(TextKinds, HandMadePageSavesBackByteForByte)
{
    const QString page = QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/text_kinds.xml"))).remove(u'\n');
    ASSERT_FALSE(page.isEmpty());
    LoadWith(page);
    // All four components have to be present before the comparison, so a failed load is reported
    // by ID and not as a long text difference.
    for (const char *id : {"button", "label", "link", "title"})
        ASSERT_TRUE(Com(QString::fromLatin1(id))) << id;
    auto *b = qobject_cast<TZorvButton *>(Com(QStringLiteral("button")));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->ButtonStatus(), BsFocused);
    EXPECT_TRUE(b->IsAutoTextColor());
    EXPECT_EQ(b->ThicknessValue(), 3.f);
    // The content that no component reads is held on the component itself. Without it, the saved
    // page below would lack those parts.
    EXPECT_TRUE(b->KeptXml());
    EXPECT_EQ(Comparable(Saved()), Comparable(page));
}
