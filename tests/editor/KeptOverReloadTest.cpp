// Edits that a save and a load must give back: an image's border (set or painted,
// also through undo, paste and clone), the size of a master instance or a popup's placeholder, and the places
// of components after grouping and dissolving with positions that are not whole units.
#include "ClipboardForTest.h"
#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"

#include <document/UZorvPageWorkerCopyHelper.h>
#include <editor/UPageArrange.h>
#include <editor/UUndo.h>
#include <editor/UZorvMasterCommands.h>

#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <foundation/UZorvaneOptions.h>

#include <QClipboard>
#include <QGuiApplication>

#include <functional>

#include <gtest/gtest.h>

namespace {

using pagexml::Control;
using pagexml::NodeXml;
using pagexml::SizedControl;

class KeptOverReloadTest : public PageWorkerFixture
{
protected:
    KeptOverReloadTest() : PageWorkerFixture(QSize(1000, 800)) {}

    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        Other = Doc->AddPage(Doc->MainModule(), QStringLiteral("Q"));
    }

    QString Saved() { return SavedForComparison(); }
    /** Away to another page and back: the page is read from what was saved. */
    void Reload()
    {
        ASSERT_TRUE(Worker->LoadPage(Other, false, true));
        ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    }
    /** The x and y the saved page gives a top-level control. */
    QPoint SavedPos(const QString &AID)
    {
        Worker->SavePageComsData(false);
        const pugi::xml_node c = Page->PageDocument()->ControlsData().find_child_by_attribute(
            "control", "controlID", AID.toUtf8().constData());
        return QPoint(c.attribute("x").as_int(-999), c.attribute("y").as_int(-999));
    }
    TUndoManager *Undo() const { return Worker->UndoManager(); }

    TZorvPage *Other = nullptr;
};

// ---- style onto images --------------------------------------------------------------------

TEST_F(KeptOverReloadTest, ThePainterGivesAnImageTheBorderAndTheNextLoadKeepsIt)
{
    // "L": a button, a text kind with a border row (a label has none, so a paste leaves its border).
    LoadWith(Control("S", "Shape", 0, 10, 10) + Control("L", "Button", 1, 100, 10) + Control("I", "Image", 2, 200, 10));
    TZorvComponent *shape = Com("S"), *label = Com("L"), *image = Com("I");
    shape->SetBorderVisible(true);
    label->SetBorderVisible(false);
    ASSERT_FALSE(image->BorderVisible());
    const QString before = Saved();

    Worker->CopyComStyle(shape, {label, image}, true);
    EXPECT_TRUE(label->BorderVisible());
    EXPECT_TRUE(image->BorderVisible()) << "an image takes the border like the other kinds";
    const QString painted = Saved();
    ASSERT_NE(painted.toStdString(), before.toStdString());
    ASSERT_NO_FATAL_FAILURE(Reload());
    EXPECT_TRUE(Com("I")->BorderVisible()) << "the painted border comes back from the page file";
    EXPECT_EQ(Saved().toStdString(), painted.toStdString()) << "everything painted comes back from the page file";
    Undo()->Undo();
    EXPECT_FALSE(Com("I")->BorderVisible());
    EXPECT_EQ(Saved().toStdString(), before.toStdString());
    Undo()->Redo();
    EXPECT_EQ(Saved().toStdString(), painted.toStdString());

    // A borderless look takes an image's border away again, over a load as well.
    Com("L")->SetBorderVisible(false);
    Worker->CopyComStyle(Com("L"), {Com("I")}, true);
    EXPECT_FALSE(Com("I")->BorderVisible());
    ASSERT_NO_FATAL_FAILURE(Reload());
    EXPECT_FALSE(Com("I")->BorderVisible());
}

class ImageBorderKeptTest : public KeptOverReloadTest
{
private:
    TClipboardForTest FClipboard;
};

