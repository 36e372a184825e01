#pragma once

#include "UUndo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class TZorvComponent;
class TZorvGroupBase;

/** Whether @p APropName is a style property: the property map's style-copy flag (any letter case). */
bool IsStyleCopyProperty(const QString &APropName);

/**
 * The values a kind sets along with @p APropName that the page keeps and no
 * other step puts back (a tree's stored border-style flag goes with its
 * border, its icon size with its row height): a step changing the value
 * records these too, put back after it.
 */
QStringList SideValueNames(const QString &APropName);

/** Finds a component by its group path (group IDs below the page root, joined by ",") and control ID. */
using TComResolver = std::function<TZorvComponent *(const QString &AGroupPath, const QString &AControlID)>;

/** The component under @p ARoot addressed by group path and control ID; nil when there is none. */
TZorvComponent *FindComByGroupPath(TZorvGroupBase *ARoot, const QString &AGroupPath, const QString &AControlID);

/**
 * One undo step of property changes on any number of components, addressed
 * by group path and control ID. Execute (undo) puts the old values back, last
 * change first; UnExecute (redo) applies the new ones in order. A component
 * that cannot be found any more is skipped.
 */
class TPropertyValuesCmd : public TCommandBase
{
public:
    explicit TPropertyValuesCmd(TComResolver AResolver) : FResolver(std::move(AResolver)) {}
    /** Records one change; nothing when old and new are equal, unless @p IsKeepEqual. */
    void AddPropValue(TZorvComponent *ACom, const QString &APropName, const QVariant &AOld, const QVariant &ANew,
                      bool IsKeepEqual = false);
    int GetContentCount() const override { return int(FChanges.size()); }
    void SetPageWorker(IUndoHost *Worker) override { FPageWorker = Worker; }
    void Execute() override;
    void UnExecute() override;
    QString ToString() const override;

    struct TChange
    {
        QString GroupPath, ControlID, PropName;
        QVariant OldValue, NewValue;
    };
    const QList<TChange> &Changes() const { return FChanges; }

private:
    TComResolver FResolver;
    QList<TChange> FChanges;
};

/**
 * Gives every component of @p ADestComList the style of @p ASource: the
 * source's published style properties, sorted by name, that the target also
 * publishes. Every value is read from the source before any is written to a
 * target. Nil entries and the source itself are left out. With
 * @p IsNotifyPropertiesChange the target's editor updates its selection after
 * each target.
 *
 * Answers the one undo step of the whole copy (only the values that changed),
 * for the caller to add to its undo manager; nil when nothing was to be done.
 */
std::unique_ptr<TPropertyValuesCmd> CopyComStyle(TZorvComponent *ASource, const QList<TZorvComponent *> &ADestComList,
                                                 bool IsNotifyPropertiesChange, TComResolver AResolver);
