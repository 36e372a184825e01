/*
 * Checks the text side of a component: its default text, the items made from its lines, the
 * selection, the font settings, their XML form and the check box and radio icons. Most tests use a
 * small list-like subclass that refreshes its items when the text changes and records the
 * selections it is told of. The icon tests paint into images and measure pixels. The last tests
 * read stored XML, change one setting at a time and write it again, to see which stored values
 * stand and which are measured anew.
 */
#include "ComTestSupport.h"

#include <components/UZorvTextComponent.h>
#include <foundation/HalvikFonts.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>

#include <QDir>
#include <QFontDatabase>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <functional>
#include <sstream>

using namespace comtest;

namespace {

/** A list-like kind: one item per line, publishing its text and selection. */
class TTestListCom : public TZorvTextComponent
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ GetText WRITE SetText)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
public:
    TTestListCom(TZorvGroupBase *AGroup, const QString &AType = QStringLiteral("Label"))
        : TZorvTextComponent(AGroup, -1, nullptr, AType)
    {
    }
    // The values the selection hook received, in order. An empty list shows that the hook was not
    // called, which the index alone could not tell.
    QList<int> SelectedCalls;

protected:
    // Refreshes the items on each text change; the tests on lines, links and entries rest on this.
    void DoSetText(const QString &) override { UpdateTextItems(0, true); }
    // Records the value after clamping: asked for 5 among three items, it gets 2.
    void DoSetSelectedIndex(int AValue) override { SelectedCalls << AValue; }
};

class TextComponent : public CatalogueSuite
{
protected:
    // Builds the component in the root group and then takes it out again. A graphics item deletes
    // its children, so a component still parented there would have two owners: the group and the
    // returned pointer.
    std::unique_ptr<TTestListCom> MakeList(const QString &AType = QStringLiteral("Label"))
    {
        auto com = std::make_unique<TTestListCom>(Root.get(), AType);
        Root->RemoveItem(com.get()); // the test owns it
        com->setParentItem(nullptr);
        return com;
    }
};

} // namespace

TEST_F(TextComponent, NewComponentShowsItsTypeIdUnderEnglishAndTheTitleUnderChinese)
{
    auto english = MakeList(QStringLiteral("Label"));
    EXPECT_EQ(english->Text(), QStringLiteral("Label"));

    // The text services are shared by all components, so they are saved here and put back before
    // the check; otherwise later tests would run with the Chinese setting.
    const TComModelTextServices saved = TZorvComModelManager::TextServices();
    // Replaces the language answer alone and passes the other three services on unchanged.
    TZorvComModelManager::SetTextServices(
        {saved.MessageText, [] { return true; }, saved.PinyinInitials, saved.BuiltInTexts});
    auto chinese = MakeList(QStringLiteral("Label"));
    // The default text was chosen when the component was built, so restoring the services does not
    // change it.
    TZorvComModelManager::SetTextServices(saved);
    EXPECT_EQ(chinese->Text(), QStringLiteral("Title of msgComTitleLabel"));
}

TEST_F(TextComponent, EmptyTextAfterATextGivesTheDefaultText)
{
    auto com = MakeList();
    com->SetText(QStringLiteral("Hello"));
    EXPECT_EQ(com->Text(), QStringLiteral("Hello"));
    // The empty text is not kept: the type id shown at creation returns.
    com->SetText(QString());
    EXPECT_EQ(com->Text(), QStringLiteral("Label"));
}

