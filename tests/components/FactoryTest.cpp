/*
 * Checks how the factory turns type IDs into components: the full type table, exact ID matching,
 * creators registered per kind, and the queries that decide whether a component may become a popup
 * or a master. Components are built under a page root, and creators are replaced on private
 * factories so that the global table is untouched; the last test has to go through the global one
 * and restores its creator. Tests that need the built classes call the registration themselves.
 */
#include "ComTestSupport.h"

#include <components/UZorvComInterface.h>
#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UZorvComXmlHelpers.h>
#include <document/UZorvCompositeComBase.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>

#include <QSet>

using namespace comtest;

namespace {

class Factory : public CatalogueSuite
{
};

// Composite whose two conversion answers are set separately, so a test can refuse one and allow
// the other. Its type ID is Panel whatever the answers, so a differing result can only come from
// them.
class TFakeComposite : public TZorvGenericCom, public ICompositeCom
{
public:
    TFakeComposite(TZorvGroupBase *g, bool toPopup, bool toMaster)
        : TZorvGenericCom(g, -1, nullptr, QStringLiteral("Panel")), FPopup(toPopup), FMaster(toMaster)
    {
    }
    bool IsChildrenEditable() const override { return false; }
    bool CanConvertToPopupPanel() const override { return FPopup; }
    bool CanConvertToMaster() const override { return FMaster; }

private:
    bool FPopup, FMaster;
};

} // namespace

TEST_F(Factory, CreatesEveryKnownType)
{
    const auto &table = TZorvFactory::TypeTable();
    // The count here and the size of ids at the end together prove that no type ID occurs twice: a
    // duplicate would leave the set with fewer than 146 entries.
    ASSERT_EQ(table.size(), 146);
    QSet<QString> ids;
    int withModel = 0;
    for (const TZorvComTypeEntry &e : table) {
        const QString id = QString::fromLatin1(e.TypeID);
        ids.insert(id);
        TZorvComponent *com = GlobalFactory().CreateComponent(id, Root.get(), -1);
        ASSERT_NE(com, nullptr) << e.TypeID;
        EXPECT_EQ(com->TypeID(), id);
        EXPECT_EQ(com->ParentGroup(), Root.get());
        EXPECT_EQ(com->Model(), ComModelManager().GetModel(id)) << e.TypeID;
        // Group type IDs always give groups; a composite kind (the avatar) is a group over
        // its parts once its class is registered, while its stand-in is a plain component.
        if (e.IsGroup || !com->inherits("TZorvGenericCom"))
            EXPECT_EQ(qobject_cast<TZorvGroupBase *>(com) != nullptr, e.IsGroup || com->inherits("TZorvAvatarEx"))
                << e.TypeID;
        // A type without a model is allowed, and its caption is then not checked. The bounds at
        // the end ask for 101 to 145 types with a model, so at least one type must lack one.
        if (com->Model()) {
            ++withModel;
            EXPECT_EQ(com->Caption(), QStringLiteral("Title of ") + com->Model()->TitleMessageName()) << e.TypeID;
        }
        // Each one writes an element that reads back into a new component of its type.
        const QByteArray written = XmlNodeToBytes(com->GetXmlNode());
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(written.constData(), size_t(written.size())));
        // The copy is destroyed at the end of each pass and so leaves Root again, while com stays.
        // With 146 types the final item count is therefore 146, not 292.
        std::unique_ptr<TZorvComponent> copy(GlobalFactory().CreateComponent(id, Root.get(), -2));
        copy->SetXmlNode(doc.first_child());
        EXPECT_EQ(copy->Width(), com->Width()) << e.TypeID;
    }
    EXPECT_EQ(ids.size(), 146);
    EXPECT_EQ(Root->ItemCount(), 146);
    EXPECT_GT(withModel, 100);
    EXPECT_LT(withModel, 146);
}

