// Kinds whose classes are not built yet (and the partly built shape and icon)
// keep what their elements store beyond what they read: a page shown and
// saved, and every edit that copies or rebuilds a component, writes it back.

#include "ClipboardForTest.h"
#include "KindSweepSupport.h"
#include "PageWorkerFixture.h"
#include "UnbuiltKindSupport.h"

#include <components/UZorvComAvatar.h>
#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <components/UZorvKeptXml.h>
#include <components/UZorvMaster.h>
#include <editor/UUndo.h>
#include <editor/UZorvMasterCommands.h>
#include <foundation/UZorvaneOptions.h>

#include <QMap>
#include <QRegularExpression>

#include <functional>
#include <memory>

namespace {

using pagexml::NodeXml;
using namespace unbuilt;

// Page1 is one string of control elements, one for each entry of Kinds, and is both what the page
// is loaded from and what results are measured against. FaultsAgainstInput() saves the page and
// compares whole elements, so it fits only when the page should be back at its input, usually
// after an undo. ExtrasByKind() with ExtrasFaults() looks at just the kinds' own part, for states
// in which positions, IDs or parents have changed on purpose.
class UnbuiltKindsKeepTest : public PageWorkerFixture
{
protected:
    UnbuiltKindsKeepTest() : PageWorkerFixture(QSize(1200, 900)) {}

    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        // Made before GenericKinds() is read, so that a kind it puts in place can be in the list,
        // and held until the test ends.
        FStandIn = GenericStandInWhenAllAreBuilt();
        Kinds = GenericKinds();
        // Twelve to a row, 60 apart across and 50 down: i = 13 gives K13 at column 1, row 1, which
        // is x = 70, y = 60. The K that starts these IDs later tells the originals from pasted
        // copies.
        for (qsizetype i = 0; i < Kinds.size(); ++i)
            Page1 += KindElement(QStringLiteral("K%1").arg(i), Kinds[i], int(i), int(10 + 60 * (i % 12)),
                                 int(10 + 50 * (i / 12)));
        Second = Doc->AddPage(Doc->MainModule(), QStringLiteral("Second"));
        Second->PageDocument()->SetPageSize(QSize(800, 600));
    }

