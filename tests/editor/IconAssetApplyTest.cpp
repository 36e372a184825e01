// A library icon given to the selected components: one undo step that puts
// every icon back, and a page that counts as changed.
#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"

#include <components/UZorvComIcon.h>
#include <editor/UIconAssetApply.h>
#include <editor/UUndo.h>

#include <gtest/gtest.h>

using namespace pagexml;

namespace {

class IconAssetApplyTest : public PageWorkerFixture
{
protected:
    IconAssetApplyTest() : PageWorkerFixture(QSize(800, 600)) {}

    /** Two icons (one with a PNG icon, one with a glyph), an icon label and a label. */
    void LoadIcons()
    {
        // The two forms exclude each other: a picture has an ID, an empty font name and the code
        // -1, while a glyph has an empty ID with a font name and a code.
        const QString png = QStringLiteral("<controlProperties><icon><ID>Bold.png</ID><iconFontName/><iconCode>-1</iconCode>"
                                           "</icon></controlProperties>");
        const QString glyph = QStringLiteral("<controlProperties><icon><ID/><iconFontName>zvLine</iconFontName>"
                                             "<iconCode>59648</iconCode></icon></controlProperties>");
        LoadWith(ControlWith(QStringLiteral("I1"), QStringLiteral("Icon"), 0, 10, 10, 40, 40, png) +
                 ControlWith(QStringLiteral("I2"), QStringLiteral("Icon"), 1, 80, 10, 40, 40, glyph) +
                 Control(QStringLiteral("C1"), QStringLiteral("IconLabel"), 2, 150, 10) +
                 Control(QStringLiteral("L1"), QStringLiteral("Label"), 3, 220, 10));
    }
    QList<TZorvComponent *> Coms(const QStringList &AIDs) const
    {
        // Keeps the order of AIDs, which lets a test decide which component is handled first.
        QList<TZorvComponent *> out;
        for (const QString &id : AIDs)
            out << Com(id);
        return out;
    }
    // The cast gives null for a component of another class, so the tests ask it just for I1 and
    // I2.
    TZorvIcon *Icon(const QString &AID) const { return qobject_cast<TZorvIcon *>(Com(AID)); }
};

} // namespace

TEST_F(IconAssetApplyTest, APngIconOnTheSelectionIsOneStepThatUndoAndRedoReplay)
{
    LoadIcons();
    const QString before = SavedForComparison();
    // The flag is cleared after loading, so finding it set later proves that applying the icon
    // marked the page.
    Page->SetIsModified(false);
    const int steps = Worker->UndoManager()->CurrentPage()->Count();
    TIconAssetData value;
    value.SetID(QStringLiteral("Emoticon.png"));
    // The selection includes the plain label L1, which shows no icon. It must neither make the
    // call fail nor add a step of its own.
    ASSERT_TRUE(SetComsIconAsset(*Worker, value, Coms({"I1", "I2", "C1", "L1"})));
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Count(), steps + 1);
    EXPECT_TRUE(Page->IsModified());
    EXPECT_EQ(Icon("I1")->IconData().ID(), QStringLiteral("Emoticon.png"));
    // The glyph gives way to the picture.
    EXPECT_EQ(Icon("I2")->IconData().ID(), QStringLiteral("Emoticon.png"));
    EXPECT_TRUE(Icon("I2")->SvgData().IsEmpty());
    const QString after = SavedForComparison();
    EXPECT_NE(after, before);
    // First and last position differ only if the name occurs at least twice, so the saved page
    // holds the new icon on more than one component.
    EXPECT_NE(after.indexOf(QStringLiteral("Emoticon.png")), after.lastIndexOf(QStringLiteral("Emoticon.png")));

    Worker->UndoManager()->Undo();
    // Comparing the whole saved page, not single properties, also catches a side effect that undo
    // would leave behind.
    EXPECT_EQ(SavedForComparison(), before) << Difference(SavedForComparison(), before);
    EXPECT_EQ(Icon("I2")->SvgData().FontCode(), 59648);
    Worker->UndoManager()->Redo();
    EXPECT_EQ(SavedForComparison(), after) << Difference(SavedForComparison(), after);
}

TEST_F(IconAssetApplyTest, AGlyphSkipsWhatRefusesItAndUndoBringsThePictureBack)
{
    LoadIcons();
    const QString before = SavedForComparison();
    TSvgAssetData value;
    value.SetFontName(QStringLiteral("zvFill"));
    value.SetFontCode(0xE905);
    // The icon label takes no glyph: it keeps its icon and the step goes on without it.
    ASSERT_TRUE(SetComsIconAsset(*Worker, value, Coms({"C1", "I1"})));
    EXPECT_TRUE(Icon("I1")->IconData().IsEmpty());
    // The asset name is built from the font name, an underscore and the code in hexadecimal:
    // zvFill and 0xE905 give zvFill_E905.svg.
    EXPECT_EQ(Icon("I1")->SvgData().AssetName(), QStringLiteral("zvFill_E905.svg"));
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Icon("I1")->IconData().ID(), QStringLiteral("Bold.png"));
    // Undo has to clear the glyph as well as restore the picture, since the icon shows one or the
    // other.
    EXPECT_TRUE(Icon("I1")->SvgData().IsEmpty());
    EXPECT_EQ(SavedForComparison(), before) << Difference(SavedForComparison(), before);
}

TEST_F(IconAssetApplyTest, NothingThatShowsIconsMeansNoStep)
{
    LoadIcons();
    // Both a selection without icons and an empty one must report false and leave the count alone;
    // an empty step would make the next undo appear to do nothing.
    const int steps = Worker->UndoManager()->CurrentPage()->Count();
    TIconAssetData value;
    value.SetID(QStringLiteral("Emoticon.png"));
    EXPECT_FALSE(SetComsIconAsset(*Worker, value, Coms({"L1"})));
    EXPECT_FALSE(SetComsIconAsset(*Worker, value, {}));
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Count(), steps);
}
