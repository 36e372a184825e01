// What a kind writes it must read back as written: a new component of the kind
// saves, loads and saves again to the same text, a stored value reads as
// itself, and a value the element lacks reads as a new component has it. An
// avatar's parts keep their stored IDs wherever the avatar keeps its own.

#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"

#include <components/UZorvComAvatar.h>
#include <kinds/UZorvComIconButtonKinds.h>
#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <document/UZorvComXmlHelpers.h>
#include <editor/UUndoCommands.h>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <QSet>

#include <functional>
#include <vector>

namespace {

using pagexml::NodeXml;

class KindStoredValues : public PageWorkerFixture
{
protected:
    KindStoredValues() : PageWorkerFixture(QSize(1000, 800)) {}

    /** The page's first control element as stored. */
    QString StoredControl() const { return NodeXml(Page->PageDocument()->ControlsData().child("control")); }

    /** Loads the page holding just AControl and saves it again. */
    QString LoadAndSave(const QString &AControl)
    {
        LoadWith(AControl);
        EXPECT_TRUE(Worker->SavePageComsData(true));
        return StoredControl();
    }

    /** The first component's own write, whole (as a copy or an undo step takes it). */
    QString ComponentWrite() const
    {
        pugi::xml_document doc;
        pugi::xml_node node = doc.append_child("control");
        Worker->RootGroup()->Items().first()->SaveToXmlNode(node);
        return NodeXml(node);
    }

    /** AControl with its controlProperties child AName given the text AText, or removed when AText is null. */
    static QString WithProperty(const QString &AControl, const char *AName, const char *AText)
    {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(AControl.toUtf8().constData()));
        pugi::xml_node props = doc.child("control").child("controlProperties");
        pugi::xml_node child = props.child(AName);
        EXPECT_TRUE(child) << AName;
        if (AText)
            child.text().set(AText);
        else
            props.remove_child(child);
        return NodeXml(doc.child("control"));
    }

    /** The IDs of every component on the page, parts of composites included. */
    QStringList PageIDs() const
    {
        QStringList ids;
        std::function<void(TZorvGroupBase *)> walk = [&](TZorvGroupBase *g) {
            for (TZorvComponent *c : g->Items()) {
                ids << c->ID();
                if (auto *sub = qobject_cast<TZorvGroupBase *>(c))
                    walk(sub);
            }
        };
        walk(Worker->RootGroup());
        return ids;
    }
};

