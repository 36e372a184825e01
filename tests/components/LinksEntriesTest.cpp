/*
 * Exercises the links and interactive entries a component carries, from their defaults to their
 * written form. Components are changed through their lists, through named properties or through
 * interaction commands, and the tests then look at the list items or at the XML produced. That XML
 * is read back into a second component, or appended to a page document whose own readers then have
 * to understand it. The last test covers the global lookup of the interaction run time, which
 * works only between registering and unregistering a service.
 */
#include "ComTestSupport.h"

#include <document/UZorvComXmlHelpers.h>
#include <document/UZorvPageDocument_new.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>

#include <functional>
#include <iterator>

using namespace comtest;

namespace {

// Adds an XML round trip to the catalogue fixture, which supplies the components, the root and the
// context used below.
class LinksEntries : public CatalogueSuite
{
protected:
    /** Writes @p com and reads the element into a new component of its type. */
    std::unique_ptr<TZorvComponent> Copy(TZorvComponent *com)
    {
        // Going through bytes and a fresh parse makes the copy depend on the serialized text
        // alone, not on nodes still held by the source.
        const QByteArray written = XmlNodeToBytes(com->GetXmlNode());
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_buffer(written.constData(), size_t(written.size())));
        std::unique_ptr<TZorvComponent> copy(GlobalFactory().CreateComponent(com->TypeID(), Root.get(), -2));
        // The written element includes the component's ID, so the copy has to take over the same
        // ID or the byte comparison below could not match.
        copy->_ResetID_(com->ID());
        copy->SetXmlNode(doc.first_child());
        // Writing the copy again must give identical bytes. A value lost or altered while reading
        // therefore fails here, even if the calling test never looks at it.
        EXPECT_EQ(XmlNodeToBytes(copy->GetXmlNode()), written);
        return copy;
    }
};

} // namespace

TEST_F(LinksEntries, NewComponentHasOneWholeAreaLinkAndEntry)
{
    TZorvComponent *com = NewCom();
    ASSERT_EQ(com->Links().Count(), 1);
    ASSERT_EQ(com->InteractiveEntries().Count(), 1);
    EXPECT_EQ(com->Links().Items(0)->Area().Coords, QRectF(0, 0, 60, 60));
    EXPECT_EQ(com->Links().Items(0)->LinkType, ltPageLink);
    EXPECT_TRUE(com->Links().Items(0)->TargetPageID().isEmpty());
    EXPECT_EQ(com->InteractiveEntries().Items(0)->Area().Coords, QRectF(0, 0, 60, 60));
    EXPECT_NE(com->InteractiveCmdsSupported().FindByName(QStringLiteral("Move")), nullptr);
    EXPECT_FALSE(com->HasAvailablePageLink());

    Context.FPlatform = MtDesktop; // desktop pages start without a transition
    EXPECT_EQ(NewCom()->Links().Animate(), AmNone);
}

TEST_F(LinksEntries, LinkPropertiesGoThroughTheList)
{
    TZorvComponent *com = NewCom();
    com->SetComponentPropValue(QStringLiteral("LinkEvent"), QStringLiteral("AtDoubleClick"));
    EXPECT_EQ(com->Links().EventType(), AtDoubleClick);
    EXPECT_EQ(com->Links().Items(0)->EventType, AtDoubleClick);
    // The duration is kept in whole milliseconds: 750.4 goes in, and both the list and the
    // property give back 750.
    com->SetComponentPropValue(QStringLiteral("LinkAniDuration"), 750.4);
    EXPECT_EQ(com->Links().AnimateDuration(), 750);
    EXPECT_FLOAT_EQ(com->GetComponentPropValue(QStringLiteral("LinkAniDuration")).toFloat(), 750);

    com->Links().Items(0)->SetTargetPageID(QStringLiteral("PAGE-1"));
    // The whole link list travels as one text. The receiving component already has its default
    // link, so a count that stays at 1 shows that the text replaces the list instead of adding to
    // it.
    const QString text = com->GetComponentPropValue(QStringLiteral("LinkContent")).toString();
    TZorvComponent *other = NewCom();
    other->SetComponentPropValue(QStringLiteral("LinkContent"), text);
    ASSERT_EQ(other->Links().Count(), 1);
    EXPECT_EQ(other->Links().Items(0)->TargetPageID(), QStringLiteral("PAGE-1"));
    EXPECT_TRUE(Context.Notified.contains(QStringLiteral("LinkContent")));
    // A malformed text changes nothing.
    other->SetComponentPropValue(QStringLiteral("LinkContent"), QStringLiteral("<links"));
    EXPECT_EQ(other->Links().Count(), 1);
}