TEST_F(Factory, TextKindsStillStandInAsGenericComponentsAfterStartUp)
{
    // The text base exists, but no text kind registers a class of its own yet: the
    // architecture notes say so, and this fails once one does.
    ZvRegisterComponents();
    for (const char *id : {"Label", "TextArea", "TextField", "TextInput", "LabelTextInput"}) {
        std::unique_ptr<TZorvComponent> com(GlobalFactory().CreateComponent(QString::fromLatin1(id), Root.get(), -1));
        ASSERT_NE(com, nullptr) << id;
        EXPECT_TRUE(com->inherits("TZorvGenericCom")) << id;
        EXPECT_FALSE(com->inherits("TZorvTextComponent")) << id;
    }
    // Image shows that the registration took effect, so the text kinds above are generic for lack
    // of a class and not because start-up did nothing.
    std::unique_ptr<TZorvComponent> image(GlobalFactory().CreateComponent(QStringLiteral("Image"), Root.get(), -1));
    EXPECT_FALSE(image->inherits("TZorvGenericCom")) << "a built kind has its own class";
}

TEST_F(Factory, UnknownIdsRaise)
{
    // Matching is exact: button differs from Button by case, the trailing space is not trimmed,
    // and Contextual ActionBar is unknown because the table's ID is spelled Contexual ActionBar,
    // as the class name lookup further down shows.
    for (const char *id : {"button", "Contextual ActionBar", "", "Button "}) {
        try {
            GlobalFactory().CreateComponent(QString::fromLatin1(id), Root.get(), -1);
            FAIL() << id;
        } catch (const EHalvikError &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(id) + QStringLiteral(" not found."));
        }
    }
    EXPECT_EQ(Root->ItemCount(), 0);
    EXPECT_EQ(GlobalFactory().ClassNameOf(QStringLiteral("Contexual ActionBar")), QStringLiteral("TZorvContextBar"));
    EXPECT_EQ(GlobalFactory().ClassNameOf(QStringLiteral("Webcam")), QStringLiteral("TZorvAvatar"));
    EXPECT_THROW(GlobalFactory().RegisterCreator(QStringLiteral("NoSuchKind"), {}), EHalvikError);
}

TEST_F(Factory, InvisualInteractiveTypesAndGroupNames)
{
    ZvRegisterComponents();
    for (const char *id : {"PopupPanel", "HoverPanel", "AlertWindow", "PopupMenu", "SlidingDrawer"}) {
        EXPECT_TRUE(TZorvFactory::IsInvisualInteractiveCom(QString::fromLatin1(id))) << id;
        EXPECT_TRUE(IsInvisualInteractiveCom(QString::fromLatin1(id))) << id; // the document's query
    }
    EXPECT_FALSE(TZorvFactory::IsInvisualInteractiveCom(QStringLiteral("PopupPanelContent")));
    EXPECT_EQ(TZorvFactory::GetGroupDisplayName(QStringLiteral("__group__")), MessageTable[msgGroup]);
    EXPECT_EQ(TZorvFactory::GetGroupDisplayName(QStringLiteral("Master")), MessageTable[msgMaster]);
    EXPECT_EQ(TZorvFactory::GetGroupDisplayName(QStringLiteral("Panel")), MessageTable[msgUnknown] + QStringLiteral("..."));
    EXPECT_EQ(TZorvFactory::GetComDescription(QStringLiteral("Button")), QString());
}

