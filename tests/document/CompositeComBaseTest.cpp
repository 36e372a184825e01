#include <document/UZorvCompositeComBase.h>

#include <foundation/HalvikError.h>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The least of the component model the composite needs: a child with the
// switches the composite turns off, and a group that refuses creation in the
// deny mode unless forced.
struct FakeCom
{
    // TypeID and Alias come first because CreateNewCom fills them by position. Each switch starts
    // at the opposite of what the composite should set, so a setter that is not called shows up in
    // the test.
    QString TypeID, Alias;
    bool HitTest = true, CanEdited = true, CanMove = true, IgnoreInPreview = false, Source = true, Target = true;
    void SetHitTest(bool v) { HitTest = v; }
    void SetCanEdited(bool v) { CanEdited = v; }
    void SetCanMove(bool v) { CanMove = v; }
    void SetIsIgnorenalHitTestCheckInPreview(bool v) { IgnoreInPreview = v; }
    void SetIsSupportSetAsSource(bool v) { Source = v; }
    void SetIsSupportSetAsTarget(bool v) { Target = v; }
};

class FakePanelGroup
{
public:
    FakePanelGroup(void *parentGroup, int zOrder, void *comData, const QString &typeID) : TypeID(typeID)
    {
        Q_UNUSED(parentGroup);
        Q_UNUSED(zOrder);
        Q_UNUSED(comData);
    }
    virtual ~FakePanelGroup() = default;

    void SetEditMode(TModeGroupEditMode m) { EditMode = m; }
    void SetIsForceCreateChild(bool v) { IsForceCreateChild = v; }
    FakeCom *CreateNewCom(const QString &typeID, QPointF pos, bool undo, const QString &alias)
    {
        Q_UNUSED(pos);
        // Noted before the refusal below, so a refused call with undo leaves its mark too, and one
        // such call is enough to keep the flag set.
        UndoRecorded |= undo;
        if (EditMode == emCreateDeleteChildDeny && !IsForceCreateChild)
            return nullptr;
        // The composite clears the force flag once it is done, so its value has to be captured
        // while a child is being made.
        ForcedDuringCreate = IsForceCreateChild;
        FChildren.push_back(std::make_unique<FakeCom>(FakeCom{typeID, alias}));
        FItems.append(FChildren.back().get());
        return FChildren.back().get();
    }
    FakeCom *GetComByAlias(const QString &alias) const
    {
        for (FakeCom *c : FItems)
            if (c->Alias == alias)
                return c;
        return nullptr;
    }
    const QList<FakeCom *> &Items() const { return FItems; }
    // Drops the child from the item list only. FChildren still owns the object, so pointers a test
    // already holds stay valid until the group is destroyed.
    void RemoveChild(const QString &alias) { FItems.removeIf([&](FakeCom *c) { return c->Alias == alias; }); }

    // The two hooks record that they ran, which shows whether the template's overrides still call
    // the base class.
    virtual void doInitNewCom() { BaseCreateRan = true; }
    virtual void doAfterNewComCreated() { BaseAfterRan = true; }

    QString TypeID;
    TModeGroupEditMode EditMode = emNormal;
    bool IsForceCreateChild = false, ForcedDuringCreate = false, UndoRecorded = false;
    bool BaseCreateRan = false, BaseAfterRan = false;

private:
    std::vector<std::unique_ptr<FakeCom>> FChildren;
    QList<FakeCom *> FItems;
};

class TIconBarLike : public TZorvCompositeComBaseT<FakePanelGroup>
{
public:
    TIconBarLike() : TZorvCompositeComBaseT<FakePanelGroup>(nullptr, -1, nullptr, QStringLiteral("IconBar"))
    {
        // The list is flat, type then alias, so these four strings register two children.
        SetChildComMap({"Shape", "shape", "Icon", "icon"});
    }
    void CreateNew()
    {
        doInitNewCom();
        doAfterNewComCreated();
    }
};

} // namespace

TEST(CompositeComBase, RegistersPairsInOrderAndRefusesOddLists)
{
    TIconBarLike c;
    ASSERT_EQ(c.ChildMapList().size(), 2);
    EXPECT_EQ(c.ChildMapList()[0].TypeID, "Shape");
    EXPECT_EQ(c.ChildMapList()[1].Alias, "icon");
    try {
        // Three entries leave Extra without an alias. The whole list is refused, including the
        // complete Label pair before it, so the count below is still 2.
        c.SetChildComMap({"Label", "label", "Extra"});
        ADD_FAILURE();
    } catch (const EZvException &e) {
        EXPECT_EQ(e.Message(), "TZorvCompositeComBase.SetChildComMap, params must be even.");
    }
    EXPECT_EQ(c.ChildMapList().size(), 2);
    // A further call adds to the pairs already registered instead of replacing them.
    c.SetChildComMap({"Label", "label"});
    ASSERT_EQ(c.ChildMapList().size(), 3);
    EXPECT_EQ(c.ChildMapList()[2].Alias, "label");
    // Answers of the composite interface, and the deny mode.
    EXPECT_FALSE(c.IsChildrenEditable());
    EXPECT_TRUE(c.CanConvertToPopupPanel());
    EXPECT_TRUE(c.CanConvertToMaster());
    EXPECT_EQ(c.EditMode, emCreateDeleteChildDeny);
    EXPECT_EQ(c.CreateNewCom("Label", QPointF(), true, "x"), nullptr); // the editor cannot add parts
}

TEST(CompositeComBase, NewComponentGetsInertChildrenPerMap)
{
    TIconBarLike c;
    // Constructing the composite only registers the pairs; the children come with CreateNew.
    EXPECT_FALSE(c.AllChildComsExist());
    c.CreateNew();
    EXPECT_TRUE(c.BaseCreateRan);
    EXPECT_TRUE(c.BaseAfterRan);
    ASSERT_EQ(c.Items().size(), 2);
    EXPECT_EQ(c.Items()[0]->TypeID, "Shape");
    EXPECT_EQ(c.Items()[1]->TypeID, "Icon");
    EXPECT_TRUE(c.ForcedDuringCreate);
    EXPECT_FALSE(c.IsForceCreateChild); // cleared afterwards
    EXPECT_FALSE(c.UndoRecorded);
    for (FakeCom *child : c.Items()) {
        EXPECT_FALSE(child->HitTest);
        EXPECT_FALSE(child->CanEdited);
        EXPECT_FALSE(child->CanMove);
        EXPECT_TRUE(child->IgnoreInPreview);
        EXPECT_FALSE(child->Source);
        EXPECT_FALSE(child->Target);
    }
    EXPECT_EQ(c.FindChildByAlias("icon"), c.Items()[1]);
    // Aliases are matched exactly, including case, and an unknown one gives null.
    EXPECT_EQ(c.FindChildByAlias("ICON"), nullptr);
    EXPECT_TRUE(c.AllChildComsExist());
    // One missing part is enough for the answer to turn false, although the icon is still there.
    c.RemoveChild("shape");
    EXPECT_FALSE(c.AllChildComsExist());
}

TEST(CompositeComBase, NothingRegisteredMeansAllPartsExist)
{
    TZorvCompositeComBaseT<FakePanelGroup> c(nullptr, -1, nullptr, QStringLiteral("Empty"));
    // With no pairs there is nothing that could be missing, so the answer is true even without any
    // children.
    EXPECT_TRUE(c.AllChildComsExist());
}
