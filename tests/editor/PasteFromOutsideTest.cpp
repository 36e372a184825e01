// Clipboard text another program put there, pasted onto the canvas: what
// cannot be built whole is refused and leaves the page as it was; numbers of
// any size paste inside int's range.

#include "ClipboardForTest.h"
#include "PageWorkerFixture.h"

#include <components/UZorvGroup.h>
#include <document/UComSheetPacker.h>
#include <document/UZorvPageWorkerCopyHelper.h>
#include <editor/UUndo.h>
#include <foundation/HalvikError.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/ZvValueForms.h>

#include <QClipboard>
#include <QGuiApplication>

#include <pugixml.hpp>

namespace {

// Pastes sheets of control XML through the system clipboard into a loaded page and checks the
// page's saved bytes and its undo position afterwards. Each test runs twice, once pasting into the
// page itself and once into group G after it is opened for editing. The refusal test brackets a
// failing paste between two saves, then pastes a good sheet and undoes it, so that each round
// hands the same page to the next. The range test saves what was pasted, reads the coordinates out
// of the written bytes, then loads the page and saves it again to compare.
const char *const kPage =
    R"(<control controlID="A" controlTypeID="Button" zOrder="0" x="10" y="10" w="80" h="30"/>)"
    R"(<control controlID="G" controlTypeID="__group__" zOrder="1" x="200" y="100" w="200" h="150">)"
    R"(<controlProperties><groupChildrenDescriptors>)"
    R"(<control controlID="G1" controlTypeID="Shape" zOrder="0" x="0" y="0" w="100" h="60"/>)"
    R"(<control controlID="G2" controlTypeID="Button" zOrder="1" x="20" y="70" w="80" h="30"/>)"
    R"(</groupChildrenDescriptors></controlProperties></control>)";

QString Sheet(const QString &AControls)
{
    // Both texts go in with one arg call, so a percent sign followed by a digit inside AControls
    // is not taken for a placeholder. The root name fills the opening and the closing tag.
    return QStringLiteral(R"(<%1 version="4.6" platform="MtWeb" pageID="elsewhere">%2</%1>)")
        .arg(CopySheetRootName, AControls);
}

class PasteFromOutsideTest : public PageWorkerFixture, public ::testing::WithParamInterface<bool>
{
protected:
    PasteFromOutsideTest() : PageWorkerFixture(QSize(1000, 800)) {}

    // The group can only be looked up once the page is loaded. A failed assertion here keeps the
    // test body from running, so no test pastes into the page while believing it is inside G.
    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        LoadWith(QString::fromUtf8(kPage));
        if (IntoGroup()) {
            Worker->EditGroup(qobject_cast<TZorvGroup *>(Worker->RootGroup()->GetComByID("G", true)), false);
            ASSERT_EQ(Worker->ActiveGroup()->ID(), "G");
        }
    }
    bool IntoGroup() const { return GetParam(); }
    /** The editor's paste: at the remembered place into the page, at an offset into the group. */
    QList<TZorvComponent *> Paste(const QString &AText)
    {
        QGuiApplication::clipboard()->setText(AText);
        QList<TZorvComponent *> made;
        Worker->PasteComFromClipboard(made, !IntoGroup(), IntoGroup() ? QPointF(13, 17) : QPointF());
        return made;
    }
    // Writes the canvas back into the page's document before taking the bytes, so a component left
    // behind by a refused paste would show up in them. The check is an EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    QByteArray Saved()
    {
        EXPECT_TRUE(Worker->SavePageComsData(false));
        return Page->PageDocument()->WriteToBytes();
    }
    int Steps() const { return Worker->UndoManager()->CurrentPage()->Header(); }

private:
    TClipboardForTest FClipboard;
};

