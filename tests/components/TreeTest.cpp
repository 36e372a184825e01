/*
 * Checks the tree component through its parsed nodes, its row links, its drawn image and its XML.
 * The fixture puts a known default tree into the shared message table, and NewTree makes trees
 * under the suite's Root. Setting a text builds the nodes, but the areas of rows, glyphs and check
 * boxes are filled in by painting. A test that presses a node or reads an area therefore calls
 * Render first.
 */
#include "TestSupport.h"
#include "ComTestSupport.h"

#include <components/ZvComponentsRegistration.h>
#include <components/UZorvComTree.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>

#include <QGraphicsScene>
#include <QDir>
#include <QImage>
#include <QPainter>

using namespace comtest;

namespace {

class Tree : public CatalogueSuite
{
protected:
    void SetUp() override
    {
        ZvRegisterComponents();
        CatalogueSuite::SetUp();
        // The message table is shared and Assign replaces its whole list, so a full copy is kept
        // for TearDown.
        FSaved = MessageTable.Strings();
        QStringList texts = FSaved;
        // One leading dot per level and one row per line, eight rows in all, which is the count
        // BlankTextShowsTheDefaultTree expects.
        texts[msgComDefaultTextTree] = QStringLiteral(
            "[-]Unfold folder1\r\n.[-]Folder1\r\n..File1\r\n..File2\r\n.File1\r\n.File2\r\n.[+]Folded folder2\r\n..File1");
        MessageTable.Assign(texts);
    }
    void TearDown() override
    {
        CatalogueSuite::TearDown();
        MessageTable.Assign(FSaved);
    }
    // Without a text SetText is not called, and the tree shows the default text from the message
    // table.
    TZorvTreeEx *NewTree(const QString &text = QString())
    {
        auto *t = qobject_cast<TZorvTreeEx *>(GlobalFactory().CreateComponent(QStringLiteral("Tree"), Root.get(), -1));
        if (!text.isEmpty())
            t->SetText(text);
        return t;
    }
    /** Draws the tree once so the rows get their areas. */
    QImage Render(TZorvTreeEx *t)
    {
        QGraphicsScene scene(0, 0, t->Width(), t->Height());
        Root->setParentItem(nullptr);
        scene.addItem(Root.get());
        QImage img(int(t->Width()), int(t->Height()), QImage::Format_ARGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            // Maps the tree's own rectangle onto the whole image, so wherever the tree lies in
            // Root its local coordinates are also pixel positions.
            scene.render(&p, QRectF(0, 0, t->Width(), t->Height()), t->mapRectToScene(t->LocalRect()));
        }
        // A scene deletes the items still in it when it is destroyed, so Root is taken out to stay
        // with its own smart pointer.
        scene.removeItem(Root.get());
        return img;
    }
    QStringList FSaved;
};

QList<int> Depths(const TZorvTreeEx *t)
{
    QList<int> r;
    for (const auto *n : t->Nodes())
        r << n->Hierarchy;
    return r;
}

} // namespace

// The first line gets depth 0 whatever its dots. "..C" asks for 2 but follows B at 0 and gets 1;
// "...D" asks for 3 and gets 2.
TEST_F(Tree, DepthsAreClampedToOneBelowThePreviousLine)
{
    TZorvTreeEx *t = NewTree(QStringLiteral("..A\r\nB\r\n..C\r\n...D"));
    EXPECT_EQ(Depths(t), (QList<int>{0, 0, 1, 2}));
    EXPECT_TRUE(t->Nodes()[0]->IsLeaf);
    EXPECT_FALSE(t->Nodes()[1]->IsLeaf);
    EXPECT_EQ(t->Nodes()[2]->ParentIndex, 1);
    EXPECT_EQ(t->Nodes()[1]->ChildIndexs(), QList<int>{2});
}

