#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

/**
 * Per-state property values of a component: the value a property shows while
 * the pointer is over the component ("state_mouseOver") or pressed on it
 * ("state_mouseDown").
 */
class TZorvComState
{
public:
    TZorvComState(const QString &propName, const QString &stateType) : FPropName(propName), FStateType(stateType) {}

    const QString &PropName() const { return FPropName; }
    const QString &StateType() const { return FStateType; }
    QVariant OldValue;
    bool IsChecked = false;
    QVariant Value;
    QVariant PropValue; ///< spare slot

private:
    QString FPropName;
    QString FStateType;
};

/**
 * The states of one component. The source must be a component of the
 * component model (a QObject of class TZorvComponent or a descendant). The
 * list does not free its states by itself: the owner calls DisposeAll.
 */
class TZorvComStateList : public QList<TZorvComState *>
{
public:
    explicit TZorvComStateList(QObject *sourceCom) : FSourceCom(sourceCom) {}

    QObject *SourceCom() const { return FSourceCom; }

    TZorvComState *FindItem(const QString &propName, const QString &stateType) const;
    bool ExistItem(const QString &propName) const;
    /** Merges a state the caller keeps: unchecked removes every match; checked
     *  updates the first match or appends a copy. Raises without a source
     *  component ("Acom must be a TZorvComponent type.") or without a state
     *  ("AState can not be nil."). */
    void UpdateItem(const TZorvComState *sourceState);
    /** Removes and frees every match, walking from the end. */
    void DeleteItem(const QString &propName, const QString &stateType);
    /** Checks that @p com is a component; reads nothing yet. */
    void Load(QObject *com);
    void DisposeAll();

    /** True for a QObject of the component model's component class. */
    static bool IsComponent(const QObject *com);

private:
    QObject *FSourceCom;
};

/** A state type a component supports, with its display text. */
struct TZorvComStateReco
{
    QString StateType;
    QString Caption;
};
