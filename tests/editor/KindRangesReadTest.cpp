#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"

#include <editor/UZorvPageWorker.h>
#include <editor/UUndoCommands.h>
#include <components/UZorvComBase.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <vector>

namespace {

using pagexml::Control;
using pagexml::NodeXml;

class KindRangesRead : public PageWorkerFixture
{
protected:
    KindRangesRead() : PageWorkerFixture(QSize(1000, 800)) {}
    QString StoredXml() const { return NodeXml(Page->PageDocument()->ControlsData()); }
};

/** Reverses the element's children and its attributes, then appends a second
 *  copy of every child and attribute name with a value no reader accepts:
 *  the first of each name is the one read. */
void ShuffleAndRepeat(pugi::xml_node ANode)
{
    std::vector<pugi::xml_node> kids;
    for (pugi::xml_node c = ANode.first_child(); c; c = c.next_sibling())
        kids.push_back(c);
    for (pugi::xml_node c : kids)
        ANode.prepend_move(c);
    std::vector<std::pair<std::string, std::string>> attrs;
    for (pugi::xml_attribute a = ANode.first_attribute(); a; a = a.next_attribute())
        attrs.emplace_back(a.name(), a.value());
    while (ANode.first_attribute())
        ANode.remove_attribute(ANode.first_attribute());
    for (auto it = attrs.rbegin(); it != attrs.rend(); ++it)
        ANode.append_attribute(it->first.c_str()).set_value(it->second.c_str());
    for (const auto &a : attrs)
        ANode.append_attribute(a.first.c_str()).set_value("zz");
    for (pugi::xml_node c : kids)
        if (c.type() == pugi::node_element)
            ANode.append_child(c.name()).text().set("zz");
}

TEST_F(KindRangesRead, RangesWorkByNameAndAReorderedElementWithRepeatsSavesAsTheOriginal)
{
    const struct
    {
        const char *type;
        const char *prop;
        double from, to;
        const char *saved;
    } cases[] = {
        {"Image", "Radius", 0, 6, "<radius>6</radius>"},
        {"Arrow", "Thickness", 1, 4, "<thickness>4</thickness>"},
        {"Line", "Thickness", 1, 3, "<thickness>3</thickness>"},
        {"Tree", "IconSize", 13, 20, "<iconSize>20</iconSize>"},
        {"Tree", "ItemHeight", 32, 40, "<itemHeight>40</itemHeight>"},
        {"PopupPanel", "DelayBeforePopup", 0, 300, R"(delayBeforePopup="300")"},
        {"PopupPanel", "AniDuration", 200, 500, R"(aniDuration="500")"},
        {"PopupPanel", "PositionMargin", 0, 8, R"(positionMargin="8")"},
        {"AvatarEx", "Thickness", 2, 3, "<thickness>3</thickness>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.prop);
        LoadWith(pagexml::SizedControl(QStringLiteral("K"), QString::fromLatin1(c.type), 0, 10, 10, 120, 90));
        ASSERT_EQ(Worker->RootGroup()->ItemCount(), 1);
        TZorvComponent *k = Worker->RootGroup()->Items()[0];
        const QString prop = QString::fromLatin1(c.prop);
        auto *range = k->property(c.prop).value<TRange *>();
        ASSERT_NE(range, nullptr);
        EXPECT_NEAR(k->GetComponentPropValue(prop).toDouble(), c.from, 1e-4);
        Worker->AssignComPropValue({k}, prop, c.to);
        EXPECT_NEAR(k->GetComponentPropValue(prop).toDouble(), c.to, 1e-4);
        EXPECT_NEAR(range->Value(), c.to, 1e-4);
        ASSERT_TRUE(Worker->SavePageComsData(true));
        EXPECT_TRUE(StoredXml().contains(QString::fromLatin1(c.saved))) << StoredXml().toStdString();
        Worker->UndoManager()->Undo();
        EXPECT_NEAR(k->GetComponentPropValue(prop).toDouble(), c.from, 1e-4);
        Worker->UndoManager()->Redo();
        EXPECT_NEAR(k->GetComponentPropValue(prop).toDouble(), c.to, 1e-4);

        // What a load of the saved element saves again is the reference.
        ASSERT_TRUE(Worker->SavePageComsData(true));
        LoadWith(NodeXml(Page->PageDocument()->ControlsData().child("control")));
        ASSERT_TRUE(Worker->SavePageComsData(true));
        const QString original = StoredXml();
        EXPECT_TRUE(original.contains(QString::fromLatin1(c.saved))) << original.toStdString();

        // The same element with its properties in reverse order and every name
        // repeated later with a bad value loads to the same component: its whole
        // write (an undo step's, a copy's) is the original's, while the page,
        // saved unedited, keeps the element as stored.
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(original.toUtf8().constData()));
        const QString originalElement = NodeXml(doc.first_child().child("control"));
        pugi::xml_node props = doc.first_child().child("control").child("controlProperties");
        ASSERT_TRUE(props);
        ShuffleAndRepeat(props);
        const QString shuffled = NodeXml(doc.first_child().child("control"));
        LoadWith(shuffled);
        ASSERT_EQ(Worker->RootGroup()->ItemCount(), 1);
        pugi::xml_document whole;
        Worker->RootGroup()->Items()[0]->SaveToXmlNode(whole.append_child("control"));
        pugi::xml_document read; // as read: an empty text is no child
        ASSERT_TRUE(read.load_string(NodeXml(whole.first_child()).toUtf8().constData()));
        EXPECT_EQ(NodeXml(read.first_child()).toStdString(), originalElement.toStdString());
        ASSERT_TRUE(Worker->SavePageComsData(true));
        EXPECT_EQ(NodeXml(Page->PageDocument()->ControlsData().child("control")).toStdString(), shuffled.toStdString());
    }
}

} // namespace
