/*
 * Checks the component record and its document through a minimal concrete document: type defaults,
 * record creation, object values, assignment, collections, traversal and clean-up. A new record
 * starts in the document's ClearHashSet; joining an Items collection takes it out, and clearing
 * that collection puts it back. ClearTempGrabage then deletes what is still in the set, so the
 * order of adding, clearing and cleaning decides what survives. Where the text of a failure
 * matters, ExpectMessage turns the thrown EZvException into a string to compare.
 */
#include <document/UComDefaultData.h>
#include <document/UZorvComData.h>

#include <foundation/HalvikError.h>

#include <QObject>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class TTestDocument : public TAbstractDocument
{
public:
    TTestDocument() : TAbstractDocument(cdtNormalDoc) {}
    void CreateNew() override {}
};

// Implementing IComObjectProperty beside QObject is what gets this object past the check that
// turns a plain QObject away. CopyObject returns a new object without a parent, so whoever
// receives it has to own it.
class TGoodObject : public QObject, public IComObjectProperty
{
public:
    QObject *CopyObject() const override { return new TGoodObject; }
};

// Counts live records so that tests can see what clean-up frees.
struct LiveCounter
{
    // The function-local static lasts for the whole test process, so a test that reads the count
    // must set it to 0 first.
    static int &Count() { static int n = 0; return n; }
};

// The destructor can be marked override only because the base destructor is virtual, so a delete
// through a TZorvComData pointer lowers the count too.
class TCountedData : public TZorvComData
{
public:
    explicit TCountedData(TAbstractDocument *d) : TZorvComData(d) { ++LiveCounter::Count(); }
    ~TCountedData() override { --LiveCounter::Count(); }
};

