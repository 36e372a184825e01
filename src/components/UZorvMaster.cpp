#include "UZorvMaster.h"

#include "UZorvComFactory.h"

#include <document/UZorvComXmlHelpers.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <cmath>

TZorvMaster::TZorvMaster(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvCreateChildableGroup(AParentGroup, AZOrder, AComData, AComTypeID, AContext),
      FMasterID(NewGuidString()), FMasterName(MessageTable[msgMaster])
{
    SetSizeModes(TComSizeModes{});
    SetIsAllowEmpty(true);
}

void TZorvMaster::doInitNewCom()
{
    TZorvCreateChildableGroup::doInitNewCom();
    SetEditMode(emReadonly);
}

QSizeF TZorvMaster::GetMinSize() const
{
    return Items().isEmpty() ? QSizeF(10, 10) : TZorvCreateChildableGroup::GetMinSize();
}

void TZorvMaster::UpdateInspectorPropsEnabled()
{
    TZorvCreateChildableGroup::UpdateInspectorPropsEnabled();
    for (const char *name : {"SizeLocked", "ExternalURL", "IsCommentCom", "RemarkText"})
        SetPropEnableOnInspector(QString::fromLatin1(name), false);
}

void TZorvMaster::PropertyToXML(pugi::xml_node ComNode)
{
    TZorvCreateChildableGroup::PropertyToXML(ComNode);
    XmlSetAttrStr(ComNode, "masterID", FMasterID);
}

void TZorvMaster::XMLToProperty(pugi::xml_node AStored)
{
    FMasterID = XmlGetAttrStr(AStored, "masterID");
    IGroupWorker *w = GroupWorker();
    TZorvAbstractDocument *doc = w ? w->WorkerDocument() : nullptr;
    // The instance reads its master's values and sizes through a copy of its
    // element: the element it was given (a page's own XML) stays as stored.
    pugi::xml_document scratch;
    pugi::xml_node ANode = AStored;
    if (doc)
    {
        ANode = scratch.append_copy(AStored);
        TZorvMasterPage *master = doc->FindMasterByID(FMasterID);
        if (!master)
        {
            // A page naming a missing master recreates it from the copy it holds.
            master = doc->AddMaster(QString());
            FMasterID = master->ID();
            XmlSetAttrStr(ANode, "masterID", FMasterID);
            master->MasterDocument()->LoadFromXml(XmlNodeStr(ANode));
        }
        const pugi::xml_node ctrl = master->MasterDocument()->MasterCtrlData();
        ANode.append_copy(ctrl.child("controlProperties"));
        FMasterName = master->Title();
        // The instance takes its master's size, no larger than the page's canvas.
        // The canvas is the page content: the editor's widget is not laid out yet
        // while a page loads (a child widget is 100 x 30 until it is shown). A
        // master without a size of its own leaves the instance its stored box.
        const int masterW = XmlGetAttrInt(ctrl, "w", 0), masterH = XmlGetAttrInt(ctrl, "h", 0);
        if (masterW > 0 && masterH > 0)
        {
            int canvasW = 0, canvasH = 0;
            if (TZorvRootGroup *root = w->WorkerRootGroup())
                canvasW = RoundHalfEvenToInt(root->Width()), canvasH = RoundHalfEvenToInt(root->Height());
            XmlSetAttrInt(ANode, "w", canvasW > 0 ? std::min(masterW, canvasW) : masterW);
            XmlSetAttrInt(ANode, "h", canvasH > 0 ? std::min(masterH, canvasH) : masterH);
        }
        RemapControlIds(ANode, -1);
    }
    TZorvCreateChildableGroup::XMLToProperty(ANode);
}

void RegisterMasterClasses()
{
    GlobalFactory().RegisterCreator(QStringLiteral("Master"),
                                    [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id,
                                       TZorvComContext c) -> TZorvComponent * { return new TZorvMaster(g, z, d, id, c); });
}