TEST_F(ImageBorderKeptTest, AnImagesBorderComesBackWhereverTheImageIsMadeAgain)
{
    // Each way reports the image it made again, after each of its steps.
    using TCheck = std::function<void(const QString &AStep, TZorvComponent *AImage)>;
    struct TWay
    {
        const char *Name;
        std::function<void(const TCheck &)> Run;
    };
    const TWay ways[] = {
        {"save and load",
         [&](const TCheck &check) {
             const QString saved = Saved();
             ASSERT_NO_FATAL_FAILURE(Reload());
             check("loaded", Com("I"));
             EXPECT_EQ(Saved().toStdString(), saved.toStdString()) << "the page text is the same after a load";
         }},
        {"grouping and its undo",
         [&](const TCheck &check) {
             const QString saved = Saved();
             Select({"I", "L"});
             ASSERT_NE(Worker->GroupItem(Worker->RootGroup()->SelItems(), true, QStringLiteral("G")), nullptr);
             check("grouped", Com("I"));
             Undo()->Undo();
             check("grouping undone", Com("I"));
             EXPECT_EQ(Saved().toStdString(), saved.toStdString());
             Undo()->Redo();
             check("grouping redone", Com("I"));
             Select({"G"});
             Worker->UnGroup(true, true);
             check("ungrouped", Com("I"));
             Undo()->Undo();
             check("ungrouping undone", Com("I"));
             Undo()->Redo();
             check("ungrouping redone", Com("I"));
         }},
        {"copy and paste",
         [&](const TCheck &check) {
             Select({"I"});
             ASSERT_TRUE(Worker->CopyComToClipboard());
             QList<TZorvComponent *> made;
             Worker->PasteComFromClipboard(made, true, QPointF());
             ASSERT_EQ(made.size(), 1);
             const QString id = made[0]->ID();
             check("pasted", made[0]);
             Undo()->Undo();
             Undo()->Redo();
             check("paste redone", Com(id));
         }},
        {"clone",
         [&](const TCheck &check) {
             Select({"I"});
             Worker->RootGroup()->CloneCom(QPointF(20, 20));
             const QList<TZorvComponent *> made = Worker->RootGroup()->SelItems();
             ASSERT_EQ(made.size(), 1);
             ASSERT_NE(made[0]->ID(), QStringLiteral("I"));
             check("cloned", made[0]);
         }},
    };
    for (const TWay &way : ways)
        for (const bool on : {true, false}) {
            LoadWith(Control("L", "Label", 0, 10, 10) + Control("I", "Image", 1, 100, 10));
            const QString plain = Saved();
            Worker->AssignComPropValue({Com("I")}, QStringLiteral("BorderVisible"), on);
            ASSERT_EQ(Com("I")->BorderVisible(), on);
            if (!on)
                ASSERT_EQ(Saved().toStdString(), plain.toStdString());
            way.Run([&](const QString &AStep, TZorvComponent *AImage) {
                ASSERT_NE(qobject_cast<TZorvImage *>(AImage), nullptr) << way.Name << ", " << AStep.toStdString();
                EXPECT_EQ(AImage->BorderVisible(), on)
                    << way.Name << ", " << AStep.toStdString() << ", border " << (on ? "on" : "off");
            });
        }
}

// ---- the size of a master instance or a popup's placeholder ------------------------------

/** A component whose size a load gives back (its kind's), next to A, B and C (90 x 50). */
struct TFixedSizeRow
{
    const char *Name;
    bool IsInstance;     // else a popup panel's placeholder
    QSizeF Size;         // what every load gives it
    float LargestWidth;  // C after growing to the largest width of the two
    float SmallestHeight; // C after shrinking to the smallest height of the two
    std::vector<const char *> AlsoReadOnly;
};

void PrintTo(const TFixedSizeRow &ARow, std::ostream *AOut) { *AOut << ARow.Name; }

class SizeFixedWhenReadTest : public KeptOverReloadTest, public ::testing::WithParamInterface<TFixedSizeRow>
{
protected:
    void SetUp() override
    {
        KeptOverReloadTest::SetUp();
        LoadWith(SizedControl("A", "Button", 0, 20, 20, 60, 30) + SizedControl("B", "Button", 1, 100, 20, 60, 30) +
                 SizedControl("C", "Button", 2, 300, 200, 90, 50));
        TZorvComponent *fixed = nullptr;
        if (GetParam().IsInstance) {
            Select({"A", "B"});
            fixed = MasterSelection(*Worker, true);
        } else {
            fixed = Worker->RootGroup()->CreateNewCom(QStringLiteral("PopupPanel"), QPointF(500, 400), false, QString());
        }
        ASSERT_NE(fixed, nullptr);
        Fixed = fixed->ID();
        ASSERT_EQ(QSizeF(Fix()->Width(), Fix()->Height()), GetParam().Size);
    }
    TZorvComponent *Fix() const { return Com(Fixed); }
    QString Fixed;
};