// A call that does not throw gives the marker text, which then fails the comparison with the
// expected message. Exceptions of other types are not caught here and reach the test framework.
QString ExpectMessage(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EZvException &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST(ComData, TypeIdLoadsTheTypesDefaultsReplacingEveryValue)
{
    TTestDocument doc;
    TZorvComData *d = doc.CreateComData(cdtNormal);
    d->SetString("Leftover", "x");
    d->SetTypeID("Button");
    EXPECT_EQ(d->TypeID(), "Button");
    EXPECT_FALSE(d->Contains("Leftover"));
    // Comparing whole maps catches a surplus value as well as a missing one.
    EXPECT_EQ(d->VariantMap(), ComDefaultData().FindVariantBase("Button")->VariantMap());
    EXPECT_EQ(d->GetInteger("TextSize"), 14);
}

TEST(ComData, TypeWithoutDefaultsRaisesAfterStoringTheIdentifier)
{
    TTestDocument doc;
    TZorvComData *d = doc.CreateComData(cdtNormal);
    // The identifier is stored before the missing defaults raise, and it is not rolled back: a
    // caller that catches the error holds a record with the new TypeID.
    EXPECT_EQ(ExpectMessage([&] { d->SetTypeID("NoSuchKind"); }), "Assertion failure");
    EXPECT_EQ(d->TypeID(), "NoSuchKind");
}

TEST(ComData, CreateComDataChoosesTheRecordClassByType)
{
    TTestDocument doc;
    TZorvComData *m = doc.CreateComData(QStringLiteral("Master"));
    EXPECT_EQ(m->ComDataType(), cdtMaster);
    EXPECT_NE(dynamic_cast<TZorvMasterComData *>(m), nullptr);
    TZorvComData *b = doc.CreateComData(QStringLiteral("Button"));
    EXPECT_EQ(b->ComDataType(), cdtNormal);
    // The cast forces a type that has no record class. It must raise, unlike a type name such as
    // Button, which simply gives a normal record.
    EXPECT_EQ(ExpectMessage([&] { doc.CreateComData(static_cast<TComDataType>(7)); }), "UnKnown Error.");
    // New records wait as garbage until they join a collection.
    EXPECT_TRUE(doc.ClearHashSet().contains(m));
    EXPECT_FALSE(doc.ClearHashSet().contains(doc.Root()));
}

TEST(ComData, ObjectPropertiesMustImplementTheInterface)
{
    TTestDocument doc;
    TZorvComData *d = doc.CreateComData(cdtNormal);
    QObject plain;
    // The object is refused before it is stored, which matters here because plain lives on the
    // stack and a record frees the objects it replaces.
    EXPECT_EQ(ExpectMessage([&] { d->SetObjectValue("P", &plain); }),
              " Object need to implement IComObjectProperty. ");
    EXPECT_EQ(d->GetObjectValue("P"), nullptr);

    // QPointer becomes null when its object is destroyed, so it shows whether the record has freed
    // the object without touching freed memory.
    QPointer<QObject> first = new TGoodObject;
    d->SetObjectValue("P", first);
    // Replacing a value frees the old object, so without a check for the same pointer this call
    // would leave the record holding a deleted one.
    d->SetObjectValue("P", first); // the same object again is kept
    EXPECT_FALSE(first.isNull());
    d->SetObjectValue("P", new TGoodObject);
    EXPECT_TRUE(first.isNull()); // the replaced object is freed
}

TEST(ComData, AssignBetweenRecordsCopiesValuesThenRaises)
{
    TTestDocument doc;
    TZorvComData *a = doc.CreateComData(QStringLiteral("Button"));
    a->ID = "A";
    a->X = 5;
    a->Y = 6;
    a->W = 7;
    a->H = 8;
    a->ZOrder = 3;
    a->Locked = true;
    a->MeasureSize = QSize(9, 10);
    a->SetString("Caption", "Go");
    TZorvComData *b = doc.CreateComData(cdtNormal);
    // The copying is finished by the time Assign raises, so b has the geometry, order, lock and
    // values, while its ID and TypeID stay empty.
    EXPECT_EQ(ExpectMessage([&] { b->Assign(*a); }), "UnKnown Error.");
    EXPECT_EQ(b->GetString("Caption"), "Go");
    EXPECT_EQ(b->X, 5);
    EXPECT_EQ(b->H, 8);
    EXPECT_EQ(b->ZOrder, 3);
    EXPECT_TRUE(b->Locked);
    EXPECT_EQ(b->MeasureSize, QSize(9, 10));
    EXPECT_TRUE(b->ID.isEmpty());
    EXPECT_TRUE(b->TypeID().isEmpty());

    // The count includes a and b, as neither has joined a collection, so an unchanged size means
    // that the failed Clone added nothing lasting.
    const int before = doc.ClearHashSet().size();
    EXPECT_EQ(ExpectMessage([&] { a->Clone(&doc); }), "UnKnown Error.");
    EXPECT_EQ(doc.ClearHashSet().size(), before); // the half-made clone is gone
}

TEST(ComData, CollectionRulesAndGarbage)
{
    TTestDocument doc;
    TZorvComData *a = doc.CreateComData(cdtNormal);
    TZorvComData *b = doc.CreateComData(cdtNormal);
    TZorvComData *c = doc.CreateComData(cdtNormal);
    doc.Root()->Items().Add(a);
    EXPECT_FALSE(doc.ClearHashSet().contains(a));
    EXPECT_EQ(ExpectMessage([&] { doc.Root()->Items().Add(a); }), "UnKnown Error.");
    EXPECT_EQ(doc.Root()->Items().Count(), 1);
    // Never in two collections.
    EXPECT_EQ(ExpectMessage([&] { b->Items().Add(a); }), "UnKnown Error.");
    doc.Root()->Items().Insert(0, b);
    EXPECT_EQ(doc.Root()->Items()[0], b);
    // The collection holds b and a, so index 5 lies beyond the end for Insert, and index 2 is one
    // past the last readable item.
    EXPECT_THROW(doc.Root()->Items().Insert(5, c), EZvException);
    EXPECT_THROW(doc.Root()->Items()[2], EZvException);
    EXPECT_EQ(doc.Root()->Items().IndexOf(c), -1);
    // A record without a document never joins a collection.
    TZorvComData orphan(nullptr);
    EXPECT_THROW(doc.Root()->Items().Add(&orphan), EZvException);
}

TEST(ComData, TraversalIsDepthFirstPreOrderAndSkipsTheStart)
{
    TTestDocument doc;
    auto make = [&](const char *id) {
        TZorvComData *d = doc.CreateComData(cdtNormal);
        d->ID = id;
        return d;
    };
    TZorvComData *g = make("g"), *g1 = make("g1"), *g2 = make("g2"), *g11 = make("g11"), *s = make("s");
    // The tree is root with g and s, g with g1 and g2, and g1 with g11. The branch of g1 is
    // finished before g2 starts, so g11 comes ahead of g2.
    doc.Root()->Items().Add(g);
    doc.Root()->Items().Add(s);
    g->Items().Add(g1);
    g->Items().Add(g2);
    g1->Items().Add(g11);
    QStringList seen;
    doc.TraversalAllComponentData([&](TZorvComData *d) { seen << d->ID; });
    EXPECT_EQ(seen, (QStringList{"g", "g1", "g11", "g2", "s"}));
    seen.clear();
    doc.TraversalAllComponentData([&](TZorvComData *d) { seen << d->ID; }, g);
    EXPECT_EQ(seen, (QStringList{"g1", "g11", "g2"}));
    // A null callback is accepted here even with records present, while TraversalAllLink raises
    // for it unless the document is empty.
    EXPECT_NO_THROW(doc.TraversalAllComponentData(nullptr));
    EXPECT_EQ(ExpectMessage([&] { doc.TraversalAllLink(nullptr); }), "UnKnown Error.");
    TTestDocument empty;
    EXPECT_NO_THROW(empty.TraversalAllLink(nullptr));
}

TEST(ComData, ClearingDoesNotFreeButCleanUpDoesChildrenIncluded)
{
    LiveCounter::Count() = 0;
    {
        TTestDocument doc;
        auto *g = new TCountedData(&doc);
        auto *c1 = new TCountedData(&doc);
        auto *c2 = new TCountedData(&doc);
        auto *keep = new TCountedData(&doc);
        doc.Root()->Items().Add(g);
        g->Items().Add(c1);
        c1->Items().Add(c2);
        doc.Root()->Items().Add(keep);
        EXPECT_EQ(LiveCounter::Count(), 4);

        // Clear works down the whole subtree: g, c1, c2 and keep each enter the set on their own,
        // and c1 loses its child c2.
        doc.Root()->Items().Clear();
        EXPECT_EQ(LiveCounter::Count(), 4); // nothing freed yet
        EXPECT_EQ(doc.ClearHashSet().size(), 4);
        EXPECT_EQ(c1->Items().Count(), 0);

        doc.Root()->Items().Add(keep); // back in the tree before the clean-up
        // With keep back in the tree, the set holds g, c1 and c2, so the count drops from 4 to 1.
        doc.ClearTempGrabage();
        EXPECT_EQ(LiveCounter::Count(), 1);
        EXPECT_TRUE(doc.ClearHashSet().isEmpty());
        EXPECT_EQ(doc.WorkingStatus(), 0);

        // A garbage record that still holds children frees them with itself.
        auto *p = new TCountedData(&doc);
        auto *pc = new TCountedData(&doc);
        p->Items().Add(pc);
        // That is keep, p and pc. Only p is in the set, since pc left it on joining p, yet the
        // clean-up must free both.
        EXPECT_EQ(LiveCounter::Count(), 3);
        doc.ClearTempGrabage();
        EXPECT_EQ(LiveCounter::Count(), 1);

        // Freed directly: leaves the garbage and its collection behind cleanly.
        auto *direct = new TCountedData(&doc);
        // A record deleted by hand has to take itself out of the set and out of its parent's
        // collection, or a later clean-up would meet a dangling pointer.
        delete direct;
        EXPECT_TRUE(doc.ClearHashSet().isEmpty());
        auto *child = new TCountedData(&doc);
        keep->Items().Add(child);
        delete child;
        EXPECT_EQ(keep->Items().Count(), 0);
    }
    // Here keep was still in the tree when the scope ended, so the document's destruction has to
    // free records in the tree as well.
    EXPECT_EQ(LiveCounter::Count(), 0); // a destroyed document leaves nothing behind
}
