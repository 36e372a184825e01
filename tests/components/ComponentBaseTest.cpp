/*
 * Checks what components do apart from their painting: creation through the factory, identity,
 * place in a group, size rules, hit testing and answers that depend on the platform. The tests
 * build small trees under Root, call an operation and compare lists, sizes or what the recording
 * Context has gathered. Platform tests change Context.FPlatform between calls. Components reach
 * the Context through their group, so one without a group has no page worker.
 */
#include "ComTestSupport.h"

#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>

#include <QGraphicsScene>

using namespace comtest;

namespace {

// Adds nothing to CatalogueSuite; having its own suite name makes the catalogue load once before
// these tests and be cleared after them.
class ComponentBase : public CatalogueSuite
{
};

} // namespace

TEST_F(ComponentBase, EmptyTypeIdRaises)
{
    try {
        // The constructor throws, so the object never comes into being. The count at the end shows
        // that the group was not left with a half-built child.
        TZorvGenericCom com(Root.get(), -1, nullptr, QString());
        FAIL() << "no error";
    } catch (const EHalvikError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Com type ID error. "));
    }
    EXPECT_EQ(Root->ItemCount(), 0);
}

TEST_F(ComponentBase, InsertionFollowsTheZOrderArgument)
{
    TZorvComponent *a = NewCom();
    TZorvComponent *b = NewCom(QStringLiteral("Label"), 0);    // in front of a in the list
    TZorvComponent *c = NewCom(QStringLiteral("Label"), 99);   // past the end appends
    // The argument -2 gives a component that knows its group without being its child, whereas -1
    // and a number past the end append and 0 puts in front. The group does not delete such a
    // component, hence the unique_ptr.
    std::unique_ptr<TZorvComponent> outside(NewCom(QStringLiteral("Label"), -2));
    EXPECT_EQ(Root->Items(), (QList<TZorvComponent *>{b, a, c}));
    EXPECT_EQ(outside->ParentGroup(), Root.get()); // knows its group, but is not among its children
    EXPECT_FALSE(Root->Items().contains(outside.get()));
    EXPECT_EQ(outside->ID().size(), 36);
    EXPECT_NE(a->ID(), b->ID());
    EXPECT_EQ(a->parentItem(), Root.get());
}

TEST_F(ComponentBase, FreeComponentsShareTheFixedId)
{
    TZorvGenericCom a(nullptr, -1, nullptr, QStringLiteral("Button"));
    TZorvGenericCom b(nullptr, -1, nullptr, QStringLiteral("Label"));
    EXPECT_EQ(a.ID(), QLatin1String(ZvFreeComponentID));
    EXPECT_EQ(b.ID(), a.ID());
    EXPECT_EQ(a.GetPageWorker(), nullptr);
}

TEST_F(ComponentBase, CatalogueEntryGivesCaptionPaddingAndMeasuredSize)
{
    TZorvComponent *button = NewCom(QStringLiteral("Button"));
    ASSERT_NE(button->Model(), nullptr);
    EXPECT_EQ(button->Caption(), QStringLiteral("Title of msgComTitleButton"));
    EXPECT_EQ(button->MeasuredW(), button->Model()->GetMeasureWidthByPlatform(MtMobile));
    EXPECT_GT(button->MeasuredW(), 0);

    // The group type has no catalogue entry, so there is nothing to measure or pad: both measured
    // sizes are 0 and the padded rectangle is the whole one.
    TZorvComponent *group = NewCom(QStringLiteral("__group__"));
    EXPECT_EQ(group->Model(), nullptr);
    EXPECT_EQ(group->MeasuredW(), 0);
    EXPECT_EQ(group->MeasuredH(), 0);
    EXPECT_EQ(group->GetPaddedRect(), group->LocalRect());
}

