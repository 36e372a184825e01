#pragma once

#include "UZorvGroupExts.h"

/**
 * A master instance ("Master"): a group naming a master page of the project
 * by ID and showing a fresh copy of its components (the group loader builds
 * them from the master page, with new IDs at every load).
 */
class TZorvMaster : public TZorvCreateChildableGroup
{
    Q_OBJECT
public:
    TZorvMaster(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                TZorvComContext AContext = {});

    const QString &MasterID() const { return FMasterID; }
    void SetMasterID(const QString &AValue) { FMasterID = AValue; }
    const QString &MasterName() const { return FMasterName; }

    void doInitNewCom() override;
    /** 10 x 10 while empty, else the group's usual minimum. */
    QSizeF GetMinSize() const override;
    /** The group's rules; then the rows an instance cannot keep are disabled:
     *  its size (it takes its master's size whenever it is read), its size lock,
     *  external URL, comment flag and remark. */
    void UpdateInspectorPropsEnabled() override;
    void PropertyToXML(pugi::xml_node ComNode) override;
    /** Finds (or, from the instance's own copy, recreates) its master page,
     *  takes the master's properties, caps the size by the editor's canvas
     *  and renews the IDs below the element. */
    void XMLToProperty(pugi::xml_node ANode) override;
    /** Re-applies IsShow to the children and hands them to the editor, which
     *  drops their interaction targets missing from the page once it is built. */
    void doAfterNewComCreated() override;
    /** Instances show a pink frame (red when size-locked, blue when auto-sized):
     *  dashed while hovered, over a 10 % fill when selected. */
    void DrawHoverFrame(QPainter &ACanvas) override;
    void DrawSelectedFrame(QPainter &ACanvas) override;
    /** The frame colour by the instance's state. */
    quint32 FrameColor() const;

private:
    QString FMasterID;
    QString FMasterName;
};

void RegisterMasterClasses();

class TCopyBudget;

/** The children an instance (AInstanceID) of the master AMasterID shows once its page is read:
 *  copies of the master's children with the IDs made from the instance's ID and theirs (targets
 *  among them following), appended to ARoot. False when the document holds no such master.
 *  With ABudget, the copied elements count against it (it throws past its limit). */
bool AppendMasterChildrenAsRead(TZorvAbstractDocument *ADocument, const QString &AMasterID, const QString &AInstanceID,
                                pugi::xml_node ARoot, TCopyBudget *ABudget = nullptr);
