#pragma once

#include "UZorvTypes.h"

#include <foundation/HalvikError.h>

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <utility>

/**
 * Containers that behave as one component. The composite base answers
 * false, true, true.
 */
class ICompositeCom
{
public:
    virtual ~ICompositeCom() = default;
    /** Whether the user edits the container's children one by one. */
    virtual bool IsChildrenEditable() const = 0;
    /** May be turned into a popup panel. */
    virtual bool CanConvertToPopupPanel() const = 0;
    /** May be turned into a master. */
    virtual bool CanConvertToMaster() const = 0;
};

/** One fixed part of a composite: the part's component type and the alias the kind finds it by. */
struct TChildMap
{
    QString TypeID;
    QString Alias;
};

/**
 * The behaviour of components built from fixed child components that act as
 * one (icon bar, icon button, avatar, ...). A kind registers its parts as
 * (type, alias) pairs while it is constructed; a newly placed component gets
 * one child per pair, and the children are made inert so that the user
 * selects, moves and links the whole.
 *
 * The component classes live above this library, so the behaviour is written
 * against the group operations it needs; the component model instantiates it
 * over its panel group (`TZorvCompositeComBase`). TGroupBase provides:
 * a constructor (parent group, z-order, component data, type ID),
 * `SetEditMode`, `SetIsForceCreateChild`, `CreateNewCom` (type, position,
 * add undo, alias) returning the child, `GetComByAlias`, `Items()` (the
 * children, each with `SetHitTest`, `SetCanEdited`, `SetCanMove`,
 * `SetIsIgnorenalHitTestCheckInPreview`, `SetIsSupportSetAsSource`,
 * `SetIsSupportSetAsTarget`) and the virtual hooks `doInitNewCom`
 * and `doAfterNewComCreated`.
 */
template <class TGroupBase>
class TZorvCompositeComBaseT : public TGroupBase, public ICompositeCom
{
public:
    template <typename... Args>
    explicit TZorvCompositeComBaseT(Args &&...args) : TGroupBase(std::forward<Args>(args)...)
    {
        // Only the composite's own forced creation adds parts.
        this->SetEditMode(emCreateDeleteChildDeny);
    }

    bool IsChildrenEditable() const override { return false; }
    bool CanConvertToPopupPanel() const override { return true; }
    bool CanConvertToMaster() const override { return true; }

    /** Appends (type, alias) pairs; an odd count raises before anything is registered. */
    void SetChildComMap(const QStringList &values)
    {
        if (values.size() % 2 != 0)
            RaiseError(QStringLiteral("TZorvCompositeComBase.SetChildComMap, params must be even."));
        for (qsizetype i = 0; i < values.size(); i += 2)
            FChildMapList.append(TChildMap{values[i], values[i + 1]});
    }
    const QList<TChildMap> &ChildMapList() const { return FChildMapList; }

    /** Creates the part even though the edit mode refuses the editor's requests. */
    auto CreateChildCom(const QString &typeID, const QString &alias)
    {
        this->SetIsForceCreateChild(true);
        struct Reset
        {
            TZorvCompositeComBaseT *self;
            ~Reset() { self->SetIsForceCreateChild(false); }
        } reset{this};
        return this->CreateNewCom(typeID, QPointF(0, 0), false, alias);
    }

    auto FindChildByAlias(const QString &alias) const { return this->GetComByAlias(alias); }

    /** True when every registered alias has its child (and when none is registered). */
    bool AllChildComsExist() const
    {
        for (const TChildMap &m : FChildMapList)
            if (!FindChildByAlias(m.Alias))
                return false;
        return true;
    }

protected:
    void doInitNewCom() override
    {
        TGroupBase::doInitNewCom();
        for (const TChildMap &m : FChildMapList)
            CreateChildCom(m.TypeID, m.Alias);
    }

    void doAfterNewComCreated() override
    {
        TGroupBase::doAfterNewComCreated();
        for (auto *child : this->Items()) {
            child->SetHitTest(false);
            child->SetCanEdited(false);
            child->SetCanMove(false);
            child->SetIsIgnorenalHitTestCheckInPreview(true);
            child->SetIsSupportSetAsSource(false);
            child->SetIsSupportSetAsTarget(false);
        }
    }

private:
    QList<TChildMap> FChildMapList;
};