const TFixedSizeRow kFixedSizeRows[] = {
    {"instance", true, QSizeF(140, 30), 140, 30, {"SizeLocked", "ExternalURL", "IsCommentCom", "RemarkText"}},
    {"popup", false, QSizeF(46, 46), 90, 46, {"SizeLocked", "ExternalURL", "IsCommentCom"}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, SizeFixedWhenReadTest, ::testing::ValuesIn(kFixedSizeRows),
                         [](const ::testing::TestParamInfo<TFixedSizeRow> &AInfo) { return std::string(AInfo.param.Name); });

TEST_P(SizeFixedWhenReadTest, TheInspectorSizesItNotButTheOthersItIsGiven)
{
    const QSizeF size = GetParam().Size;
    const int steps = Undo()->CurrentPage()->Header();
    const QString before = Saved();
    const double widthC = Com("C")->Width();
    Worker->AssignComPropValue({Fix()}, QStringLiteral("Width"), 300.0);
    Worker->AssignComPropValue({Fix()}, QStringLiteral("Height"), 90.0);
    EXPECT_EQ(QSizeF(Fix()->Width(), Fix()->Height()), size);
    EXPECT_EQ(Undo()->CurrentPage()->Header(), steps) << "nothing changed, no step";
    EXPECT_EQ(Saved().toStdString(), before.toStdString());

    // With another component: that one is sized, in one step.
    Worker->AssignComPropValue({Fix(), Com("C")}, QStringLiteral("Width"), 120.0);
    EXPECT_EQ(Fix()->Width(), size.width());
    EXPECT_EQ(Com("C")->Width(), 120);
    EXPECT_EQ(Undo()->CurrentPage()->Header(), steps + 1);
    const QString sized = Saved();
    ASSERT_NO_FATAL_FAILURE(Reload());
    EXPECT_EQ(Saved().toStdString(), sized.toStdString());
    Undo()->Undo();
    // Undone across a reload: the sizes as before; the other component, read from a
    // sparse element, may now be written whole, and reads back as it is written.
    EXPECT_EQ(Com("C")->Width(), widthC);
    EXPECT_EQ(QSizeF(Fix()->Width(), Fix()->Height()), size);
    const QString undone = Saved();
    ASSERT_NO_FATAL_FAILURE(Reload());
    EXPECT_EQ(Saved().toStdString(), undone.toStdString());

    // Moving it is kept, and still allowed.
    Worker->AssignComPropValue({Fix()}, QStringLiteral("X"), 50.0);
    EXPECT_EQ(Fix()->X(), 50);
}

TEST_P(SizeFixedWhenReadTest, SameSizeLeavesItAsItIsAndStillMatchesIt)
{
    const QSizeF size = GetParam().Size;
    Select({Fixed, "C"});
    ChangeComsSize(*Worker, CsGrowToLargestHori, -1);
    EXPECT_EQ(Fix()->Width(), size.width());
    EXPECT_EQ(Com("C")->Width(), GetParam().LargestWidth);
    ChangeComsSize(*Worker, CsShrikToSmallestVert, -1);
    EXPECT_EQ(Fix()->Height(), size.height());
    EXPECT_EQ(Com("C")->Height(), GetParam().SmallestHeight) << "its height is a height to match";
    ChangeComsSize(*Worker, CsByValueHori, 200);
    EXPECT_EQ(Fix()->Width(), size.width());
    EXPECT_EQ(Com("C")->Width(), 200);
    const QString sized = Saved();
    ASSERT_NO_FATAL_FAILURE(Reload());
    EXPECT_EQ(Saved().toStdString(), sized.toStdString());
}

TEST_P(SizeFixedWhenReadTest, TheInspectorShowsItsSizeReadOnly)
{
    QMap<QString, bool> enabled;
    Worker->OnComEnableChangeFromInspector = [&](QObject *, const QString &AName, bool AEnable) {
        enabled[AName] = AEnable;
    };
    Fix()->SetPropInitiaToInspector();
    std::vector<const char *> names{"Width", "Height"};
    names.insert(names.end(), GetParam().AlsoReadOnly.begin(), GetParam().AlsoReadOnly.end());
    for (const char *name : names)
        EXPECT_EQ(enabled.value(QString::fromLatin1(name), true), false) << name;
    enabled.clear();
    Com("C")->SetPropInitiaToInspector();
    EXPECT_FALSE(enabled.contains(QStringLiteral("Width"))) << "a button's size stays editable";
    Worker->OnComEnableChangeFromInspector = nullptr;
}

/** Only the placeholder is fixed: the content of a popup being edited is sized, and keeps it. */
TEST_F(KeptOverReloadTest, APopupsContentIsSizedWhileThePopupIsEdited)
{
    LoadWith(SizedControl("C", "Button", 0, 300, 200, 90, 50));
    auto *popup = qobject_cast<TZorvGroup *>(
        Worker->RootGroup()->CreateNewCom(QStringLiteral("PopupPanel"), QPointF(500, 400), false, QString()));
    ASSERT_NE(popup, nullptr);
    const QString popupID = popup->ID();
    Worker->EditGroup(popup, true);
    TZorvGroup *content = Worker->ActiveGroup();
    ASSERT_NE(content, popup);
    const QString contentID = content->ID();

    QMap<QString, bool> enabled;
    Worker->OnComEnableChangeFromInspector = [&](QObject *, const QString &AName, bool AEnable) {
        enabled[AName] = AEnable;
    };
    content->SetPropInitiaToInspector();
    Worker->OnComEnableChangeFromInspector = nullptr;
    EXPECT_TRUE(enabled.value(QStringLiteral("Width"), true));
    EXPECT_TRUE(enabled.value(QStringLiteral("Height"), true));

    const int steps = Undo()->CurrentPage()->Header();
    Worker->AssignComPropValue({content}, QStringLiteral("Width"), 420.0);
    Worker->AssignComPropValue({content}, QStringLiteral("Height"), 260.0);
    EXPECT_EQ(QSizeF(content->Width(), content->Height()), QSizeF(420, 260));
    EXPECT_EQ(Undo()->CurrentPage()->Header(), steps + 2);
    ASSERT_NO_FATAL_FAILURE(Reload());
    TZorvComponent *read = Com(contentID);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(QSizeF(read->Width(), read->Height()), QSizeF(420, 260));
    EXPECT_EQ(QSizeF(Com(popupID)->Width(), Com(popupID)->Height()), QSizeF(46, 46));
}

// ---- positions that are not whole units ---------------------------------------------------

class FractionalPlacesTest : public KeptOverReloadTest
{
protected:
    void SetUp() override
    {
        KeptOverReloadTest::SetUp();
        LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Button", 1, 60, 100) +
                 Control("C", "Button", 2, 300, 300));
        // As a grip drag of several components or same size leaves them.
        Com("A")->SetPoisition(10.4f, 10.6f);
        Com("B")->SetPoisition(15.8f, 100.4f);
    }
};