TEST_F(ComponentBase, PropertyHandlersRunOnceEachLastRegisteredFirst)
{
    TZorvComponent *com = NewCom();
    QStringList calls;
    // The addresses of these integers serve as registration keys; their values are not used. A
    // second handler under a key already taken has no effect, so A2 is not called, and B runs
    // before A because it was registered later.
    int keyA = 0, keyB = 0;
    com->AddPropertyChangeNotify(&keyA, [&](const QString &name, const QVariant &) { calls << QStringLiteral("A:") + name; });
    com->AddPropertyChangeNotify(&keyA, [&](const QString &name, const QVariant &) { calls << QStringLiteral("A2:") + name; });
    com->AddPropertyChangeNotify(&keyB, [&](const QString &name, const QVariant &) { calls << QStringLiteral("B:") + name; });
    com->SetCaption(QStringLiteral("x"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("B:Caption"), QStringLiteral("A:Caption")}));
    calls.clear();
    com->RemovePropertyChangeNotify(&keyB);
    com->SetIsShow(false);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("A:IsShow")}));
}

TEST_F(ComponentBase, MinimumSizeRule)
{
    TZorvComponent *com = NewCom();
    com->SetSize(QSizeF(50, 50));
    const struct
    {
        QSizeF minSize;
        float width;
        float expected;
    } cases[] = {
        {{4, 4}, 3, 50},
        {{4, 4}, 4, 4},
        {{8, 0}, 3, 3}, // a zero component switches the rule off
        {{0, 0}, 1, 1},
    };
    for (const auto &c : cases) {
        // Starting from 50 shows that a width below the minimum is refused, not raised to it:
        // width 3 under a minimum of 4 leaves 50, while 4 itself is accepted.
        com->SetSize(QSizeF(50, 50));
        com->SetMinSize(c.minSize);
        com->SetWidth(c.width);
        EXPECT_EQ(com->Width(), c.expected) << c.minSize.width() << " " << c.width;
    }
}

TEST_F(ComponentBase, SizeLockEmptiesAndRestoresTheModes)
{
    TZorvComponent *com = NewCom();
    com->SetSizeModes({SmHori});
    com->SetSizeLocked(true);
    EXPECT_TRUE(com->SizeModes().IsEmpty());
    com->SetSizeLocked(true); // the remembered modes are not overwritten
    com->SetSizeLocked(false);
    EXPECT_EQ(com->SizeModes(), TComSizeModes({SmHori}));

    // Turning auto-size on during the lock discards the remembered modes, so unlocking leaves an
    // empty set and does not bring back SmHori.
    com->SetSizeLocked(true);
    com->SetIsAutoSize(true);
    com->SetSizeLocked(false);
    EXPECT_TRUE(com->SizeModes().IsEmpty());
    // The published size lock is reported to the editor, the auto-size row follows it.
    EXPECT_TRUE(Context.Notified.contains(QStringLiteral("SizeLocked")));
    EXPECT_TRUE(Context.EnableChanges.contains(std::make_pair(QStringLiteral("IsAutoSize"), false)));
}

TEST_F(ComponentBase, BoundGapHitTest)
{
    TZorvComponent *com = NewCom();
    com->SetSize(QSizeF(20, 20));
    const struct
    {
        float x, y;
        bool hit;
    } cases[] = {{-0.5f, 10, true}, {-1.5f, 10, false}, {10, -0.9f, true}, {20.5f, 20.5f, true},
                 {21.5f, 10, false}, {10, 10, true}};
    // The hit area reaches one unit past the box on each side, so a 20 by 20 component is hit at
    // -0.5 and 20.5 but missed at -1.5 and 21.5.
    for (const auto &c : cases)
        EXPECT_EQ(com->PointInObjectLocal(c.x, c.y), c.hit) << c.x << "," << c.y;
    EXPECT_TRUE(com->contains(QPointF(-0.5, 10)));
}