TEST_F(Tree, LinesParsePrefixesAsWritten)
{
    struct Case
    {
        const char *Line;
        TZorvTreeEx::TNodeIcon Icon;
        TZorvTreeEx::TNodeType Type;
        const char *Text;
    };
    // A bracket prefix makes a folder and a leading dash is stripped; an unknown bracket stays in
    // the text. NtExpansion marks a folded row, whose children preview hides, and NtClose an
    // unfolded one.
    const Case cases[] = {
        {"[-]Open", TZorvTreeEx::NiFolder, TZorvTreeEx::NtClose, "Open"},
        {"[+]Shut", TZorvTreeEx::NiFolder, TZorvTreeEx::NtExpansion, "Shut"},
        {"-Dash", TZorvTreeEx::NiFile, TZorvTreeEx::NtClose, "Dash"},
        {"[x]Other", TZorvTreeEx::NiFile, TZorvTreeEx::NtClose, "[x]Other"},
        {"[+]-Both", TZorvTreeEx::NiFolder, TZorvTreeEx::NtExpansion, "Both"},
    };
    for (const Case &c : cases) {
        const TZorvTreeEx::TNodeData n{QString::fromUtf8(c.Line)};
        EXPECT_EQ(n.NodeIcon, c.Icon) << c.Line;
        EXPECT_EQ(n.NodeType, c.Type) << c.Line;
        EXPECT_EQ(n.NodeText, QString::fromUtf8(c.Text)) << c.Line;
    }
}

TEST_F(Tree, BlankTextShowsTheDefaultTree)
{
    TZorvTreeEx *t = NewTree();
    ASSERT_EQ(t->Nodes().size(), 8);
    EXPECT_EQ(t->Nodes()[0]->NodeText, QStringLiteral("Unfold folder1"));
    // Spaces and line breaks alone count as blank, so the eight default rows are shown, with one
    // link for each.
    t->SetText(QStringLiteral("  \r\n "));
    EXPECT_EQ(t->Nodes().size(), 8);
    EXPECT_EQ(t->Links().Count(), 8);
}

TEST_F(Tree, ClosedFolderHidesItsChildUntilItsGlyphIsPressedInPreview)
{
    TZorvTreeEx *t = NewTree(QStringLiteral("[+]Folder\r\n.Child"));
    t->SetIsPreview(true);
    EXPECT_FALSE(t->Nodes()[1]->NodeVisiblestate);
    Render(t);
    // A hidden row gets no area from painting.
    EXPECT_TRUE(t->Links().Items(1)->Area().Coords.isEmpty());
    // The glyph's rectangle, filled in by Render, is in the coordinates PreviewMouseDown takes.
    const QRectF glyph = t->Nodes()[0]->NodeArea;
    ASSERT_FALSE(glyph.isEmpty());
    t->PreviewMouseDown(glyph.center());
    EXPECT_TRUE(t->Nodes()[1]->NodeVisiblestate);
    EXPECT_EQ(t->Nodes()[0]->NodeType, TZorvTreeEx::NtClose);

    t->SetIsPreview(false);
    TZorvTreeEx *editor = NewTree(QStringLiteral("[+]Folder\r\n.Child"));
    // Outside preview folding hides nothing, so the same text has its child visible at once.
    EXPECT_TRUE(editor->Nodes()[1]->NodeVisiblestate);
}

TEST_F(Tree, TickingChildrenChecksTheParentAndUntickingItClearsThem)
{
    TZorvTreeEx *t = NewTree(QStringLiteral("[-]A\r\n.B\r\n.C"));
    t->SetCheckBoxVisible(true);
    t->SetIsPreview(true);
    Render(t);
    const auto state = [&](int i) { return t->Nodes()[i]->CheckBoxCheckeState; };
    t->PreviewMouseDown(t->Nodes()[1]->CheckBoxArea.center());
    // One of two ticked children leaves A half checked, the second makes it checked, and pressing
    // the checked parent clears all three.
    EXPECT_EQ(state(0), TZorvTreeEx::HalfCheacked);
    t->PreviewMouseDown(t->Nodes()[2]->CheckBoxArea.center());
    EXPECT_EQ(state(0), TZorvTreeEx::Checked);
    t->PreviewMouseDown(t->Nodes()[0]->CheckBoxArea.center());
    EXPECT_EQ(state(0), TZorvTreeEx::NoChecked);
    EXPECT_EQ(state(1), TZorvTreeEx::NoChecked);
    EXPECT_EQ(state(2), TZorvTreeEx::NoChecked);
    t->SetIsPreview(false);
}