TEST_F(FractionalPlacesTest, AMasterAndItsDissolveGiveBackWhereThePageHadTheComponents)
{
    const QString before = Saved();
    ASSERT_EQ(SavedPos("B"), QPoint(16, 100));
    Select({"A", "B"});
    TZorvMaster *m = MasterSelection(*Worker, true);
    ASSERT_NE(m, nullptr);
    const QString id = m->ID();
    const QString mastered = Saved();

    // Read back from the page, the instance shows B where the page had it.
    ASSERT_NO_FATAL_FAILURE(Reload());
    EXPECT_EQ(Saved().toStdString(), mastered.toStdString());
    auto *read = qobject_cast<TZorvMaster *>(Com(id));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->ItemCount(), 2);
    EXPECT_EQ(read->X() + read->Items()[1]->X(), 16);
    EXPECT_EQ(read->Y() + read->Items()[1]->Y(), 100);

    // Undo dissolves the instance read from the page; redo re-creates it; undo again.
    Undo()->Undo();
    EXPECT_EQ(Saved().toStdString(), before.toStdString());
    Undo()->Redo();
    EXPECT_EQ(Saved().toStdString(), mastered.toStdString());
    Undo()->Undo();
    EXPECT_EQ(Saved().toStdString(), before.toStdString());

    // A dissolve of a live instance and its redo from the re-created one agree.
    Undo()->Redo();
    Select({id});
    Com(id)->SetPoisition(20.5f, 30.5f); // centred by an alignment, say
    QList<TZorvComponent *> result; // from the last child to the first
    UnMasterSelection(*Worker, true, true, &result);
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(SavedPos(result.first()->ID()), QPoint(20 + 6, 30 + 89)) << "the instance's stored place plus B's";
    const QString dissolved = Saved();
    Undo()->Undo();
    Undo()->Redo();
    EXPECT_EQ(Saved().toStdString(), dissolved.toStdString());
}

TEST_F(FractionalPlacesTest, AGroupAndItsUngroupGiveBackWhereThePageHadTheComponents)
{
    const QString before = Saved();
    Select({"A", "B"});
    TZorvGroup *g = Worker->GroupItem(Worker->RootGroup()->SelItems(), true, QString());
    ASSERT_NE(g, nullptr);
    const QString id = g->ID();
    const QString grouped = Saved();

    ASSERT_NO_FATAL_FAILURE(Reload());
    EXPECT_EQ(Saved().toStdString(), grouped.toStdString());
    Select({id});
    Worker->UnGroup(true, true);
    EXPECT_EQ(Saved().toStdString(), before.toStdString()) << "grouped, read back and ungrouped: where they were";
    Undo()->Undo();
    Undo()->Undo();
    EXPECT_EQ(Saved().toStdString(), before.toStdString());

    // Moved to half units (an alignment centres it), ungrouped, and the ungroup redone
    // on the group undo re-created from the page file.
    Undo()->Redo();
    Select({id});
    Com(id)->SetPoisition(20.5f, 31.5f);
    Worker->UnGroup(true, true);
    const QString ungrouped = Saved();
    EXPECT_EQ(SavedPos("B"), QPoint(20 + 6, 32 + 89));
    Undo()->Undo();
    Undo()->Redo();
    EXPECT_EQ(Saved().toStdString(), ungrouped.toStdString());
}

} // namespace