TEST_F(KindStoredValues, ANewComponentSurvivesLoadsAndAStoredValueReadsAsItself)
{
    const struct
    {
        const char *type;
        const char *name;                 // a property the kind reads, or null
        std::vector<const char *> others; // further stored values that must read as themselves
    } cases[] = {
        {"Arrow", "selectedIndex", {"-1", "3"}},
        {"Line", "selectedIndex", {"-1", "2"}},
        {"Tree", "itemHeight", {"0", "16", "40"}},
        {"AvatarEx", nullptr, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        LoadWith(QString());
        ASSERT_NE(Worker->RootGroup()->CreateNewCom(QString::fromLatin1(c.type), QPointF(20, 20), false, QString()),
                  nullptr);
        ASSERT_TRUE(Worker->SavePageComsData(true));
        const QString fresh = StoredControl();

        // Loaded and saved, twice: the same text, every ID included.
        EXPECT_EQ(LoadAndSave(fresh).toStdString(), fresh.toStdString());
        EXPECT_EQ(LoadAndSave(StoredControl()).toStdString(), fresh.toStdString());
        if (!c.name)
            continue;
        for (const char *text : c.others) {
            const QString stored = WithProperty(fresh, c.name, text);
            EXPECT_EQ(LoadAndSave(stored).toStdString(), stored.toStdString()) << text;
        }
        // Missing: the value a new component has, while the page, unedited, keeps it left out.
        const QString missing = WithProperty(fresh, c.name, nullptr);
        EXPECT_EQ(LoadAndSave(missing).toStdString(), missing.toStdString());
        EXPECT_EQ(ComponentWrite().toStdString(), fresh.toStdString());
    }
}

TEST_F(KindStoredValues, AvatarPartsKeepTheirIDsWhereTheAvatarDoesAndAreNewInACopy)
{
    LoadWith(QString());
    TZorvRootGroup *root = Worker->RootGroup();
    ASSERT_NE(root->CreateNewCom(QStringLiteral("AvatarEx"), QPointF(20, 20), false, QString()), nullptr);
    ASSERT_TRUE(Worker->SavePageComsData(true));
    const QStringList made = PageIDs();
    ASSERT_EQ(made.size(), 3);

    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    EXPECT_EQ(PageIDs(), made) << "a load";
    auto *avatar = qobject_cast<TZorvAvatarEx *>(root->Items().value(0));
    ASSERT_NE(avatar, nullptr);
    ASSERT_NE(avatar->Shape(), nullptr);
    ASSERT_NE(avatar->Icon(), nullptr);
    EXPECT_EQ(avatar->Shape()->ID(), made[1]);

    root->SelOneItem(avatar);
    root->DeleteSelComs(true);
    EXPECT_EQ(root->ItemCount(), 0);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(PageIDs(), made) << "a deletion undone";

    // Built beside the original from its element: the copy's avatar and parts
    // get IDs of their own, in every mode a group builds copies with.
    const QString element = QStringLiteral("<controls>%1</controls>").arg(StoredControl());
    QString renewed = element;
    RemapControlIdsInText(renewed, 1);
    const struct
    {
        const char *what;
        const QString &xml;
        TCreateComFromXMLZOrderMode mode;
    } copies[] = {
        {"new IDs", element, zmReference},
        {"automatic", element, zmAuto},
        {"renewed text", renewed, zmForceEqualEx},
    };
    for (const auto &c : copies) {
        SCOPED_TRACE(c.what);
        QList<TZorvComponent *> built;
        root->CreateComItemsByXMLStr(c.xml, &built, QPointF(30, 30), c.mode);
        ASSERT_EQ(built.size(), 1);
        const QStringList ids = PageIDs();
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size()) << ids.join(u' ').toStdString();
        root->DeleteCom2(built[0], false, false, false);
    }
    EXPECT_EQ(PageIDs(), made);
}

TEST_F(KindStoredValues, IconButtonAndIconBarPartsKeepTheirIDsAndAreNewInACopy)
{
    for (const char *type : {"IconButton2", "IconBar"}) {
        SCOPED_TRACE(type);
        LoadWith(QString());
        TZorvRootGroup *root = Worker->RootGroup();
        ASSERT_NE(root->CreateNewCom(QString::fromLatin1(type), QPointF(20, 20), false, QString()), nullptr);
        ASSERT_TRUE(Worker->SavePageComsData(true));
        const QStringList made = PageIDs();
        ASSERT_GE(made.size(), 5);
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        EXPECT_EQ(PageIDs(), made) << "a load";
        root->SelOneItem(root->Items().value(0));
        root->DeleteSelComs(true);
        EXPECT_EQ(root->ItemCount(), 0);
        Worker->UndoManager()->Undo();
        EXPECT_EQ(PageIDs(), made) << "a deletion undone";
        // A copy built from the element has IDs of its own, and its parts are found by alias.
        QList<TZorvComponent *> built;
        root->CreateComItemsByXMLStr(QStringLiteral("<controls>%1</controls>").arg(StoredControl()), &built,
                                     QPointF(30, 30), zmReference);
        ASSERT_EQ(built.size(), 1);
        const QStringList ids = PageIDs();
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        if (auto *button = qobject_cast<TZorvIconButtonBase *>(built[0]))
            EXPECT_TRUE(button->IsBound());
        root->DeleteCom2(built[0], false, false, false);
        EXPECT_EQ(PageIDs(), made);
    }
}

} // namespace
