/*
 * Writes a component's interaction entries to XML text and reads them back, so that undo and redo
 * can swap the whole list at once. The command keeps the group path and the ID instead of a
 * pointer and looks the component up again on each Apply.
 */
#include "UEntriesCmd.h"

#include <components/UZorvComBase.h>
#include <document/UZorvInteractiveData.h>
#include <foundation/UXmlNodeHelper.h>

#include <pugixml.hpp>

QString ComEntriesXml(TZorvComponent *ACom)
{
    if (!ACom)
        return QString();
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("interactiveData");
    ACom->InteractiveEntries().ExportXml(node, ACom->ID());
    return XmlNodeStr(node);
}

TEntriesCmd::TEntriesCmd(TZorvComponent *ACom, QString AOldXml)
    : FGroupPath(ACom ? ACom->GetGroupPathToRootGroup() : QString()), FControlID(ACom ? ACom->ID() : QString()),
      FOld(std::move(AOldXml)), FNew(ComEntriesXml(ACom))
{
}

void TEntriesCmd::Apply(const QString &AXml)
{
    TZorvComponent *c = FindCom(FGroupPath, FControlID);
    if (!c)
        return;
    pugi::xml_document doc;
    const QByteArray text = AXml.toUtf8();
    // Text that does not parse, such as the empty text made for a null component, leaves the
    // present entries untouched.
    if (!doc.load_buffer(text.constData(), size_t(text.size())))
        return;
    c->LastInteractiveRec.Clear();
    c->InteractiveEntries().ImportXml(doc.child("interactiveData"), c->ID());
    c->update();
}

QString TEntriesCmd::ToString() const
{
    return QStringLiteral("TEntriesCmd [%1]").arg(MakeKey(FGroupPath, FControlID));
}