TEST_F(Tree, RowsBelowTheInnerBottomGetNoArea)
{
    TZorvTreeEx *t = NewTree(QStringLiteral("A\r\nB\r\nC\r\nD"));
    t->SetHeight(80); // room for two rows of 32
    Render(t);
    EXPECT_FALSE(t->Links().Items(1)->Area().Coords.isEmpty());
    // Row 2 would start at 64 and end at 96, past the height of 80. A row that fits only in part
    // gets no area either.
    EXPECT_TRUE(t->Links().Items(2)->Area().Coords.isEmpty());
    EXPECT_TRUE(t->Links().Items(3)->Area().Coords.isEmpty());
}

TEST_F(Tree, ItemHeightClampsTheIconSizeAndTellsTheInspector)
{
    TZorvTreeEx *t = NewTree();
    TRange icon(25, 5, 32, 1);
    t->SetIconSize(&icon);
    // Clears what SetIconSize may have reported, so the last check can only be met by
    // SetItemHeight.
    Context.Notified.clear();
    TRange row(20, 16, 180, 1);
    t->SetItemHeight(&row);
    EXPECT_EQ(t->IconSize()->Value(), 18);
    EXPECT_TRUE(Context.Notified.contains(QStringLiteral("IconSize")));
}

TEST_F(Tree, XmlRoundTripsAndReadsForeignStyleAsSquare)
{
    TZorvTreeEx *t = NewTree(QStringLiteral("A\r\n.B"));
    t->SetNodeIconStyle(isArrow);
    t->SetCheckBoxVisible(true);
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("control");
    t->PropertyToXML(node);
    pugi::xml_node props = node.child("controlProperties");
    EXPECT_EQ(XmlGetChildStr(props, "iconStyle"), QStringLiteral("isArrow"));
    EXPECT_EQ(XmlGetChildStr(props, "itemHeight"), QStringLiteral("32"));

    TZorvTreeEx *b = NewTree();
    b->XMLToProperty(node);
    EXPECT_EQ(b->NodeIconStyle(), isArrow);
    EXPECT_TRUE(b->CheckBoxVisible());
    EXPECT_EQ(b->Nodes().size(), 2);

    XmlSetChildStr(props, "iconStyle", QStringLiteral("isCircle"));
    b->XMLToProperty(node);
    // An unknown style name falls back to square and does not keep the arrow set before.
    EXPECT_EQ(b->NodeIconStyle(), isSquare);
}

TEST_F(Tree, DrawsGlyphsIconsAndText)
{
    TZorvTreeEx *t = NewTree();
    t->SetSelectedIndex(1);
    const QImage img = Render(t);
    zvtest::SaveShot(img, QStringLiteral("zv-tree-render.png"));
    // The selected second row is filled with the selection colour at its right end.
    const QColor sel = img.pixelColor(int(t->Width()) - 10, 32 + 16);
    EXPECT_EQ(sel.rgba(), QColor::fromRgba(t->SelectedColor()).rgba());
    // The first row's glyph outline is drawn in grey.
    const QRectF g = t->Nodes()[0]->NodeArea;
    EXPECT_LT(img.pixelColor(int(g.left()) + 1, int(g.center().y())).red(), 200);
}

// A tree of an older page names no face: drawn here in this machine's font, it
// is still written back naming none, with the line spacing the page stored.
TEST_F(Tree, AnOlderTreeWithoutAFaceIsWrittenBackWithoutOne)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        R"(<control controlID="T1" controlTypeID="Tree" x="0" y="0" w="200" h="160" zOrder="0">)"
        R"(<controlProperties><textSet textColor="4282664004" textSize="14" lineSpacing="18"><font family=""/>)"
        R"(<text>A%0D%0A.B</text></textSet><iconSize>16</iconSize></controlProperties></control>)"));
    TZorvTreeEx *t = NewTree();
    t->XMLToProperty(doc.child("control"));
    EXPECT_FALSE(t->TextFontFamily().isEmpty()) << "drawn in a face of this machine";
    Render(t);
    pugi::xml_document out;
    pugi::xml_node written = out.append_child("control");
    t->PropertyToXML(written);
    const pugi::xml_node textSet = written.child("controlProperties").child("textSet");
    // pugixml returns an empty string for a missing attribute as well, so this holds whether
    // family is written empty or left out.
    EXPECT_STREQ(textSet.child("font").attribute("family").value(), "");
    EXPECT_FALSE(textSet.child("font").attribute("displayName"));
    EXPECT_STREQ(textSet.attribute("lineSpacing").value(), "18");
}