TEST_F(ComponentBase, DefaultSizesFollowThePlatform)
{
    TZorvComponent *com = NewCom();
    const struct
    {
        TZorvPlatform platform;
        float checkBox, button, text;
    } cases[] = {{MtDesktop, 16, 28, 12}, {MtWeb, 19, 28, 14}, {MtPad, 36, 48, 14}, {MtBlank, 16, 28, 12}};
    for (const auto &c : cases) {
        // The component was made under another platform and is not rebuilt, so the sizes have to
        // be worked out from the context when they are asked for.
        Context.FPlatform = c.platform;
        EXPECT_EQ(com->GetDefaultCheckBoxHeight(), c.checkBox);
        EXPECT_EQ(com->GetDefaultButtonHeight(), c.button);
        EXPECT_EQ(com->GetDefaultTextSize(), c.text);
    }
    EXPECT_EQ(com->GetScrollBarSize(), 0);
    com->SetShowVerticalScrollBar(true);
    EXPECT_EQ(com->GetScrollBarSize(), 14);
}

TEST_F(ComponentBase, ZOrderMovesRenumberAndRecordUndo)
{
    TZorvComponent *a = NewCom();
    TZorvComponent *b = NewCom();
    TZorvComponent *c = NewCom();
    // The list runs from back to front, so bringing a to the front makes it last: [a, b, c]
    // becomes [b, c, a].
    a->BringtoFrontSelf();
    EXPECT_EQ(Root->Items(), (QList<TZorvComponent *>{b, c, a}));
    EXPECT_EQ(b->ZOrder(), 0);
    EXPECT_EQ(a->ZOrder(), 2);
    EXPECT_GT(a->zValue(), c->zValue()); // drawn on top

    a->MoveZOrderForward(1); // already last: nothing
    EXPECT_EQ(Root->Items(), (QList<TZorvComponent *>{b, c, a}));

    a->DoChangeZOrder(0, true);
    EXPECT_EQ(Root->Items(), (QList<TZorvComponent *>{a, b, c}));
    // The one entry, from place 2 to place 0, also shows that the two calls before it recorded no
    // undo step.
    ASSERT_EQ(Context.ZOrderUndo.size(), 1);
    EXPECT_EQ(Context.ZOrderUndo[0], std::make_tuple(a->ID(), 2, 0));

    c->MoveZOrderBackward(-1);
    EXPECT_EQ(Root->Items(), (QList<TZorvComponent *>{a, c, b}));
    a->MoveZOrderBackward(-1); // first: nothing
    EXPECT_EQ(Root->Items().first(), a);
}

TEST_F(ComponentBase, DeletingAChildLeavesTheGroup)
{
    TZorvComponent *a = NewCom();
    TZorvComponent *b = NewCom();
    delete a;
    EXPECT_EQ(Root->Items(), (QList<TZorvComponent *>{b}));
}

TEST_F(ComponentBase, GroupPathAndRoot)
{
    auto *outer = qobject_cast<TZorvGroupBase *>(NewCom(QStringLiteral("__group__")));
    ASSERT_NE(outer, nullptr);
    auto *inner = qobject_cast<TZorvGroupBase *>(GlobalFactory().CreateComponent(QStringLiteral("__group__"), outer, -1));
    TZorvComponent *leaf = GlobalFactory().CreateComponent(QStringLiteral("Button"), inner, -1);
    // The path names the groups from the outermost inwards, joined by commas, and leaves out the
    // root and the component itself. A component directly under the root therefore has an empty
    // path.
    EXPECT_EQ(leaf->GetGroupPathToRootGroup(), outer->ID() + u',' + inner->ID());
    EXPECT_EQ(outer->GetGroupPathToRootGroup(), QString());
    EXPECT_EQ(leaf->GetGroupGroup(), Root.get());
    EXPECT_EQ(leaf->GetPageWorker(), &Context);
    EXPECT_EQ(inner->DisplayName(), MessageTable[msgGroup]);

    TZorvGenericCom free(nullptr, -1, nullptr, QStringLiteral("Button"));
    EXPECT_THROW(free.GetGroupGroup(), EHalvikError);
}

