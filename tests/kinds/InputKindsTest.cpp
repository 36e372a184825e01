/*
 * Exercises the text-input components on a real page, either made new through the page's root
 * group or loaded from stored control XML, and reads the outcome back through their getters. New
 * components show the construction defaults, while loaded ones show what an absent or unknown
 * stored value turns into, and the two can differ. Expected captions depend on the default texts
 * the fixture pins, and a test that needs another platform opens a new project before it makes its
 * component.
 */
#include "KindsFixture.h"

#include <kinds/UZorvComInputKinds.h>
#include <kinds/UZorvComTextArea.h>

class InputKinds : public KindsFixture
{
};

TEST_F(InputKinds, NewInputsTakeThePlatformsSizes)
{
    struct Case
    {
        const char *Type;
        TZorvPlatform Platform;
        QSizeF Size;
    };
    // The platform can change the height alone or both sides: TextInput goes from 138x24 on the
    // web to 138x39 on mobile, Search from 96x24 to 156x39.
    for (const Case &c : {Case{"TextInput", MtWeb, {138, 24}}, Case{"TextInput", MtMobile, {138, 39}},
                          Case{"TextField", MtDesktop, {340, 24}}, Case{"TextField", MtMobile, {375, 39}},
                          Case{"LabelTextInput", MtWeb, {280, 24}}, Case{"Search", MtWeb, {96, 24}},
                          Case{"Search", MtMobile, {156, 39}}, Case{"TextArea", MtWeb, {240, 74}},
                          Case{"TextArea", MtDesktop, {240, 66}}}) {
        // The project is rebuilt for each row, so the platform is set before the component is
        // made; Open closes the previous project first.
        Open(c.Platform, McWireframe, QSize(375, 667));
        TZorvComponent *com = New(QString::fromLatin1(c.Type));
        ASSERT_TRUE(com);
        EXPECT_EQ(QSizeF(com->Width(), com->Height()), c.Size) << c.Type << " " << int(c.Platform);
    }
}

TEST_F(InputKinds, ClearedTextStaysEmpty)
{
    for (const char *type : {"TextInput", "TextField", "LabelTextInput", "Search", "TextArea"}) {
        auto *t = qobject_cast<TZorvTextComponent *>(New(QString::fromLatin1(type)));
        ASSERT_TRUE(t) << type;
        // The text is made non-empty first, so the null string has something to clear. A component
        // that fell back to its default text would fail here.
        t->SetMultilineText(QStringLiteral("abc"));
        t->SetMultilineText(QString());
        EXPECT_TRUE(t->Text().isEmpty()) << type;
    }
}

TEST_F(InputKinds, CaptionedInputSplitsAtTheFirstComma)
{
    struct Case
    {
        QString Text, Caption, Input;
    };
    for (const Case &c : {Case{QStringLiteral("Name, x"), QStringLiteral("Name"), QStringLiteral(" x")},
                          Case{QStringLiteral("Name"), QStringLiteral("Name"), QString()},
                          Case{QStringLiteral("a,b,c"), QStringLiteral("a"), QStringLiteral("b,c")}}) {
        QString caption, input;
        // Only the first comma cuts, and it is dropped: "a,b,c" gives "a" and "b,c". The blank
        // after a comma stays with the input part, and a text without a comma is all caption.
        TZorvLabelTextInput::SplitText(c.Text, caption, input);
        EXPECT_EQ(caption, c.Caption);
        EXPECT_EQ(input, c.Input);
    }
    auto *l = qobject_cast<TZorvLabelTextInput *>(New(QStringLiteral("LabelTextInput")));
    ASSERT_TRUE(l);
    // The pinned default text "Name,John" goes through the same split.
    EXPECT_EQ(l->CaptionText(), QStringLiteral("Name"));
    EXPECT_EQ(l->InputText(), QStringLiteral("John"));
}

TEST_F(InputKinds, TextFieldWithoutShowIconLoadsWithoutTheIconAndBottomAligned)
{
    // A new field has the icon, unlike the stored one below, whose XML has no element for it.
    EXPECT_TRUE(qobject_cast<TZorvTextField *>(New(QStringLiteral("TextField")))->ShowIcon());
    LoadWith(QStringLiteral(
        R"(<control controlID="f" controlTypeID="TextField" x="0" y="0" w="200" h="30" zOrder="0"><controlProperties>)"
        R"(<textSet textVAlign="VaTop"/></controlProperties></control>)"));
    auto *f = qobject_cast<TZorvTextField *>(Com(QStringLiteral("f")));
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->ShowIcon());
    EXPECT_TRUE(f->CanInput());
    // The XML asks for VaTop, yet the loaded field reports VaBottom: the stored vertical alignment
    // does not win.
    EXPECT_EQ(f->TextVAlign(), VaBottom);
}