TEST_F(Factory, TransformChecks)
{
    TZorvComponent *top = NewCom();
    EXPECT_TRUE(TZorvFactory::CanTranstlateToPopup(top));
    EXPECT_TRUE(TZorvFactory::CanTranstlateToMaster(top));

    auto *group = qobject_cast<TZorvGroupBase *>(NewCom(QStringLiteral("__group__")));
    TZorvComponent *inGroup = GlobalFactory().CreateComponent(QStringLiteral("Button"), group, -1);
    EXPECT_TRUE(TZorvFactory::CanTranstlateToPopup(inGroup));
    EXPECT_FALSE(TZorvFactory::CanTranstlateToMaster(inGroup)); // only children of the page root

    // Popup containers and master instances stand here as plain groups of their type IDs.
    auto *popup = new TZorvGenericGroup(Root.get(), -1, nullptr, QStringLiteral("PopupPanel"));
    auto *inPopup = qobject_cast<TZorvGroupBase *>(GlobalFactory().CreateComponent(QStringLiteral("__group__"), popup, -1));
    // The chain upwards is Button, __group__, PopupPanel, so the search must climb past the direct
    // parent to find the popup.
    TZorvComponent *deepInPopup = GlobalFactory().CreateComponent(QStringLiteral("Button"), inPopup, -1);
    EXPECT_TRUE(TZorvFactory::HasPopupParentGroup(deepInPopup));
    EXPECT_FALSE(TZorvFactory::CanTranstlateToPopup(deepInPopup));
    // Only ancestors count: the popup itself hangs on Root and has no popup above it.
    EXPECT_FALSE(TZorvFactory::HasPopupParentGroup(popup));

    auto *master = new TZorvGenericGroup(Root.get(), -1, nullptr, QStringLiteral("Master"));
    auto *inMaster = qobject_cast<TZorvGroupBase *>(GlobalFactory().CreateComponent(QStringLiteral("__group__"), master, -1));
    EXPECT_TRUE(TZorvFactory::IsInsideMaster(inMaster));
    EXPECT_FALSE(TZorvFactory::IsInsideMaster(Root.get()));
    EXPECT_FALSE(TZorvFactory::CanTranstlateToPopup(inMaster));
    // A master itself can be turned into neither kind, just as a group inside it cannot become a
    // popup.
    EXPECT_FALSE(TZorvFactory::CanTranstlateToPopup(master));
    EXPECT_FALSE(TZorvFactory::CanTranstlateToMaster(master));

    // The arguments are popup first, then master. Both composites sit directly under Root like the
    // first component, so their own answers decide the result.
    auto *noPopup = new TFakeComposite(Root.get(), false, true);
    EXPECT_FALSE(TZorvFactory::CanTranstlateToPopup(noPopup));
    EXPECT_TRUE(TZorvFactory::CanTranstlateToMaster(noPopup));
    auto *noMaster = new TFakeComposite(Root.get(), true, false);
    EXPECT_TRUE(TZorvFactory::CanTranstlateToPopup(noMaster));
    EXPECT_FALSE(TZorvFactory::CanTranstlateToMaster(noMaster));

    top->SetIsCanTransToOtherCom(false);
    EXPECT_FALSE(TZorvFactory::CanTranstlateToPopup(top));
    EXPECT_FALSE(TZorvFactory::CanTranstlateToMaster(top));
}

TEST_F(Factory, RegisteredCreatorReplacesTheGenericClass)
{
    // Adds nothing to the generic class; being a type of its own is enough for dynamic_cast to
    // show which creator ran.
    struct TKind : public TZorvGenericCom
    {
        using TZorvGenericCom::TZorvGenericCom;
    };
    TZorvFactory factory; // a private one: the global table stays as it is
    factory.RegisterCreator(QStringLiteral("Button"),
                            [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id, IPageWorker *c) {
                                return new TKind(g, z, d, id, c);
                            });
    TZorvComponent *com = factory.CreateComponent(QStringLiteral("Button"), Root.get(), -1);
    EXPECT_NE(dynamic_cast<TKind *>(com), nullptr);
}