TEST_F(TextComponent, ItemsFollowTheLinesWithALinkAndAnEntryEach)
{
    auto com = MakeList();
    com->SetText(QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_EQ(com->Items(), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    // Asserted rather than expected, because the checks below index into both lists.
    ASSERT_GE(com->Links().Count(), 3);
    ASSERT_GE(com->InteractiveEntries().Count(), 3);
    EXPECT_EQ(com->Links().Items(1)->Title, QStringLiteral("two"));
    EXPECT_EQ(com->InteractiveEntries().Items(2)->Title, QStringLiteral("three"));

    com->SetText(QStringLiteral("only"));
    // Going from three lines to one also drops the surplus links and entries.
    EXPECT_EQ(com->Links().Count(), 1);
    EXPECT_EQ(com->InteractiveEntries().Count(), 1);
}

TEST_F(TextComponent, SelectedIndexIsClampedToTheItems)
{
    auto com = MakeList();
    com->SetText(QStringLiteral("a\r\nb\r\nc"));
    // Setting the text may already have reported a selection; start from an empty record.
    com->SelectedCalls.clear();
    com->SetSelectedIndex(5);
    EXPECT_EQ(com->SelectedIndex(), 2);
    EXPECT_EQ(com->SelectedCalls, QList<int>{2});

    com->SetItems({});
    com->SelectedCalls.clear();
    com->SetSelectedIndex(5);
    // With no items there is no last index to clamp to, so the index is -1 and the hook stays
    // silent.
    EXPECT_EQ(com->SelectedIndex(), -1);
    EXPECT_TRUE(com->SelectedCalls.isEmpty());
}

TEST_F(TextComponent, LineSpacingRoundsHalvesToEven)
{
    // 19 * 1.5 = 28.5 goes down to 28, while 17 * 1.5 = 25.5 goes up to 26. Rounding halves
    // upwards would give 29 for the first.
    EXPECT_EQ(TZorvTextComponent::LineSpacingFor(19, 1.5f), 28.0f);
    EXPECT_EQ(TZorvTextComponent::LineSpacingFor(17, 1.5f), 26.0f);
    EXPECT_EQ(TZorvTextComponent::LineSpacingFor(19, 1.0f), 19.0f);
}

TEST_F(TextComponent, BlankTextsAndEmptyLines)
{
    // The ideographic space U+3000 counts as blank, as do line breaks and the plain space.
    EXPECT_TRUE(TZorvTextComponent::IsBlankText(QStringLiteral("\r\n \u3000\r\n")));
    EXPECT_FALSE(TZorvTextComponent::IsBlankText(QStringLiteral("\r\nx")));
    QString t = QStringLiteral("a\r\n\r\nb\r\n");
    TZorvTextComponent::RemoveEmptyLines(t);
    // The empty line in the middle goes, and so does the line break at the end.
    EXPECT_EQ(t, QStringLiteral("a\r\nb"));
}

TEST_F(TextComponent, FontStylesTextForm)
{
    EXPECT_EQ(FontStylesToString({}), QStringLiteral("[]"));
    // The names are written in a fixed order, whatever the order in the list.
    EXPECT_EQ(FontStylesToString({TFontStyle::fsStrikeOut, TFontStyle::fsBold}), QStringLiteral("[fsBold,fsStrikeOut]"));
    // Reading ignores case and spaces and skips names it does not know.
    EXPECT_EQ(FontStylesFromString(QStringLiteral("[fsitalic, nonsense,fsBold]")),
              (TFontStyles{TFontStyle::fsItalic, TFontStyle::fsBold}));
}

TEST_F(TextComponent, TextSetSurvivesAWriteAndARead)
{
    auto com = MakeList();
    // "&" is special in XML, "%" and "+" in URL coding, and the line break must survive too: a
    // missing or doubled escape would show up here.
    com->SetText(QStringLiteral("R&D\r\n50% + more"));
    com->SetTextColor(0xFF123456);
    com->SetTextSize(18);
    com->SetTextHAlign(HaRight);
    com->SetTextVAlign(VaBottom);
    com->SetTextWordWrap(false);
    com->SetTextFontStyles({TFontStyle::fsUnderline});
    // Comes after the text, since the index is clamped to the items; two lines make 1 valid.
    com->SetSelectedIndex(1);

    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("control");
    com->PropertyToXML(node);
    pugi::xml_node textSet = node.child("controlProperties").child("textSet");
    ASSERT_TRUE(textSet);
    EXPECT_STREQ(textSet.attribute("textAlign").value(), "HaRight");
    // The colour is stored as an unsigned decimal number: 0xFF123456 is 4279383126. Read as a
    // signed 32-bit number it would be out of range.
    EXPECT_STREQ(textSet.attribute("textColor").value(), "4279383126");
    EXPECT_STREQ(textSet.attribute("textStyles").value(), "[fsUnderline]");
    EXPECT_TRUE(textSet.child("font"));

    auto back = MakeList();
    back->XMLToProperty(node);
    EXPECT_EQ(back->Text(), com->Text());
    EXPECT_EQ(back->TextColor(), 0xFF123456u);
    EXPECT_EQ(back->TextSize(), 18);
    EXPECT_EQ(back->TextHAlign(), HaRight);
    EXPECT_EQ(back->TextVAlign(), VaBottom);
    EXPECT_FALSE(back->TextWordwrap());
    EXPECT_TRUE(back->TextFontStyles().contains(TFontStyle::fsUnderline));
    EXPECT_EQ(back->SelectedIndex(), 1);
}

TEST_F(TextComponent, UnknownAlignmentNamesReadAsTheirDefaults)
{
    auto com = MakeList();
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("control");
    com->PropertyToXML(node);
    pugi::xml_node textSet = node.child("controlProperties").child("textSet");
    textSet.attribute("textAlign").set_value("Sideways");
    textSet.attribute("textVAlign").set_value("Sideways");
    // Moves the alignment away from the expected value, so that HaLeft can come from the read
    // alone.
    com->SetTextHAlign(HaCenter);
    com->XMLToProperty(node);
    EXPECT_EQ(com->TextHAlign(), HaLeft);
    EXPECT_EQ(com->TextVAlign(), VaMiddle);

    // a missing textSet reads the defaults; the element stays as it was
    node.child("controlProperties").remove_child("textSet");
    // Both snapshots are raw text of the whole node, so an element or attribute added while
    // reading would show as a difference.
    std::ostringstream before, after;
    node.print(before, "", pugi::format_raw);
    com->XMLToProperty(node);
    node.print(after, "", pugi::format_raw);
    EXPECT_EQ(after.str(), before.str());
    // The default for a missing size is 12, not the 14 that a new component starts with.
    EXPECT_EQ(com->TextSize(), 12);
    EXPECT_EQ(com->TextColor(), 0xFF000000u);
}

TEST_F(TextComponent, TextInputUsesMultilineTextWhenPublished)
{
    auto com = MakeList();
    // The subclass declares a MultilineText property and the plain component below does not; that
    // property decides which name the text input uses.
    EXPECT_TRUE(com->IsMultilineText());
    EXPECT_EQ(com->GetTextPropName(), QStringLiteral("MultilineText"));
    TZorvTextComponent plain(Root.get(), -2, nullptr, QStringLiteral("Label"));
    EXPECT_FALSE(plain.IsMultilineText());
    EXPECT_EQ(plain.GetTextPropName(), QStringLiteral("Text"));
}

TEST_F(TextComponent, PageFontSizeWins)
{
    Context.FPageFontSize = 20;
    auto com = MakeList();
    EXPECT_EQ(com->TextSize(), 20);
    // Zero means the page sets no size. The size is taken at construction, hence a new component
    // for the second check.
    Context.FPageFontSize = 0;
    auto other = MakeList();
    EXPECT_EQ(other->TextSize(), 14); // mobile default
}

namespace {

// Width of the vertical stroke at the left edge of the icon, counted on row y.
int StrokeWidth(const QImage &img, int y, int fromX)
{
    // Stops at the first pixel of grey 128 or lighter, or at the image edge. Faint smoothed edges
    // are therefore not counted, and a light pixel at fromX gives 0.
    int n = 0;
    for (int x = fromX; x < img.width() && qGray(img.pixel(x, y)) < 128; ++x)
        ++n;
    return n;
}

QImage DrawCheck(double size, bool sketch, bool checked)
{
    QImage img(40, 40, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The icon's left edge is at x = 4, which is where the stroke counts below start.
    TZorvTextComponent::_DoDrawCheckBoxIcon(p, QRectF(4, 4, size, size), 0xFF000000, checked, 1, sketch);
    // Ends the painting before the image is handed back.
    p.end();
    return img;
}

} // namespace

TEST_F(TextComponent, CheckBoxLinesThickenAboveTwentyPixels)
{
    const QImage wide = DrawCheck(24, false, true);
    const QImage narrow = DrawCheck(16, false, true);
    const QImage sketch = DrawCheck(16, true, false);
    // Saving an image does not create its folder. The files are for looking at; the checks read
    // the images in memory.
    QDir().mkpath(QStringLiteral(ZV_BINARY_DIR "/paint"));
    wide.save(QStringLiteral(ZV_BINARY_DIR "/paint/check24.png"));
    narrow.save(QStringLiteral(ZV_BINARY_DIR "/paint/check16.png"));
    EXPECT_EQ(StrokeWidth(wide, 15, 4), 2);
    EXPECT_EQ(StrokeWidth(narrow, 12, 4), 1);
    // A sketched icon has the thick line even at 16 pixels, below the limit for plain ones.
    EXPECT_EQ(StrokeWidth(sketch, 12, 4), 2);
    // the tick: its thickness across the first stroke, measured vertically at one column
    auto tickRun = [](const QImage &img, int x, int y0, int y1) {
        // Keeps the longest unbroken dark run, so separate dark spots in the column do not add up.
        // y1 itself is not visited.
        int best = 0, run = 0;
        for (int y = y0; y < y1; ++y) {
            // The limit of 160 is looser than the 128 used for the frame, so that the softened
            // edges of the slanted tick still count.
            run = qGray(img.pixel(x, y)) < 160 ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    };
    // The rows searched lie inside the frame, which spans 4 to 28 here and 4 to 20 for the narrow
    // icon, so its lines are not taken for the tick.
    EXPECT_GE(tickRun(wide, 10, 8, 26), 2);
    EXPECT_LE(tickRun(narrow, 8, 7, 18), 2);
}

TEST_F(TextComponent, DisabledRadioItemFadesToAlpha66)
{
    // The alpha is replaced and the colour channels stay as they were.
    EXPECT_EQ(TZorvTextComponent::GetDisableColor(0xFF112233), 0x66112233u);
    auto com = MakeList();
    QImage img(120, 30, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    TZorvTextComponent::_DrawRadioButton(p, com.get(), QRectF(0, 0, 120, 30), 16, true, 0xFF000000, HaLeft,
                                         TItemTextDirection::tdRight, QStringLiteral("Item"), 0xFF000000, MsDisabled,
                                         4);
    p.end();
    img.save(QStringLiteral(ZV_BINARY_DIR "/paint/radio_disabled.png"));
    // the dot is the icon colour at alpha $66 over the white icon ground
    EXPECT_NEAR(qGray(img.pixel(8, 15)), 255 - 0x66, 3);
}

#include "TextComponentTest.moc"

namespace {

/** The attributes of an element in stored order, as one line. */
QString AttrsOf(pugi::xml_node AElement)
{
    // Order and spelling both count in the result, so a font element that was merely rewritten in
    // another form does not compare equal. An element without attributes gives an empty string.
    QStringList out;
    for (pugi::xml_attribute a = AElement.first_attribute(); a; a = a.next_attribute())
        out << QStringLiteral("%1=\"%2\"").arg(QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));
    return out.join(QLatin1Char(' '));
}

} // namespace

// What a text derives on this machine (the face an empty family stands for, the
// line spacing measured from the font) is written back as the page stored it
// while the designer changed neither: a page read and written back stays as it was.
TEST_F(TextComponent, TheFontAndLineSpacingAreWrittenAsStoredUntilTheyAreEdited)
{
    struct TCase
    {
        const char *What;
        const char *Font; // the stored font element, or nothing
    };
    const TCase Cases[] = {
        {"an empty family", R"(<font family="" displayName="" postScript="" weightStyle="" weight="0" isBold="False" isItalic="False"/>)"},
        {"a font element of an older page, without attributes", "<font/>"},
        {"only a family, of a face this machine has not", R"(<font family="No%20Such%20Face"/>)"},
        {"a face in another order and spelling",
         R"(<font isItalic="False" isBold="False" weight="400" family="sans%20serif" displayName="Sans"/>)"},
    };
    // Each case takes one component through three states in turn: as read, with a new size, and
    // then with a new face as well.
    for (const TCase &c : Cases) {
        SCOPED_TRACE(c.What);
        pugi::xml_document doc;
        // The font element goes in by a single replacement, and inserted text is not searched for
        // place markers, so the "%20" in a family name stays intact.
        const QString stored =
            QStringLiteral(R"(<control><controlProperties><textSet textSize="14" lineSpacing="18" lineSpacingMultiple="1">%1<text>Hello</text></textSet></controlProperties></control>)")
                .arg(QString::fromUtf8(c.Font));
        ASSERT_TRUE(doc.load_string(stored.toUtf8().constData()));
        // A handle into doc, not a copy: doc must live as long as the comparisons below.
        const pugi::xml_node storedSet = doc.child("control").child("controlProperties").child("textSet");

        auto com = MakeList();
        com->XMLToProperty(doc.child("control"));
        pugi::xml_document out;
        pugi::xml_node written = out.append_child("control");
        com->PropertyToXML(written);
        pugi::xml_node set = written.child("controlProperties").child("textSet");
        EXPECT_EQ(AttrsOf(set.child("font")), AttrsOf(storedSet.child("font")));
        EXPECT_STREQ(set.attribute("lineSpacing").value(), "18");

        // A new size is measured anew; the face was not touched and stays as stored.
        com->SetTextSize(30);
        pugi::xml_document sized;
        com->PropertyToXML(sized.append_child("control"));
        set = sized.child("control").child("controlProperties").child("textSet");
        EXPECT_EQ(AttrsOf(set.child("font")), AttrsOf(storedSet.child("font")));
        // The stored 18 belonged to size 14; at 30 it no longer holds, though the font element
        // still does.
        EXPECT_STRNE(set.attribute("lineSpacing").value(), "18");

        // A face the designer chose is written as chosen.
        // (a face this machine has, when its font list knows one; else one it keeps by name)
        const QString was = com->TextFontFamily();
        // Stands unless the loop finds another installed family that the font manager knows. The
        // loop does not stop at a match, so the last one wins.
        QString face = QStringLiteral("Chosen Face");
        for (const QString &f : QFontDatabase::families())
            if (f != was && GetFontManager()->FindFamilyMember(f))
                face = f;
        com->SetTextFontFamily(face);
        // If the face had not really changed, the stored font would rightly be written again and
        // the next check would prove nothing.
        ASSERT_NE(com->TextFontFamily(), was);
        pugi::xml_document chosen;
        com->PropertyToXML(chosen.append_child("control"));
        // The family is stored URL-coded, with "%20" for a space, so it is decoded before it is
        // compared.
        EXPECT_EQ(URLDecodeSafe(QString::fromUtf8(chosen.child("control").child("controlProperties").child("textSet")
                                                      .child("font").attribute("family").value())),
                  com->TextFontFamily());
    }
}

// The stored line spacing stands while everything it is measured from is as read: each
// input changed measures it anew, and put back as read, the stored value stands again.
TEST_F(TextComponent, TheStoredLineSpacingFollowsEachInputOfTheMeasure)
{
    pugi::xml_document doc;
    // The styles are stored with italic before bold, so that a case below can set the same two the
    // other way round.
    ASSERT_TRUE(doc.load_string(
        R"(<control><controlProperties><textSet textSize="14" lineSpacing="18" lineSpacingMultiple="1" textStyles="[fsItalic,fsBold]"><font family="" weight="0"/><text>Hello</text></textSet></controlProperties></control>)"));
    auto com = MakeList();
    com->XMLToProperty(doc.child("control"));
    // Writes the whole component into a new document at each call, so every check sees what a save
    // would store at that moment.
    const auto spacing = [&] {
        pugi::xml_document out;
        com->PropertyToXML(out.append_child("control"));
        // Copied into a byte array because the attribute's text belongs to the local document,
        // which ends with this call.
        return QByteArray(
            out.child("control").child("controlProperties").child("textSet").attribute("lineSpacing").value());
    };
    // The starting point for all cases: untouched, the stored 18 is written.
    ASSERT_EQ(spacing(), "18");

    struct TCase
    {
        const char *What;
        std::function<void()> Change, Back;
    };
    // The styles as read, kept so that the cases can restore them.
    const TFontStyles readStyles = com->TextFontStyles();
    // Each Back returns to the value that was read, so a case starts from the same state whatever
    // ran before it.
    const TCase cases[] = {
        {"the text size", [&] { com->SetTextSize(30); }, [&] { com->SetTextSize(14); }},
        {"the font styles", [&] { com->SetTextFontStyles({TFontStyle::fsBold}); },
         [&] { com->SetTextFontStyles(readStyles); }},
        {"the same styles in another order, which is no change", [&] {
             com->SetTextFontStyles({TFontStyle::fsBold, TFontStyle::fsItalic});
         },
         [&] { com->SetTextFontStyles(readStyles); }},
        {"the line spacing multiple",
         [&] {
             // A multiple of 2 in place of the stored 1; Back sets 1 again.
             TRange r(2, 1, 10, 0.1f);
             com->SetLineSpacingMultiple(&r);
         },
         [&] {
             TRange r(1, 1, 10, 0.1f);
             com->SetLineSpacingMultiple(&r);
         }},
        {"the weight style", [&] { com->SetFontWeightStyle(QStringLiteral("No Such Style")); },
         [&] { com->SetFontWeightStyle(QString()); }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        const QString weightStyle = com->FontWeightStyle();
        c.Change();
        // Asks the component whether anything changed instead of marking it in the table.
        // Reordered styles are no change, and a weight style the component does not take would
        // leave it as read; in both cases 18 must stand.
        const bool noChange = com->FontWeightStyle() == weightStyle && com->TextSize() == 14 &&
                              com->LineSpacingMultiple()->Value() == 1 &&
                              QSet<TFontStyle>(com->TextFontStyles().begin(), com->TextFontStyles().end()) ==
                                  QSet<TFontStyle>(readStyles.begin(), readStyles.end());
        if (noChange)
            EXPECT_EQ(spacing(), "18");
        else
            EXPECT_NE(spacing(), "18");
        c.Back();
        // 18 returns once the input is back at its read value, so measuring anew must not
        // overwrite the stored spacing or drop it for good.
        EXPECT_EQ(spacing(), "18");
    }
}