TEST_F(ComponentBase, MobileProjectsHideTheOtherLinkEvents)
{
    TZorvComponent *mobile = NewCom();
    ASSERT_EQ(mobile->HiddenEnumList().size(), 1);
    EXPECT_EQ(mobile->HiddenEnumList()[0].PropName, QStringLiteral("LinkEvent"));
    EXPECT_EQ(mobile->HiddenEnumList()[0].Ids, QStringLiteral("2,1"));
    Context.FPlatform = MtDesktop;
    EXPECT_TRUE(NewCom()->HiddenEnumList().isEmpty());
}

TEST_F(ComponentBase, ContainmentOfPopupTypes)
{
    auto *group = qobject_cast<TZorvGroupBase *>(NewCom(QStringLiteral("__group__")));
    EXPECT_TRUE(Root->CanContainComType(QStringLiteral("Master")));
    EXPECT_TRUE(Root->CanContainComType(QStringLiteral("PopupPanel")));
    EXPECT_FALSE(group->CanContainComType(QStringLiteral("Master")));
    EXPECT_FALSE(group->CanContainComType(QStringLiteral("HoverPanel")));
    EXPECT_TRUE(group->CanContainComType(QStringLiteral("Button")));
}

TEST_F(ComponentBase, EventsOfferedByPlatform)
{
    auto types = [](const QList<TEventReco> &list) {
        QStringList r;
        for (const TEventReco &e : list)
            r << e.EventType;
        return r;
    };
    TZorvComponent *com = NewCom();
    EXPECT_EQ(types(com->QueryInteractiveEventsSupported()),
              (QStringList{QStringLiteral("atClick"), QStringLiteral("atLongPress"), QStringLiteral("atLoad")}));
    // The same component is asked again and has to answer for the new platform: the long press
    // goes, the right click and double click come.
    Context.FPlatform = MtWeb;
    EXPECT_EQ(types(com->QueryInteractiveEventsSupported()),
              (QStringList{QStringLiteral("atClick"), QStringLiteral("atRightClick"), QStringLiteral("atDoubleClick"),
                           QStringLiteral("atLoad")}));
}

TEST_F(ComponentBase, DrawsInItsSceneAtItsPlace)
{
    QGraphicsScene scene;
    TTestRootGroup root(&Context);
    // The scene becomes the owner of a group that lives on the stack, so the group is taken out
    // again before either of them is destroyed.
    scene.addItem(&root);
    TZorvComponent *com = GlobalFactory().CreateComponent(QStringLiteral("Button"), &root, -1);
    com->setPos(10, 20);
    com->SetSize(QSizeF(30, 40));
    EXPECT_EQ(com->GetValidBound(), QRectF(10, 20, 30, 40));
    // The absolute rectangle is the bound grown by one unit on each side: 10 - 1 = 9, 20 - 1 = 19,
    // 30 + 2 = 32 and 40 + 2 = 42.
    EXPECT_EQ(com->GetAbsoluteRect(), QRectF(9, 19, 32, 42));
    EXPECT_EQ(scene.itemAt(QPointF(12, 25), QTransform()), com);
    scene.removeItem(&root);
}

TEST_F(ComponentBase, AComponentKeptOutsideMayOutliveItsGroup)
{
    auto *group = qobject_cast<TZorvGroupBase *>(NewCom(QStringLiteral("__group__")));
    std::unique_ptr<TZorvComponent> outside(GlobalFactory().CreateComponent(QStringLiteral("Button"), group, -2));
    EXPECT_EQ(outside->ParentGroup(), group);
    // Deleting the group has to clear the pointer the outside component holds to it. The page
    // worker is reached through that pointer, and the component's own destruction later must not
    // follow it into freed memory.
    delete group;
    EXPECT_EQ(outside->ParentGroup(), nullptr);
    EXPECT_EQ(outside->GetPageWorker(), nullptr);
    outside.reset(); // must not touch the freed group
    SUCCEED();
}