TEST_F(Factory, EachRequestGetsTheCreatorItsFactoryHasNow)
{
    struct TKindA : public TZorvGenericCom
    {
        using TZorvGenericCom::TZorvGenericCom;
    };
    // Registered on b alone during the loop, so one of these coming out of a would mean that the
    // two factories share a remembered lookup.
    struct TKindB : public TZorvGenericCom
    {
        using TZorvGenericCom::TZorvGenericCom;
    };
    // Private factories: the global table stays as it is.
    TZorvFactory a, b;
    b.RegisterCreator(QStringLiteral("Button"),
                      [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id, IPageWorker *c) {
                          return new TKindB(g, z, d, id, c);
                      });
    // More kinds than are remembered, twice round, and two factories in turn.
    const QStringList types{"Button", "Label", "Shape", "Button", "TextArea", "CheckBox", "Label", "Button"};
    // Button sits at places 1, 4 and 8 of the list, so it is asked for after two other requests,
    // after three, and, from the end of round one to the start of round two, twice in a row. That
    // covers a lookup that is still remembered as well as one that may have been dropped.
    for (int round = 0; round < 2; ++round) {
        for (const QString &t : types) {
            TZorvComponent *fromA = a.CreateComponent(t, Root.get(), -1);
            TZorvComponent *fromB = b.CreateComponent(t, Root.get(), -1);
            EXPECT_EQ(fromA->TypeID(), t);
            EXPECT_EQ(fromB->TypeID(), t);
            EXPECT_EQ(dynamic_cast<TKindB *>(fromA), nullptr);
            EXPECT_EQ(dynamic_cast<TKindB *>(fromB) != nullptr, t == QLatin1String("Button")) << t.toStdString();
        }
    }
    // A creator registered after the type was just asked for is the one used.
    a.RegisterCreator(QStringLiteral("Button"),
                      [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id, IPageWorker *c) {
                          return new TKindA(g, z, d, id, c);
                      });
    // The last request to a in the loop was for Button, so an answer remembered from then would
    // still give the generic class.
    EXPECT_NE(dynamic_cast<TKindA *>(a.CreateComponent(QStringLiteral("Button"), Root.get(), -1)), nullptr);
    EXPECT_THROW(a.CreateComponent(QStringLiteral("NoSuchKind"), Root.get(), -1), EHalvikError);
}

namespace {
// A kind with its own name, commands, link set-up and comment flag, as later kinds will have.
class TOwnKind : public TZorvGenericCom, public ICommentCom
{
public:
    using TZorvGenericCom::TZorvGenericCom;
    QString GetDisplayName() override { return QStringLiteral("Own"); }
    bool IsComment() const override { return true; }

protected:
    // The base call comes first so that Set Text is added to the generic commands and does not
    // replace them.
    void InitInteractiveCmdsSupported() override
    {
        TZorvGenericCom::InitInteractiveCmdsSupported();
        InteractiveCmdsSupported().InitSetTextCmd(QStringLiteral("t"));
    }
    void InitNewLink(TZorvLink *ALink) override { ALink->LinkType = ltIncludePage; }
};
} // namespace

TEST_F(Factory, OnlyCommentKindsComeOutAsComments)
{
    TZorvFactory factory;
    factory.RegisterCreator(QStringLiteral("StickyNote"),
                            [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id, IPageWorker *c) {
                                return new TOwnKind(g, z, d, id, c);
                            });
    // More classes than are remembered, asked in turn.
    const QStringList types{"Button", "StickyNote", "Label", "Shape", "TextArea", "CheckBox", "StickyNote", "Button"};
    // StickyNote sits at places 2 and 7 with four other kinds between, so an answer remembered for
    // one class must neither leak into the next nor be wrong when the class comes round again.
    for (int round = 0; round < 2; ++round)
        for (const QString &t : types)
            EXPECT_EQ(factory.CreateComponent(t, Root.get(), -1)->IsCommentCom(), t == QLatin1String("StickyNote"))
                << t.toStdString();
}