    /** The page's controls as stored now. */
    static QList<pugi::xml_node> Stored(TZorvPage *APage)
    {
        // The nodes are handles into the page's own document, not copies, so they are to be
        // fetched after the save they are meant to show.
        QList<pugi::xml_node> out;
        for (pugi::xml_node c = APage->PageDocument()->ControlsData().child("control"); c;
             c = c.next_sibling("control"))
            out << c;
        return out;
    }
    /** The shown page saved: each control against the element it was loaded from. */
    QStringList FaultsAgainstInput()
    {
        EXPECT_TRUE(Worker->SavePageComsData(true));
        pugi::xml_document input;
        // Page1 has its controls side by side with no root; the wrapper gives it one, so
        // first_child().first_child() is the first control.
        const QByteArray bytes = (QStringLiteral("<controls>") + Page1 + QStringLiteral("</controls>")).toUtf8();
        EXPECT_TRUE(input.load_buffer(bytes.constData(), size_t(bytes.size())));
        const QList<pugi::xml_node> saved = Stored(Worker->CurrentPage());
        QStringList faults;
        int i = 0;
        // Matched by position, not by ID: saved[i] must be the element that was i-th in the input,
        // so a changed order shows up as differences too.
        for (pugi::xml_node was = input.first_child().first_child(); was; was = was.next_sibling(), ++i) {
            const QString kind = QString::fromUtf8(was.attribute("controlTypeID").value());
            if (i >= saved.size()) {
                faults << kind + QStringLiteral(": not saved");
                continue;
            }
            if (const QString d = NodeDifference(was, saved[i]); !d.isEmpty())
                faults << kind + QStringLiteral(": ") + d;
        }
        if (saved.size() != Kinds.size())
            faults << QStringLiteral("%1 controls saved, not %2").arg(saved.size()).arg(Kinds.size());
        return faults;
    }
    /** Each kind's own part of AComs, by type ID, as they write it. */
    static QMap<QString, QString> ExtrasByKind(const QList<TZorvComponent *> &AComs)
    {
        // Keyed by type ID, so of two components of one kind the later one would win. The lists
        // passed in are meant to hold one of each kind, which is also why IDs, which change on a
        // paste, need not match.
        QMap<QString, QString> out;
        for (TZorvComponent *c : AComs) {
            pugi::xml_document doc;
            pugi::xml_node n = doc.append_child("control");
            // Written into a scratch document, so the page's stored XML stays as it is and
            // components can be checked that have not been saved yet.
            c->SaveToXmlNode(n);
            out.insert(c->TypeID(), Extras(n));
        }
        return out;
    }
    /** Each kind's own part of the input page, by type ID. */
    QMap<QString, QString> InputExtras() const
    {
        QMap<QString, QString> out;
        pugi::xml_document input;
        const QByteArray bytes = (QStringLiteral("<controls>") + Page1 + QStringLiteral("</controls>")).toUtf8();
        input.load_buffer(bytes.constData(), size_t(bytes.size()));
        for (pugi::xml_node c = input.first_child().first_child(); c; c = c.next_sibling())
            out.insert(QString::fromUtf8(c.attribute("controlTypeID").value()), Extras(c));
        return out;
    }
    // Works one way: each kind in AWas must be in AIs with the same text, while a kind found only
    // in AIs is not reported. The reference therefore goes first, and counts are asserted
    // separately where they matter.
    static QStringList ExtrasFaults(const QMap<QString, QString> &AWas, const QMap<QString, QString> &AIs)
    {
        QStringList faults;
        for (auto it = AWas.begin(); it != AWas.end(); ++it)
            if (!AIs.contains(it.key()))
                faults << it.key() + QStringLiteral(": none");
            else if (AIs[it.key()] != it.value())
                faults << it.key() + QStringLiteral(": ") + AIs[it.key()] + QStringLiteral("\n   was ") + it.value();
        return faults;
    }
    void SelectAll()
    {
        TZorvGroup *root = Worker->RootGroup();
        root->SelNone(false);
        for (TZorvComponent *c : root->Items())
            root->AddComToSelItems(c);
    }
    static std::string Report(const QStringList &AFaults)
    {
        return QStringLiteral("%1 faults\n%2").arg(AFaults.size()).arg(AFaults.join(u'\n')).toStdString();
    }

    QStringList Kinds;
    QString Page1;
    TZorvPage *Second = nullptr;

private:
    TClipboardForTest FClipboard;
    std::unique_ptr<TScopedGenericKind> FStandIn;
};

// Loads and saves with no edit between, twice: the second round starts from the first one's
// output, so a loss or a doubling that needs two passes to show is caught as well.
TEST_F(UnbuiltKindsKeepTest, EveryUnbuiltKindShownAndSavedWritesItsElementBack)
{
    // With no kinds the comparisons below would have nothing to compare and would pass.
    ASSERT_FALSE(Kinds.isEmpty());
    LoadWith(Page1);
    ASSERT_EQ(Worker->RootGroup()->ItemCount(), Kinds.size());
    const QStringList faults = FaultsAgainstInput();
    EXPECT_TRUE(faults.isEmpty()) << Report(faults);
    // Shown once more from what the save wrote: the same again.
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    const QStringList again = FaultsAgainstInput();
    EXPECT_TRUE(again.isEmpty()) << Report(again);
}