TEST_F(InputKinds, SearchBoxAutoSizeNeverGoesBelowItsConstructionHeight)
{
    auto *s = qobject_cast<TZorvSearchBox *>(New(QStringLiteral("Search")));
    ASSERT_TRUE(s);
    s->SetIsAutoSize(true);
    EXPECT_EQ(QSizeF(s->Width(), s->Height()), QSizeF(96, 24));
    // Small type needs less than the 24 pixels of the box, so the height has to be held up while
    // the width is free to shrink with the text.
    s->SetTextSize(6);
    s->SetMultilineText(QStringLiteral("find me"));
    EXPECT_EQ(s->Height(), 24.f);
    EXPECT_GT(s->Width(), 30.f);
    EXPECT_LT(s->Width(), 96.f);
}

TEST_F(InputKinds, UnknownStatusNamesReadAsTheFirstValue)
{
    // Neither name is a known value. The page must still load, with the first value of each list
    // in their place.
    LoadWith(QStringLiteral(
        R"(<control controlID="s" controlTypeID="Search" x="0" y="0" w="100" h="24" zOrder="0"><controlProperties>)"
        R"(<state>CsNowhere</state></controlProperties></control>)"
        R"(<control controlID="l" controlTypeID="LabelTextInput" x="0" y="40" w="200" h="24" zOrder="1"><controlProperties>)"
        R"(<textDirection>tdUp</textDirection></controlProperties></control>)"));
    EXPECT_EQ(qobject_cast<TZorvSearchBox *>(Com(QStringLiteral("s")))->SearchStatus(), CsEnabled);
    EXPECT_EQ(qobject_cast<TZorvLabelTextInput *>(Com(QStringLiteral("l")))->TextDirection(), tdLeft);
}

TEST_F(InputKinds, InputsOfferNoRotateAndNoTextColourCommand)
{
    for (const char *type : {"TextInput", "TextField"}) {
        TZorvComponent *c = New(QString::fromLatin1(type));
        const TInteractiveCommandList &cmds = c->InteractiveCmdsSupportedView();
        QStringList names;
        for (const auto &cmd : cmds)
            names << cmd->CmdName;
        // The count catches an extra command under any other name too, and the joined names show
        // which one it is.
        EXPECT_EQ(names.size(), 6) << type << names.join(u',').toStdString();
        EXPECT_FALSE(names.join(u',').contains(QStringLiteral("Rotate"))) << type;
    }
}

TEST_F(InputKinds, TextAreaShowsItsTextWithoutMarkupAndKeepsClearOfTheBar)
{
    auto *a = qobject_cast<TZorvTextArea *>(New(QStringLiteral("TextArea")));
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->BorderVisible());
    EXPECT_EQ(a->GetColor(), 0x00FFFFFFu);
    a->SetMultilineText(QStringLiteral("a *bold* b"));
    // The asterisks are markup for bold, so they are missing from the plain text.
    EXPECT_EQ(a->PlainText(), QStringLiteral("a bold b"));
    a->SetBorderVisible(true);
    a->SetShowVerticalScrollBar(true);
    // The frame takes one pixel on each side and the bar 14 on the right: 240 - 2 - 14 = 224 wide,
    // 74 - 2 = 72 high.
    EXPECT_EQ(a->TextRect(), QRectF(1, 1, 240 - 2 - 14, 74 - 2));
    // The border going off takes the bar with it.
    a->SetBorderVisible(false);
    EXPECT_FALSE(a->ShowVerticalScrollBar());
    EXPECT_EQ(a->TextRect(), QRectF(0, 0, 240, 74));
}

// Every stored child unlike its default, and attributes and children no part
// of the program reads: the page saves back byte for byte.
TEST_F(InputKinds, HandMadePageSavesBackByteForByte)
{
    // Saved() prints the controls raw, without line breaks, so those of the data file are taken
    // out before the two are compared.
    const QString page =
        QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/input_kinds.xml"))).remove(u'\n');
    ASSERT_FALSE(page.isEmpty());
    LoadWith(page);
    auto *l = qobject_cast<TZorvLabelTextInput *>(Com(QStringLiteral("captioned")));
    ASSERT_TRUE(l);
    // These reads show that the stored values reached the components, which the comparison of the
    // saved text alone would not prove.
    EXPECT_EQ(l->TextDirection(), tdRight);
    EXPECT_EQ(l->InputText(), QStringLiteral(" Paris"));
    EXPECT_EQ(qobject_cast<TZorvSearchBox *>(Com(QStringLiteral("search")))->SearchStatus(), CsDisabled);
    EXPECT_FALSE(qobject_cast<TZorvTextInput *>(Com(QStringLiteral("input")))->CanInput());
    EXPECT_EQ(Comparable(Saved()), Comparable(page));
}