TEST_F(Factory, CreatedKindsGetTheirOwnOverrides)
{
    TZorvFactory factory;
    factory.RegisterCreator(QStringLiteral("StickyNote"),
                            [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id, IPageWorker *c) {
                                return new TOwnKind(g, z, d, id, c);
                            });
    // In C++ a base constructor cannot reach an override in a derived class, and TOwnKind has no
    // constructor body of its own. The name, commands and link type checked below therefore show
    // that this set-up runs once the object is complete, or when it is first asked for.
    TZorvComponent *com = factory.CreateComponent(QStringLiteral("StickyNote"), Root.get(), -1);
    EXPECT_EQ(com->Caption(), QStringLiteral("Own"));
    EXPECT_TRUE(com->IsCommentCom());
    EXPECT_NE(com->InteractiveCmdsSupported().FindByName(QStringLiteral("Set Text")), nullptr);
    EXPECT_NE(com->InteractiveCmdsSupported().FindByName(QStringLiteral("Move")), nullptr);
    EXPECT_EQ(com->Links().Items(0)->LinkType, ltIncludePage);
    // The generic group takes the group name from the factory.
    EXPECT_EQ(NewCom(QStringLiteral("__group__"))->Caption(), MessageTable[msgGroup]);
}

TEST_F(Factory, ABuildTellsEachComponentWhatItDoesNext)
{
    // The global table is the one a build asks: its creator is put back however the test ends.
    struct TPutBack
    {
        // Read while the original creator is still in the table: putBack is declared before the
        // test registers its own.
        TZorvComCreator Old = GlobalFactory().CreatorOf(QStringLiteral("Button"));
        ~TPutBack() { GlobalFactory().RegisterCreator(QStringLiteral("Button"), Old); }
    } putBack;
    // The creator below holds a reference to this local list, so it must not stay in the global
    // table once the test returns.
    QList<TZorvComContext> seen;
    GlobalFactory().RegisterCreator(QStringLiteral("Button"), [&seen](TZorvGroupBase *g, int z, TZorvComData *d,
                                                                      const QString &id, TZorvComContext c) {
        seen << c;
        return new TZorvGenericCom(g, z, d, id, c);
    });
    // Two elements claim the ID a and one has none. All are of type Button, so each of the three
    // goes through the recording creator.
    const QString xml = QStringLiteral("<controls><control controlID=\"a\" controlTypeID=\"Button\"/>"
                                       "<control controlID=\"a\" controlTypeID=\"Button\"/>"
                                       "<control controlTypeID=\"Button\"/></controls>");
    struct TCase
    {
        TCreateComFromXMLZOrderMode Mode;
        QList<bool> TakesStoredID;
    };
    // The second "a" is taken already, the third element has none: both make their own.
    for (const TCase &c : {TCase{zmForceEqual, {true, false, false}}, TCase{zmAuto, {false, false, false}}}) {
        seen.clear();
        // A fresh page for each mode: IDs taken in the first case cannot affect the second, where
        // a would otherwise be in use already.
        TZorvRootGroup page(nullptr, &Context);
        QList<TZorvComponent *> built;
        page.CreateComItemsByXMLStr(xml, &built, QPointF(), c.Mode);
        ASSERT_EQ(seen.size(), 3);
        ASSERT_EQ(built.size(), 3);
        for (int k = 0; k < 3; ++k) {
            // With zmForceEqual only the first element takes its stored ID; with zmAuto none does.
            // IsRead is true for all six builds, as it tells that the component comes from XML,
            // whichever ID it ends up with.
            EXPECT_EQ(seen[k].TakesStoredID, c.TakesStoredID[k]) << k;
            EXPECT_TRUE(seen[k].IsRead) << k;
            EXPECT_FALSE(built[k]->ID().isEmpty()) << k;
            EXPECT_FALSE(built[k]->InteractiveEntries().Items(0)->Area().ID.isEmpty()) << k;
        }
        if (c.Mode == zmForceEqual) {
            EXPECT_EQ(built[0]->ID(), QStringLiteral("a"));
            EXPECT_NE(built[1]->ID(), built[0]->ID());
        }
    }
    // Made by the editor: a new component with IDs of its own.
    seen.clear();
    TZorvComponent *made = NewCom();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_FALSE(seen[0].TakesStoredID || seen[0].IsRead);
    EXPECT_FALSE(made->ID().isEmpty());
}