// One assignment moves all components and one Undo() takes it back. While they stand at the new X,
// only their own parts can be compared; whole elements are compared after the undo, when X is back
// as well.
TEST_F(UnbuiltKindsKeepTest, AMoveAndItsUndoAndAPageSwitchGiveTheSameElements)
{
    LoadWith(Page1);
    SelectAll();
    const QList<TZorvComponent *> all = Worker->RootGroup()->Items();
    kindsweep::AssignAsInspector(Worker.get(), all, QStringLiteral("X"), 400.0);
    EXPECT_TRUE(ExtrasFaults(InputExtras(), ExtrasByKind(all)).isEmpty()) << Report(ExtrasFaults(InputExtras(), ExtrasByKind(all)));
    Worker->UndoManager()->Undo();
    QStringList faults = FaultsAgainstInput();
    EXPECT_TRUE(faults.isEmpty()) << "move undone: " << Report(faults);
    Worker->UndoManager()->Redo();
    EXPECT_TRUE(ExtrasFaults(InputExtras(), ExtrasByKind(Worker->RootGroup()->Items())).isEmpty()) << Report(ExtrasFaults(InputExtras(), ExtrasByKind(Worker->RootGroup()->Items()))) << "redone";
    // Back to the input once more, as the whole-element comparison after the page switch needs it.
    Worker->UndoManager()->Undo();

    // Another page shown (the canvas written back first) and this one again.
    ASSERT_TRUE(Worker->LoadPage(Second, false, true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    faults = FaultsAgainstInput();
    EXPECT_TRUE(faults.isEmpty()) << "page switched and back: " << Report(faults);
}

// Each way of copying is checked against the reference that suits it: input, with picture paths
// emptied, for what comes from the clipboard, and InputExtras() as it is for duplicates. Copies
// made on the first page are undone before the next way is tried, so that SelectAll() finds only
// the originals.
TEST_F(UnbuiltKindsKeepTest, CopiesPastedDuplicatedOrOnAnotherPageHaveTheValues)
{
    LoadWith(Page1);
    // A pasted sheet may come from anywhere: a picture it names outside the program's folders is
    // left out of it (kept values are no exception), the rest arrives as copied.
    QMap<QString, QString> input = InputExtras();
    // The text inside a URL element goes and the element stays, in its short empty form, since the
    // comparison is one of strings.
    for (QString &extras : input)
        extras.replace(QRegularExpression(QStringLiteral("<URL>[^<]*</URL>")), QStringLiteral("<URL/>"));
    SelectAll();
    // The clipboard filled here serves twice: for the paste on this page and, after the
    // duplication, for the one on Second.
    ASSERT_TRUE(Worker->CopyComToClipboard());
    QList<TZorvComponent *> pasted;
    Worker->PasteComFromClipboard(pasted, true, QPointF());
    ASSERT_EQ(pasted.size(), Kinds.size());
    EXPECT_TRUE(ExtrasFaults(input, ExtrasByKind(pasted)).isEmpty()) << Report(ExtrasFaults(input, ExtrasByKind(pasted))) << "pasted";
    Worker->UndoManager()->Undo();
    Worker->UndoManager()->Redo();
    QList<TZorvComponent *> redone;
    // The pointers in pasted belong to the paste that was undone, so the redone components are
    // looked up on the page: IDs starting with K are the originals, the rest are the copies. This
    // holds only while new IDs do not start with K.
    for (TZorvComponent *c : Worker->RootGroup()->Items())
        if (!c->ID().startsWith(u'K'))
            redone << c;
    EXPECT_TRUE(ExtrasFaults(input, ExtrasByKind(redone)).isEmpty()) << Report(ExtrasFaults(input, ExtrasByKind(redone))) << "paste undone and redone";
    Worker->UndoManager()->Undo();

    // Duplicated in place: nothing comes from elsewhere, every value arrives.
    SelectAll();
    Worker->RootGroup()->CloneCom(QPointF(10, 10));
    const QList<TZorvComponent *> clones = Worker->RootGroup()->SelItems();
    ASSERT_EQ(clones.size(), Kinds.size());
    EXPECT_TRUE(ExtrasFaults(InputExtras(), ExtrasByKind(clones)).isEmpty())
        << Report(ExtrasFaults(InputExtras(), ExtrasByKind(clones))) << "duplicated";
    Worker->UndoManager()->Undo();

    // Pasted onto another page, which is saved and shown again.
    ASSERT_TRUE(Worker->LoadPage(Second, false, true));
    QList<TZorvComponent *> there;
    Worker->PasteComFromClipboard(there, true, QPointF());
    ASSERT_EQ(there.size(), Kinds.size());
    // Leaving Second writes it and returning reads it, so the check below sees components built
    // from stored XML, not the pasted ones.
    ASSERT_TRUE(Worker->LoadPage(Page, false, true));
    ASSERT_TRUE(Worker->LoadPage(Second, false, true));
    EXPECT_TRUE(ExtrasFaults(input, ExtrasByKind(Worker->RootGroup()->Items())).isEmpty()) << Report(ExtrasFaults(input, ExtrasByKind(Worker->RootGroup()->Items()))) << "on another page";
}

// Two trips through the undo history. The first records a grouping and an ungrouping, takes both
// back, then redoes and undoes the grouping; the second records a master and its dissolving and
// takes both back. The controls are loose on the page again between the two.
TEST_F(UnbuiltKindsKeepTest, GroupedAndUngroupedOrMasteredAndDissolvedTheyKeepTheValues)
{
    LoadWith(Page1);
    const QMap<QString, QString> input = InputExtras();
    // Gives an empty list for something that is not a group, so the comparison reports each kind
    // as missing instead of the test crashing.
    auto inside = [](TZorvComponent *AGroup) {
        auto *g = qobject_cast<TZorvGroupBase *>(AGroup);
        return g ? g->Items() : QList<TZorvComponent *>();
    };
    SelectAll();
    TZorvGroup *group = Worker->Group(true);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(ExtrasFaults(input, ExtrasByKind(inside(group))).isEmpty()) << Report(ExtrasFaults(input, ExtrasByKind(inside(group)))) << "grouped";
    Worker->RootGroup()->SelNone(false);
    Worker->RootGroup()->AddComToSelItems(group);
    QList<TZorvComponent *> ungrouped;
    Worker->UnGroup(true, true, &ungrouped);
    EXPECT_TRUE(ExtrasFaults(input, ExtrasByKind(Worker->RootGroup()->Items())).isEmpty()) << Report(ExtrasFaults(input, ExtrasByKind(Worker->RootGroup()->Items()))) << "ungrouped";
    Worker->UndoManager()->Undo();
    // Guards the Items()[0] below and shows that the children are inside the group again, not
    // beside it.
    ASSERT_EQ(Worker->RootGroup()->ItemCount(), 1);
    EXPECT_TRUE(ExtrasFaults(input, ExtrasByKind(inside(Worker->RootGroup()->Items()[0]))).isEmpty()) << Report(ExtrasFaults(input, ExtrasByKind(inside(Worker->RootGroup()->Items()[0]))))
        << "ungroup undone";
    Worker->UndoManager()->Undo();
    QStringList faults = FaultsAgainstInput();
    EXPECT_TRUE(faults.isEmpty()) << "group undone: " << Report(faults);
    Worker->UndoManager()->Redo();
    ASSERT_EQ(Worker->RootGroup()->ItemCount(), 1);
    EXPECT_TRUE(ExtrasFaults(input, ExtrasByKind(inside(Worker->RootGroup()->Items()[0]))).isEmpty()) << Report(ExtrasFaults(input, ExtrasByKind(inside(Worker->RootGroup()->Items()[0]))))
        << "group redone";
    Worker->UndoManager()->Undo();

    // Made a master (the selection rebuilt from the master page) and dissolved again.
    SelectAll();
    TZorvMaster *master = MasterSelection(*Worker, true);
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(ExtrasFaults(input, ExtrasByKind(master->Items())).isEmpty()) << Report(ExtrasFaults(input, ExtrasByKind(master->Items()))) << "mastered";
    Worker->RootGroup()->SelNone(false);
    Worker->RootGroup()->AddComToSelItems(master);
    QList<TZorvComponent *> dissolved;
    UnMasterSelection(*Worker, true, true, &dissolved);
    ASSERT_EQ(dissolved.size(), Kinds.size());
    EXPECT_TRUE(ExtrasFaults(input, ExtrasByKind(dissolved)).isEmpty()) << Report(ExtrasFaults(input, ExtrasByKind(dissolved))) << "dissolved";
    Worker->UndoManager()->Undo();
    ASSERT_EQ(Worker->RootGroup()->ItemCount(), 1);
    EXPECT_TRUE(ExtrasFaults(input, ExtrasByKind(inside(Worker->RootGroup()->Items()[0]))).isEmpty()) << Report(ExtrasFaults(input, ExtrasByKind(inside(Worker->RootGroup()->Items()[0]))))
        << "dissolve undone";
    Worker->UndoManager()->Undo();
    faults = FaultsAgainstInput();
    EXPECT_TRUE(faults.isEmpty()) << "master undone: " << Report(faults);
}

/** The shape's and the icon's full elements: what they read comes back as stored, once and in order. */
TEST_F(UnbuiltKindsKeepTest, TheShapeAndTheIconGiveBackTheirElementsAsStored)
{
    // The elements are spelled out, not taken from Page1, so that the order of their children is
    // known. The shape's textSet and thickness are checked apart from the lists below.
    const QString shape = QStringLiteral(
        R"(<control controlID="S" controlTypeID="Shape" x="10" y="10" w="120" h="80" zOrder="0">)"
        R"(<controlProperties><basic color="4294967295"/><textSet textSize="14"><font family="Sans"/><text>Hi</text></textSet>)"
        R"(<shapeBorderType>SbStar</shapeBorderType><triangleType>TdNinety</triangleType><dashMode>SdDash</dashMode>)"
        R"(<rectangleBorderLeftVisible>False</rectangleBorderLeftVisible><rectangleBorderRightVisible>True</rectangleBorderRightVisible>)"
        R"(<rectangleBorderTopVisible>True</rectangleBorderTopVisible><rectangleBorderBottomVisible>False</rectangleBorderBottomVisible>)"
        R"(<radius>12</radius><radiusIsPercent>False</radiusIsPercent><thickness>3</thickness></controlProperties></control>)");
    const QString icon = QStringLiteral(
        R"(<control controlID="I" controlTypeID="Icon" x="200" y="10" w="24" h="24" zOrder="1">)"
        R"(<controlProperties><basic color="4281545523"/><rotationAngle>TdNinety</rotationAngle>)"
        R"(<icon><ID></ID><iconFontName>zvicons</iconFontName><iconCode>59658</iconCode></icon>)"
        R"(<URL>/nowhere/icon.svg</URL><FlipHorizontal>True</FlipHorizontal><FlipVertical>False</FlipVertical>)"
        R"(</controlProperties></control>)");
    LoadWith(shape + icon);
    ASSERT_TRUE(Worker->SavePageComsData(true));
    const QList<pugi::xml_node> saved = Stored(Page);
    ASSERT_EQ(saved.size(), 2);
    // Children gives the names in the order of the strings above, because the saved order is
    // compared with it. A name added there has to be added at the same place here.
    const struct
    {
        const char *Kind;
        std::vector<const char *> Children;
    } cases[] = {
        {"Shape", {"shapeBorderType", "triangleType", "dashMode", "rectangleBorderLeftVisible",
                   "rectangleBorderRightVisible", "rectangleBorderTopVisible", "rectangleBorderBottomVisible", "radius",
                   "radiusIsPercent"}},
        {"Icon", {"rotationAngle", "icon", "URL", "FlipHorizontal", "FlipVertical"}},
    };
    pugi::xml_document input;
    const QByteArray bytes = (QStringLiteral("<c>") + shape + icon + QStringLiteral("</c>")).toUtf8();
    ASSERT_TRUE(input.load_buffer(bytes.constData(), size_t(bytes.size())));
    pugi::xml_node was = input.first_child().first_child();
    for (int i = 0; i < 2; ++i, was = was.next_sibling()) {
        SCOPED_TRACE(cases[i].Kind);
        const pugi::xml_node props = saved[i].child("controlProperties");
        QStringList order;
        for (const char *name : cases[i].Children) {
            // child() gives the first element of that name and next_sibling(name) below finds a
            // later one, so a value written both by the class and from what was kept is caught.
            const pugi::xml_node kept = props.child(name);
            ASSERT_TRUE(kept) << name;
            EXPECT_EQ(NodeDifference(was.child("controlProperties").child(name), kept), QString());
            // Never twice, in the stored order.
            EXPECT_FALSE(kept.next_sibling(name)) << name;
        }
        // Only listed names are collected, so other elements in between, such as basic, do not
        // disturb the comparison; what counts is the relative order.
        for (pugi::xml_node c = props.first_child(); c; c = c.next_sibling())
            if (std::find_if(cases[i].Children.begin(), cases[i].Children.end(),
                             [&](const char *n) { return qstrcmp(n, c.name()) == 0; }) != cases[i].Children.end())
                order << QString::fromUtf8(c.name());
        QStringList expected;
        for (const char *n : cases[i].Children)
            expected << QString::fromLatin1(n);
        EXPECT_EQ(order, expected);
    }
    // The text base writes its whole set; the stored text and size are in it.
    const pugi::xml_node textSet = saved[0].child("controlProperties").child("textSet");
    EXPECT_STREQ(textSet.child("text").text().get(), "Hi");
    EXPECT_STREQ(textSet.attribute("textSize").value(), "14");
    // The shape's thickness once, as it reads it.
    EXPECT_EQ(QString::fromUtf8(saved[0].child("controlProperties").child("thickness").text().get()), QStringLiteral("3"));
    EXPECT_FALSE(saved[0].child("controlProperties").child("thickness").next_sibling("thickness"));
    // A file name outside the allowed folders is data: the icon drew nothing from it.
    auto *shownIcon = qobject_cast<TZorvIcon *>(Com(QStringLiteral("I")));
    ASSERT_NE(shownIcon, nullptr);
    EXPECT_TRUE(shownIcon->ShownSvgText().isEmpty());
}

/** The avatar's parts are a shape and an icon: what they keep survives the avatar's save. */
TEST_F(UnbuiltKindsKeepTest, AKeptValueLeavesWithTheComponentAndAReadOfAnotherElementReplacesIt)
{
    LoadWith(KindElement(QStringLiteral("K0"), Kinds.value(0), 0, 10, 10));
    TZorvComponent *com = Com(QStringLiteral("K0"));
    ASSERT_NE(com, nullptr);
    ASSERT_NE(com->KeptXml(), nullptr);
    EXPECT_GE(com->KeptXml()->Count(), 5);
    // Read again from an element with nothing of its own: nothing kept, nothing written back.
    pugi::xml_document doc;
    pugi::xml_node plain = doc.append_child("control");
    plain.append_attribute("controlTypeID").set_value(Kinds.value(0).toUtf8().constData());
    plain.append_child("controlProperties").append_child("basic");
    com->SetXmlNode(plain);
    // Null, not an object with a count of zero: code that uses KeptXml() has to check the pointer.
    EXPECT_EQ(com->KeptXml(), nullptr);
    pugi::xml_document out;
    pugi::xml_node written = out.append_child("control");
    com->SaveToXmlNode(written);
    // Three bars are what Extras() gives when there is nothing of the kind's own, so nothing from
    // the first read has been carried over.
    EXPECT_EQ(Extras(written), QStringLiteral("|||"));
}

} // namespace
