/*
 * Pins down the property table behind TPropMap: the order and totals of its rows, its lookups by
 * name and what a change of language does to it. Sections and titles are texts in the loaded
 * language, so the tests that compare them first hold a TScopedLanguage and stop if it did not
 * load. Counts and row numbers are literals here, so a row added, moved or removed needs the
 * totals and the affected indices changed together.
 */
#include "ScopedLanguage.h"

#include <document/UZorvPropConsts.h>
#include <foundation/UMessageTable.h>
#include <gtest/gtest.h>

#include <QMap>

namespace {

TEST(PropMap, HoldsTheRowsInOrderWithTheirSectionsAndEditors)
{
    TScopedLanguage english;
    ASSERT_TRUE(english.Loaded);
    const QList<const TPropMapEntry *> &items = TPropMap::GetItems();
    ASSERT_EQ(items.size(), 168);
    // An entry's Index has to equal its place in the list, which is why TrackColor, with Index 77,
    // can also be reached as GetItems()[77].
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->Index, i);
    EXPECT_EQ(TPropMap::GetFirstItem()->Name, "Caption");
    EXPECT_EQ(items[1]->Name, "IsShow");
    EXPECT_EQ(items.last()->Name, "HeaderTextColor");

    // QMap starts a missing key at zero, so an unexpected or misspelt section or editor becomes an
    // extra key and fails the comparison of whole maps.
    QMap<QString, int> sections, editors;
    int styleCopy = 0;
    for (const TPropMapEntry *e : items) {
        ++sections[e->CategoryID];
        ++editors[e->PropControlClassName];
        styleCopy += e->IsSupportStyleCopy;
    }
    // The counts add up to the 168 rows, as do those of the editors below; a row that changes
    // section moves two of them.
    const QMap<QString, int> wantSections{{"Basic", 14},     {"Border", 5},        {"Selection", 3},
                                          {"Extension", 109}, {"Text", 16},         {"Interactions", 18},
                                          {"Description", 3}};
    EXPECT_EQ(sections, wantSections);
    const QMap<QString, int> wantEditors{
        {"TEdit", 4},           {"TButton", 2},          {"TCheckBox", 47},
        {"TVaskComboBox", 40},  {"TVaskSpinBox", 35},    {"TVaskComboColorBox", 25},
        {"TIconEnumGroup", 11}, {"TRectangleBorderModeSelector", 1}, {"TSetPropPanel", 1},
        {"TFontSelector", 1},   {"TNumberComboEdit", 1}};
    EXPECT_EQ(editors, wantEditors);
    EXPECT_EQ(styleCopy, 131);

    const TPropMapEntry *track = TPropMap::GetItem("TrackColor");
    ASSERT_TRUE(track);
    EXPECT_EQ(track->Index, 77);
    EXPECT_EQ(track->Title, "Track color");
    const TPropMapEntry *indicator = TPropMap::GetItem("IndicatorColor");
    ASSERT_TRUE(indicator);
    EXPECT_EQ(indicator->Index, 36);
    // The title is independent of the name that GetItem looks up.
    EXPECT_EQ(indicator->Title, "ForeColor");
    EXPECT_TRUE(indicator->IsSupportState);
    EXPECT_EQ(TPropMap::GetItem("HCurlyDirection")->Index, 79);
    EXPECT_EQ(TPropMap::GetItem("TextColor")->Title, "") << "an editor standing without a caption";
}

TEST(PropMap, NamesAndTheirLetterCase)
{
    // The entry and the style flag ignore case; the editor class does not.
    ASSERT_TRUE(TPropMap::GetItem("textcolor"));
    EXPECT_EQ(TPropMap::GetItem("textcolor")->Name, "TextColor");
    EXPECT_EQ(TPropMap::FindPropControlClassName("textcolor"), "");
    EXPECT_EQ(TPropMap::FindPropControlClassName("TextColor"), "TVaskComboColorBox");
    // Compares pointers, so both spellings must lead to the very same entry and not to an equal
    // copy.
    EXPECT_EQ(TPropMap::GetItem("GAP"), TPropMap::GetItem("Gap"));
    EXPECT_FALSE(TPropMap::GetIsSupportStyleCopy("Caption"));
    EXPECT_TRUE(TPropMap::GetIsSupportStyleCopy("Color"));
    EXPECT_TRUE(TPropMap::GetIsSupportStyleCopy("COLOR"));
    // An unknown name gives the same false as a known row without the flag; only GetItem tells the
    // two apart.
    EXPECT_FALSE(TPropMap::GetIsSupportStyleCopy("NoSuchProperty"));
    EXPECT_EQ(TPropMap::GetItem("NoSuchProperty"), nullptr);
    // Only ASCII letters fold.
    EXPECT_EQ(TPropMap::GetItem(QString::fromUtf8("Captİon")), nullptr);
}

TEST(PropMap, ALanguageSwitchRewritesTheSameEntries)
{
    TScopedLanguage language;
    ASSERT_TRUE(language.Loaded);
    // Both pointers are taken before the switch, so the checks after it show that entries held by
    // a caller stay valid and change their texts in place.
    const TPropMapEntry *track = TPropMap::GetItem("TrackColor");
    const TPropMapEntry *first = TPropMap::GetFirstItem();
    EXPECT_EQ(track->CategoryID, "Extension");
    ASSERT_TRUE(language.Switch(QStringLiteral("Chinese")));
    EXPECT_EQ(TPropMap::GetItem("TrackColor"), track);
    EXPECT_EQ(TPropMap::GetFirstItem(), first);
    EXPECT_EQ(track->Title, MessageTable[msgPropTitleProgressTrackColor]);
    // Without this, a switch that left both the entry and MessageTable in English would still pass
    // the line above.
    EXPECT_NE(track->Title, "Track color");
    EXPECT_EQ(track->CategoryID, MessageTable[msgPropGroupIdExpand]);
    EXPECT_EQ(TPropMap::GetItems().size(), 168);
    EXPECT_EQ(TPropMap::GetItems()[77], track);
}

} // namespace