TEST_F(LinksEntries, EmptyLinkClearsTargetAndArea)
{
    TZorvComponent *com = NewCom();
    com->Links().Items(0)->SetTargetPageID(QStringLiteral("PAGE-1"));
    TZorvLink *second = com->____AddLink(QStringLiteral("PAGE-2"), nullptr);
    EXPECT_TRUE(com->HasAvailablePageLink());
    // An empty page ID matches no link here, so the first link keeps PAGE-1.
    com->EmptyLink(QString());
    EXPECT_EQ(com->Links().Items(0)->TargetPageID(), QStringLiteral("PAGE-1"));
    // Emptying works by target page: the link to PAGE-1 stays in the list but loses its target and
    // gets a zero rectangle, while the link to PAGE-2 is untouched.
    com->EmptyLink(QStringLiteral("PAGE-1"));
    EXPECT_TRUE(com->Links().Items(0)->TargetPageID().isEmpty());
    EXPECT_EQ(com->Links().Items(0)->Area().Coords, QRectF(0, 0, 0, 0));
    EXPECT_EQ(second->TargetPageID(), QStringLiteral("PAGE-2"));
}

TEST_F(LinksEntries, InteractionCommandsRoundTripAndRemoval)
{
    TZorvComponent *source = NewCom();
    TZorvComponent *target = NewCom(QStringLiteral("Label"));
    TInteractiveEntry *entry = source->InteractiveEntries().Items(0);

    TInteractiveRecord rec;
    // A command needs an entry to belong to; a null entry is answered with an exception.
    EXPECT_THROW(source->AddInteractiveCmd(nullptr, QStringLiteral("atClick"), rec, true, QStringLiteral("Move"), target),
                 EHalvikError);
    // The record is filled by the call: it receives the target, the command and the index of the
    // entry they were put in.
    source->AddInteractiveCmd(entry, QStringLiteral("atClick"), rec, true, QStringLiteral("Move"), target);
    ASSERT_TRUE(rec.Target);
    EXPECT_EQ(rec.Target->TargetID, target->ID());
    EXPECT_EQ(rec.Target->TargetCom(), target);
    ASSERT_TRUE(rec.Command);
    EXPECT_EQ(rec.Command->CmdName, QStringLiteral("Move"));
    EXPECT_TRUE(rec.Command->IsChecked);
    EXPECT_EQ(rec.EntryIndex, 0);
    EXPECT_TRUE(source->HasAvailableEntry());

    std::unique_ptr<TZorvComponent> copy = Copy(source);
    EXPECT_NE(copy->InteractiveEntries().Items(0)->FindTarget(QStringLiteral("atClick"), target->ID()), nullptr);

    // The component also remembers the last record. Removing the target has to clear that
    // reference too, or it would go on naming a target that the entry no longer has.
    source->LastInteractiveRec = rec;
    source->RemoveInteractiveTargetByID(target->ID());
    EXPECT_FALSE(source->LastInteractiveRec.Target);
    EXPECT_EQ(entry->FindTarget(QStringLiteral("atClick"), target->ID()), nullptr);
    EXPECT_FALSE(source->HasAvailableEntry());

    // Clearing does not leave the list empty: one entry covering the whole local rectangle
    // remains, as on a new component.
    source->ClearInteractiveDatas();
    ASSERT_EQ(source->InteractiveEntries().Count(), 1);
    EXPECT_EQ(source->InteractiveEntries().Items(0)->Area().Coords, source->LocalRect());
}

TEST_F(LinksEntries, TargetRefusals)
{
    TZorvComponent *source = NewCom();
    TZorvComponent *target = NewCom(QStringLiteral("Label"));
    TInteractiveEntry *entry = source->InteractiveEntries().Items(0);
    // An empty string means the target is accepted; otherwise the answer is the message text
    // giving the reason.
    EXPECT_EQ(source->QueryCanSetAsInteractiveTarget(entry, QStringLiteral("atClick"), QStringLiteral("Move"), target),
              QString());
    target->SetIsSupportSetAsTarget(false);
    EXPECT_EQ(source->QueryCanSetAsInteractiveTarget(entry, QStringLiteral("atClick"), QStringLiteral("Move"), target),
              MessageTable[msgInteractionNotSuportAsTarget]);
}

