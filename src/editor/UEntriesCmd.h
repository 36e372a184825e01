#pragma once

#include "UUndoCommands.h"

#include <QString>

class TZorvComponent;

/** A component's interaction entries as the XML text of its element's "interactiveData". */
QString ComEntriesXml(TZorvComponent *ACom);

/**
 * A component's whole list of interaction entries before and after a change
 * that rebuilt it (a text whose items each carry an entry): undo puts back the
 * very entries, with their IDs and whatever the designer gave them, redo the
 * ones after. The entries are put back after the component's other values.
 */
class TEntriesCmd : public TPageCommandBase
{
public:
    /** AOldXml: ComEntriesXml before the change; the component's entries now are the ones after. */
    TEntriesCmd(TZorvComponent *ACom, QString AOldXml);
    int GetContentCount() const override { return FOld == FNew ? 0 : 1; }
    void Execute() override { Apply(FOld); }
    void UnExecute() override { Apply(FNew); }
    QString ToString() const override;

private:
    void Apply(const QString &AXml);
    QString FGroupPath, FControlID;
    QString FOld, FNew;
};
