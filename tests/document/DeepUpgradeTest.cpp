// Files from outside nested far deeper than any a designer makes (a million levels: what a
// packed file of a few kilobytes holds). Every upgrade step of a project index and of a page
// walks, renames and removes such a tree without recursion, under the normal stack; before,
// four steps of the index and the page chain went down the tree one call per level.
#include "UpgradeTestSupport.h"

#include <document/UComDataUpdate.h>
#include <document/UZorvDocumentCompatibile.h>
#include <foundation/UXmlNodeHelper.h>

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>

using namespace zvtest;

namespace {

constexpr int Levels = 1000000;

QByteArray Nest(const char *AName, int ALevels = Levels, const char *AAttrs = "")
{
    const QByteArray name(AName);
    return ("<" + name + AAttrs + ">").repeated(ALevels) + ("</" + name + ">").repeated(ALevels);
}

QByteArray Index(const char *AVersion, const QByteArray &ABody)
{
    return QByteArrayLiteral("<project version=\"") + AVersion + "\" name=\"Old\"><params><pageParam version=\"4.2\"/>"
           "<projectParam version=\"" + AVersion + "\" platform=\"MtWeb\" pageSize=\"(1200,800)\"/></params>" + ABody +
           "</project>";
}

/** How deep the chain of ANode's first element children goes, each checked by ACheck. */
int ChainDepth(pugi::xml_node ANode, const std::function<bool(pugi::xml_node)> &ACheck)
{
    int depth = 0;
    for (pugi::xml_node n = ANode.first_child(); n; n = n.first_child(), ++depth)
        if (!ACheck(n))
            return -depth - 1;
    return depth;
}

bool Is(pugi::xml_node ANode, const char *AName, const char *AAttr, const char *AValue)
{
    return std::strcmp(ANode.name(), AName) == 0 && std::strcmp(ANode.attribute(AAttr).value(), AValue) == 0;
}

struct TDeepIndexCase
{
    const char *Name;
    TDocumentType Type;
    // Made when the case runs: a few megabytes each, which every other test of the
    // program would otherwise build at its start.
    QByteArray (*Index)();
    std::function<void(pugi::xml_node ARoot, TMemoryContainer &AContainer)> Check;
};

void PrintTo(const TDeepIndexCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

class DeepIndexUpgrade : public ::testing::TestWithParam<TDeepIndexCase>
{
};

const TDeepIndexCase DeepIndexCases[] = {
    {"modules of version 1.3 with a deep picture list", dtNormal,
     [] { return Index("1.3", "<_images_><image key=\"0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/a.png\">" + Nest("x") + "</image></_images_>"
                  "<modules>" + Nest("module") + "</modules>"); },
     [](pugi::xml_node ARoot, TMemoryContainer &) {
         // Every folder a page of the page tree, given its status on the way (steps 1.8 to 2.2).
         EXPECT_EQ(ChainDepth(ARoot.child("pages"), [](pugi::xml_node n) {
                       return Is(n, "page", "isfolder", "True") && Is(n, "page", "status", "psWhite");
                   }),
                   Levels);
         // The picture list rebuilt (1.5): what the old element held is gone.
         const pugi::xml_node image = ARoot.child("images").first_child();
         EXPECT_TRUE(Is(image, "image", "key", "a.png"));
         EXPECT_FALSE(image.first_child());
     }},
    {"pages of version 1.7 nested in a folder", dtNormal,
     [] { return Index("1.7", "<modules><module>" + Nest("page") + "</module></modules>"); },
     [](pugi::xml_node ARoot, TMemoryContainer &) {
         EXPECT_EQ(ChainDepth(ARoot.child("pages").first_child(), [](pugi::xml_node n) {
                       return Is(n, "page", "isfolder", "False") && Is(n, "page", "status", "psWhite");
                   }),
                   Levels);
     }},
    {"other elements of version 2.0 with colours", dtNormal,
     [] { return Index("2.0", "<pages/><others><favoriteColors><color value=\"1\"/></favoriteColors>" + Nest("x") + "</others>"); },
     [](pugi::xml_node ARoot, TMemoryContainer &AContainer) {
         EXPECT_FALSE(ARoot.child("others"));
         EXPECT_TRUE(AContainer.Get(QStringLiteral("Config/Colors.xml")).contains("<color value=\"1\""));
     }},
    {"anything in the modules of version 2.1", dtNormal, [] { return Index("2.1", "<modules>" + Nest("y") + "</modules>"); },
     [](pugi::xml_node ARoot, TMemoryContainer &) {
         EXPECT_EQ(ChainDepth(ARoot.child("pages"), [](pugi::xml_node n) { return std::strcmp(n.name(), "y") == 0; }),
                   Levels);
     }},
    {"the modules of a backup of version 1.3", dtBackup, [] { return Index("1.3", "<modules>" + Nest("module") + "</modules>"); },
     [](pugi::xml_node ARoot, TMemoryContainer &) {
         EXPECT_EQ(ChainDepth(ARoot.child("pages"), [](pugi::xml_node n) { return Is(n, "page", "isfolder", "True"); }),
                   Levels);
     }},
};

} // namespace

TEST_P(DeepIndexUpgrade, RunsEveryStepWithoutRecursion)
{
    const TDeepIndexCase &c = GetParam();
    const QByteArray text = c.Index();
    pugi::xml_document index;
    ASSERT_TRUE(index.load_buffer(text.constData(), size_t(text.size())));
    TMemoryContainer container;
    UpgradeIndexXml(index, c.Type, omReadWrite, QStringLiteral("Old"), container.Strategy);
    c.Check(index.document_element(), container);
}

INSTANTIATE_TEST_SUITE_P(Steps, DeepIndexUpgrade, ::testing::ValuesIn(DeepIndexCases),
                         [](const ::testing::TestParamInfo<TDeepIndexCase> &AInfo) {
                             std::string name;
                             for (const char *c = AInfo.param.Name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

TEST(DeepPageUpgrade, RunsEveryStepOverGroupsAndValuesNestedAMillionDeep)
{
    // Groups in groups, a million elements deep, all under one ID; a control's value, the
    // page's parameters and an icon's text nested as deep.
    constexpr int Groups = Levels / 3;
    const QByteArray group = "<control controlID=\"g\" controlTypeID=\"__group__\"><controlProperties>"
                             "<groupChildrenDescriptors>";
    const QByteArray page = "<zizaze version=\"2.0\" platform=\"MtMobile\"><param>" + Nest("p") +
                            "</param><controls><control controlID=\"i\" controlTypeID=\"Icon\"><controlProperties>"
                            "<icon><ID>x</ID>" + Nest("t") + "</icon></controlProperties></control>" +
                            group.repeated(Groups) +
                            QByteArray("</groupChildrenDescriptors></controlProperties></control>").repeated(Groups) +
                            "</controls></zizaze>";
    QTemporaryDir temp;
    TFakeUpdateServices services(temp.path());
    bool changed = false;
    const QByteArray upgraded = UpgradePageStream(page, changed, &services);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(upgraded.constData(), size_t(upgraded.size())));
    const pugi::xml_node controls = doc.document_element().child("controls");
    // Every group numbered in its group and given an ID of its own.
    QSet<QByteArray> ids;
    int depth = 0;
    for (pugi::xml_node c = controls.child("control").next_sibling("control"); c;
         c = c.child("controlProperties").child("groupChildrenDescriptors").child("control"), ++depth) {
        ASSERT_STREQ(c.attribute("zOrder").value(), depth == 0 ? "1" : "0") << depth;
        ids.insert(c.attribute("controlID").value());
    }
    EXPECT_EQ(depth, Groups);
    EXPECT_EQ(ids.size(), Groups);
    // The old parameters are emptied (2.6), the icon's text joined into its ID (2.4).
    EXPECT_FALSE(doc.document_element().child("param").child("p"));
    EXPECT_TRUE(controls.child("control").child("controlProperties").child("icon").child("ID"));
}