TEST_P(PasteFromOutsideTest, ASheetThatCannotBeBuiltWholeIsRefusedAndLeavesThePageAsItWas)
{
    // Stands ahead of the bad element in each case, so the failure comes when there is already
    // something to take back.
    const QString good = QStringLiteral(R"(<control controlID="B" controlTypeID="Button" zOrder="0" x="5" y="300" w="40" h="30"/>)");
    const QString unknown = QStringLiteral(R"(<control controlID="U" controlTypeID="NoSuchKind" x="60" y="300" w="40" h="30"/>)");
    const QString cases[] = {
        // The unknown kind after components already built.
        good + QStringLiteral(R"(<control controlID="M" controlTypeID="Master" masterID="none" x="60" y="300" w="40" h="30"/>)") + unknown,
        // A component that fails to read its own properties, after one built.
        good + QStringLiteral(R"(<control controlID="N" controlTypeID="Shape" x="60" y="300" w="40" h="30"><controlProperties>)"
                              R"(<states><state propName="ZOrder" value="1.5" varType="3"/></states></controlProperties></control>)"),
        // The unknown kind deep inside a group built before it.
        QStringLiteral(R"(<control controlID="H" controlTypeID="__group__" x="5" y="300" w="100" h="60"><controlProperties>)"
                       R"(<groupChildrenDescriptors>%1%2</groupChildrenDescriptors></controlProperties></control>)")
            .arg(good, unknown),
    };
    for (const QString &controls : cases) {
        // Both values are taken afresh in each round, so a case is compared with the state just
        // before it.
        const QByteArray before = Saved();
        const int steps = Steps();
        EXPECT_THROW(Paste(Sheet(controls)), EZvException) << controls.toStdString();
        EXPECT_EQ(Saved(), before) << controls.toStdString();
        EXPECT_EQ(Steps(), steps);
        // Still whole: the next good paste lands on top as one step.
        EXPECT_EQ(Paste(Sheet(good)).size(), 1);
        EXPECT_EQ(Steps(), steps + 1);
        Worker->UndoManager()->Undo();
        EXPECT_EQ(Saved(), before);
    }
}

TEST_P(PasteFromOutsideTest, CoordinatesOfAnySizePasteInsideIntsRangeAndReloadAsSaved)
{
    // The extremes of int leave no room for arithmetic: adding the group offset of 13 to
    // 2147483647 would pass the top of the range. The second element covers a negative width, a
    // zero height and an absent zOrder.
    const QList<TZorvComponent *> made = Paste(Sheet(QStringLiteral(
        R"(<control controlID="H1" controlTypeID="Button" zOrder="9" x="2147483647" y="-2147483648" w="99999999999" h="1e308"/>)"
        R"(<control controlID="H2" controlTypeID="Label" x="-99999999" y="99999999" w="-40" h="0"/>)")));
    ASSERT_EQ(made.size(), 2);
    EXPECT_TRUE(Worker->SavePageComsData(true));
    const QByteArray first = Page->PageDocument()->WriteToBytes();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(first.constData(), size_t(first.size())));
    for (TZorvComponent *c : made) {
        // The search goes through the whole tree, so it also finds elements nested in G. It uses
        // the ID the pasted component has now, not the one in the sheet.
        const pugi::xml_node stored = doc.find_node([c](pugi::xml_node n) {
            return QString::fromUtf8(n.attribute("controlID").value()) == c->ID();
        });
        ASSERT_TRUE(stored);
        for (const char *name : {"x", "y"}) {
            const QString v = QString::fromUtf8(stored.attribute(name).value());
            // Two different fallbacks expose a failed conversion: a text such as 12.5 would give 1
            // and 2, while a valid number gives itself both times.
            EXPECT_EQ(StrToIntDef(v, 1), StrToIntDef(v, 2)) << name << " is a whole number in int's range: " << v.toStdString();
        }
    }
    // The loop over the pasted components stays above this load, which reads the page anew.
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    EXPECT_TRUE(Worker->SavePageComsData(true));
    EXPECT_EQ(Page->PageDocument()->WriteToBytes(), first);
}

INSTANTIATE_TEST_SUITE_P(IntoPageAndGroup, PasteFromOutsideTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &AInfo) { return AInfo.param ? "IntoGroup" : "IntoPage"; });

} // namespace