TEST_F(LinksEntries, DefaultAreasFollowThePaddedRectangle)
{
    TZorvComponent *com = NewCom();
    com->SetSize(QSizeF(100, 50));
    com->UpdateDefaultLinkArea();
    EXPECT_EQ(com->Links().Items(0)->Area().Coords, com->GetPaddedRect());
    EXPECT_EQ(com->InteractiveEntries().Items(0)->Area().Coords, com->GetPaddedRect());
    // Only the link is changed by hand, so the entry can get this rectangle solely through the
    // sync call for index 0.
    com->Links().Items(0)->Area().Coords = QRectF(1, 2, 3, 4);
    com->SyncEntryAreaWithLink(0);
    EXPECT_EQ(com->InteractiveEntries().Items(0)->Area().Coords, QRectF(1, 2, 3, 4));
}

TEST_F(LinksEntries, InteractionValuesArePutBack)
{
    TZorvComponent *com = NewCom();
    com->SetColor(0xFF0000FF);
    // Each pair holds a property name and the value to put back. The colour goes in as a 64-bit
    // integer because 0xFF00FF00 does not fit a signed 32-bit one.
    com->InteractivePropDictionary().append({QStringLiteral("Color"), qlonglong(0xFF00FF00)});
    com->InteractivePropDictionary().append({QStringLiteral("Width"), 33.0});
    // An ignored name is skipped on restoring, so the width stays 60 although 33 is stored for it,
    // while the colour does change.
    com->SetIgnoreRestorePropName(QStringLiteral("Width"));
    com->RestorePropsForInteraction();
    EXPECT_EQ(com->GetColor(), 0xFF00FF00u);
    EXPECT_EQ(com->Width(), 60);
}

TEST_F(LinksEntries, WrittenPagesServeTheDocumentsReaders)
{
    TZorvComponent *source = NewCom();
    source->SetPoisition(-6, 10);
    source->SetSize(QSizeF(40, 30));
    source->Links().Items(0)->SetTargetPageID(QStringLiteral("PAGE-9"));
    TZorvComponent *target = NewCom(QStringLiteral("Label"));
    target->SetPoisition(100, 100);
    target->SetSize(QSizeF(50, 20));
    TInteractiveRecord rec;
    source->AddInteractiveCmd(source->InteractiveEntries().Items(0), QStringLiteral("atClick"), rec, true,
                              QStringLiteral("Move"), target);

    TZorvPageDocument page;
    page.CreateNew();
    pugi::xml_node controls = page.GetControlsData();
    // The page gets copies of the nodes, so renumbering them later leaves the IDs of the two live
    // components as they were.
    XmlCopyNode(controls.append_child("control"), source->GetXmlNode());
    XmlCopyNode(controls.append_child("control"), target->GetXmlNode());

    // The controls span x from -6 to 150 and y from 10 to 120. The expected top is 0, not 10, so
    // the rectangle reaches back to the page origin when no control does.
    EXPECT_EQ(page.GetValidRectWithXML(), QRect(-6, 0, 156, 120)); // from (-6, 0) to the right and bottom edges (150, 120)
    QStringList linked;
    page.TraversalAllLink([&](const QString &id, pugi::xml_node link) {
        linked << id + u'>' + XmlGetAttrStr(link, "targetPageID");
    });
    // The label still has its default link without a target, so it is visited too and its line
    // ends right after the separator.
    EXPECT_EQ(linked, (QStringList{source->ID() + QStringLiteral(">PAGE-9"), target->ID() + u'>'}));

    // Renumbering must change the control IDs and the references to them together. The source's
    // interaction would otherwise name an ID that is no longer on the page.
    RemapControlIds(controls, 0);
    const QString newTargetID = XmlGetAttrStr(controls.last_child(), "controlID");
    EXPECT_NE(newTargetID, target->ID());
    const auto refs = XmlFindDescendants(controls.first_child(), "target");
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(XmlGetAttrStr(refs[0], "targetID"), newTargetID);
}

TEST_F(LinksEntries, RunTimeIsFoundThroughTheServices)
{
    EXPECT_EQ(InteractiveManager(), nullptr);
    TRecordingInteractiveManager manager;
    TZorvServices::RegisterService(&manager);
    EXPECT_EQ(InteractiveManager(), &manager);
    TZorvComponent *com = NewCom();
    InteractiveManager()->Start(com, nullptr, com);
    // The manager lives on the stack, so it is unregistered before the ASSERT below can leave the
    // test early; the services would otherwise keep the address of a destroyed object.
    TZorvServices::UnRegisterService(&manager);
    ASSERT_EQ(manager.Started.size(), 1);
    EXPECT_EQ(manager.Started[0].first, com->ID());
    EXPECT_EQ(InteractiveManager(), nullptr);
}
