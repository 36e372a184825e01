#include "UZorvPopupPanel.h"

#include "UZorvComFactory.h"
#include "UZorvGroup.h"

#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/ZvValueForms.h>

#include <QUuid>

#include <cmath>

namespace {

/** The ID of a part made for the popup APopupID on reading: the same every time the page is
 *  read, so that reading a page twice gives the same components. */
QString MadePartID(const QString &APopupID, const char *APart)
{
    static const QUuid space(QStringLiteral("{5A0C6E2B-8E61-4C3B-9F1D-2C7A4E0B9D31}"));
    return QUuid::createUuidV5(space, APopupID + QLatin1Char('/') + QLatin1String(APart))
        .toString(QUuid::WithoutBraces)
        .toUpper();
}

quint32 WithAlpha(quint32 AColor, int AAlpha) { return (AColor & 0x00FFFFFFu) | (quint32(AAlpha & 0xFF) << 24); }

/** Gives a part made on reading, and everything made inside it, IDs of its own that stay the same. */
void ResetMadePartIDs(TZorvComponent *APart, const QString &APopupID, const char *AName)
{
    APart->_ResetID_(MadePartID(APopupID, AName));
    auto *group = qobject_cast<TZorvGroup *>(APart);
    if (!group)
        return;
    QList<TZorvComponent *> inside;
    group->GetAllChildComs(inside);
    for (qsizetype i = 0; i < inside.size(); ++i)
        inside[i]->_ResetID_(MadePartID(APopupID, (QByteArray(AName) + '/' + QByteArray::number(i)).constData()));
}

} // namespace

TZorvPopupPanelBase::TZorvPopupPanelBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvInvisualInteractiveCom(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetEditMode(emCreateDeleteChildDeny);
    SetIsSupportSetAsSource(false);
    SetBorderVisible(false);
    TZorvInvisualInteractiveCom::SetColor(0x70000000);
}

QSizeF TZorvPopupPanelBase::RootSize()
{
    TZorvRootGroup *root = RootGroup();
    return root ? QSizeF(root->Width(), root->Height()) : QSizeF(Width(), Height());
}

void TZorvPopupPanelBase::SetColor(quint32 AValue)
{
    TZorvInvisualInteractiveCom::SetColor(AValue);
    // The backdrop takes the colour as a page read back sets it up (clear while
    // hidden, with the remembered alpha while shown): taking the colour as it is
    // showed it only until the next load.
    if (FBackground)
        SetIsShowBackground(FIsShowBackground);
}

void TZorvPopupPanelBase::SetIsShowBackground(bool AValue)
{
    const bool wasShown = FIsShowBackground;
    FIsShowBackground = AValue;
    if (!FBackground)
        return;
    if (AValue)
        FBackground->SetColor(WithAlpha(GetColor(), int(RoundHalfEven(FOldBackgroundAlpha / 255.0 * 255.0))));
    else
    {
        // Remember the alpha the backdrop showed with, and only when it was showing:
        // taking the popup colour's alpha (or a hidden backdrop's 0) made a colour
        // change followed by showing the backdrop (a style paste, its undo) show an
        // alpha the page does not keep, so a reload or an undo dimmed differently.
        if (wasShown)
            FOldBackgroundAlpha = float(FBackground->GetColor() >> 24);
        FBackground->SetColor(WithAlpha(GetColor(), 0));
    }
}

void TZorvPopupPanelBase::SetDelayBeforePopup(TRange *ARange)
{
    if (ARange)
        FDelayBeforePopup.SetValue(ARange->Value());
}

void TZorvPopupPanelBase::SetAniDuration(TRange *ARange)
{
    FAniDuration.CopyFrom(ARange);
}

void TZorvPopupPanelBase::SetPositionMargin(TRange *ARange)
{
    if (ARange)
        FPositionMargin.SetValue(ARange->Value());
}

void TZorvPopupPanelBase::SetPositionPolicy(TPopupPanelPositionPolicy AValue)
{
    if (AValue == ppScreenFix && ProjectPlatform() == MtBlank)
    {
        // Every other refusal warns, so that a value set twice in a row (the
        // inspector echoing it back) does not show the same box twice.
        if (FPopupTipsCount % 2 == 0)
            TAlert::Ok(MessageTable[msgComPopupPanelPositionPolicyIsIllegal]);
        FPopupTipsCount = (FPopupTipsCount + 1) % 2;
        if (IPageWorker *w = GetPageWorker())
            w->NotifyPropertiesChange(this, {QStringLiteral("PositionPolicy")}, false);
        return;
    }
    FPositionPolicy = AValue;
    UpdateInspectorPropsEnabled();
}

void TZorvPopupPanelBase::UpdateInspectorPropsEnabled()
{
    TZorvInvisualInteractiveCom::UpdateInspectorPropsEnabled();
    const bool mobile = IsMobilePlatform() || ProjectPlatform() == MtPad;
    const bool free = FPositionPolicy == ppFree;
    SetPropEnableOnInspector(QStringLiteral("AniType"), !mobile && free);
    SetPropEnableOnInspector(QStringLiteral("AniType_Mobile"), mobile && free);
    // The two animation rows share their caption and only one of them ever applies to the
    // project: the other one is not shown at all.
    SetPropVisibleOnInspector(QStringLiteral("AniType"), !mobile, false);
    SetPropVisibleOnInspector(QStringLiteral("AniType_Mobile"), mobile, true);
    SetPropEnableOnInspector(QStringLiteral("PositionMargin"), !free);
    SetPropEnableOnInspector(QStringLiteral("PositionScreenMode"), FPositionPolicy == ppScreenFix);
    SetPropEnableOnInspector(QStringLiteral("PositionComMode"), FPositionPolicy == ppSourceCom);
    SetPropEnableOnInspector(QStringLiteral("AniDuration"), free);
    SetPropEnableOnInspector(QStringLiteral("DelayBeforePopup"), free);
}

void TZorvPopupPanelBase::doCreateNewComChildren()
{
    TZorvInvisualInteractiveCom::doCreateNewComChildren();
    const TForceCreateChildScope force(this);
    CreateNewCom(QStringLiteral("Panel"), QPointF(0, 0), false, QStringLiteral("background"));
    CreateContent();
}

void TZorvPopupPanelBase::MakeMissingParts()
{
    // Pages of older formats hold popups without a backdrop (their content was wrapped
    // in, but never given one) or without any part at all: such a popup could be a
    // target but never showed in preview. It gets the parts a new one is made with.
    if ((FBackground && FContent) || !RootGroup())
        return;
    // A content written without its alias is kept as it was read: a second one made beside
    // it would change the page just by reading it.
    if (!FContent)
        for (TZorvComponent *c : Items())
            if (c->TypeID() == QLatin1String("PopupPanelContent"))
                return;
    const TForceCreateChildScope force(this);
    try {
        if (!FContent && (FContent = ContentFromReadPage()))
            FContent->_ResetID_(MadePartID(ID(), "content"));
        else if (!FContent && (FContent = CreateContent()))
            ResetMadePartIDs(FContent, ID(), "content");
    } catch (...) {
        // A kind that cannot be made on this platform keeps what it was read with.
        FContent = GetComByAlias(QStringLiteral("content"));
    }
    if (!FBackground && FContent) {
        FBackground = CreateNewCom(QStringLiteral("Panel"), QPointF(0, 0), false, QStringLiteral("background"));
        if (FBackground)
            ResetMadePartIDs(FBackground, ID(), "background");
        // The backdrop lies under the content, as in a popup made here.
        if (FBackground && FItems.removeOne(FBackground)) {
            FItems.insert(0, FBackground);
            ResetComsZOrder();
        }
    }
}

TZorvComponent *TZorvPopupPanelBase::WrapReadComponent(const QStringList &AKinds, const QString &AAlias)
{
    // A second one made in a new content would lie over the one the page holds, and the
    // inspector would show the new one's place for the old one drawn beneath it.
    TZorvComponent *inner = nullptr;
    for (TZorvComponent *c : Items())
        if (c != FBackground && AKinds.contains(c->TypeID())) {
            inner = c;
            break;
        }
    if (!inner)
        return nullptr;
    auto *content = dynamic_cast<TZorvGroup *>(
        CreateNewCom(QStringLiteral("PopupPanelContent"), QPointF(0, 0), false, QStringLiteral("content")));
    if (!content)
        return nullptr;
    const QPointF at = inner->pos();
    const QSizeF size(inner->Width(), inner->Height());
    RemoveItem(inner);
    ResetComsZOrder();
    content->InsertItem(inner, 0);
    inner->SetPoisition(0, 0);
    inner->SetAlias(AAlias);
    content->SetColor(0x00FFFFFF);
    content->SetBorderVisible(false);
    content->SetLocked(true);
    content->SetSize(size);
    content->SetPoisition(float(at.x()), float(at.y()));
    return content;
}

void TZorvPopupPanelBase::doAfterNewComCreated()
{
    FBackground = GetComByAlias(QStringLiteral("background"));
    FContent = GetComByAlias(QStringLiteral("content"));
    MakeMissingParts();
    TZorvInvisualInteractiveCom::doAfterNewComCreated();
    FBackground = GetComByAlias(QStringLiteral("background"));
    FContent = GetComByAlias(QStringLiteral("content"));
    if (!HasPopupParts())
        return;
    const QSizeF root = RootSize();
    FBackground->SetSize(root);
    FBackground->SetBorderVisible(false);
    FBackground->SetSizeModes(TComSizeModes{});
    FBackground->SetCanMove(false);
    if (auto *g = dynamic_cast<TZorvGroup *>(FBackground))
        g->SetEditMode(emReadonly);
    FBackground->SetIsSupportSetAsTarget(false);
    FBackground->SetLocked(true);
    FBackground->SetCanEdited(false);
    FBackground->setVisible(false);
    FBackground->SetColor(GetColor());
    FBackground->SetIgnoreRestorePropName(QStringLiteral("Visible"));
    FContent->SetIgnoreRestorePropName(QStringLiteral("Visible"));
    FContent->SetCanEdited(false);
    SetIsShowBackground(FIsShowBackground);
}

void TZorvPopupPanelBase::SetCurrentCmdParamValue(const QVariant &AValue)
{
    if (!HasPopupParts())
        return;
    FCurrentCmdnParamValue = AValue;
    const auto request = TCommandVisibility(std::clamp(AValue.toInt(), 0, 2));
    TPopupScriptInput in;
    in.Visibility = FToggle.Apply(request);
    SetIsToggled(FToggle.IsToggled());
    in.IsMobile = IsMobilePlatform() || ProjectPlatform() == MtPad;
    in.AniTypeMobile = FAniType_Mobile;
    in.AniType = FAniType;
    in.IsBackgroundFade = FIsBackgroundFade;
    in.AniDuration = FAniDuration.Value();
    in.DelayBeforePopup = FDelayBeforePopup.Value();
    in.Content = QRectF(FContent->X(), FContent->Y(), FContent->Width(), FContent->Height());
    in.ContentMinSize = FContent->GetMinSize();
    in.Root = RootSize();
    AdjustScriptInput(in);
    FScript = BuildPopupScript(in);
    ApplyScriptToEntry();
}

QPointF TZorvPopupPanelBase::CalcPopupPosition()
{
    TPopupPlacementInput in;
    in.Policy = FPositionPolicy;
    in.ScreenMode = FPositionScreenMode;
    in.ComMode = FPositionComMode;
    in.Margin = FPositionMargin.Value();
    in.Content = QRectF(FContent->X(), FContent->Y(), FContent->Width(), FContent->Height());
    in.Screen = RootSize();
    in.IsMobile = IsMobilePlatform() || ProjectPlatform() == MtPad;
    if (TZorvComponent *src = InteractiveSourceCom())
    {
        TZorvRootGroup *root = RootGroup();
        const QPointF tl = root ? src->mapToItem(root, QPointF(0, 0)) : src->pos();
        in.Source = QRectF(tl, QSizeF(src->Width(), src->Height()));
    }
    return ::CalcPopupPosition(in);
}

void TZorvPopupPanelBase::Open()
{
    TZorvInvisualInteractiveCom::Open();
    if (!IsPreview() || !HasPopupParts())
        return;
    SetHitTest(false);
    FBackground->SetHitTest(FIsShowBackground);
    const QPointF p = CalcPopupPosition();
    FOldContentPosition = FContent->pos();
    FContent->SetPoisition(float(p.x()), float(p.y()));
    FContentPosChanged = true;
    FBackground->SetPoisition(0, 0);
    FBackground->SetSize(QSizeF(Width(), Height()));
}

void TZorvPopupPanelBase::Close()
{
    if (FContent) {
        UnHookClicks();
        if (IsPreview() && FContentPosChanged)
        {
            FContent->setPos(FOldContentPosition);
            FContentPosChanged = false;
        }
    }
    // A panel read without its background and content parts opens for editing all
    // the same: it closes back to its placeholder too.
    if (IsOpened() && RootGroup())
        TZorvInvisualInteractiveCom::Close();
}

void TZorvPopupPanelBase::PropertyToXML(pugi::xml_node ComNode)
{
    TZorvInvisualInteractiveCom::PropertyToXML(ComNode);
    pugi::xml_node p = ComNode.child("controlProperties");
    if (!p)
        p = ComNode.append_child("controlProperties");
    XmlSetAttrBool(p, "isBackgroundFade", FIsBackgroundFade);
    XmlSetAttrStr(p, "aniType_Mobile", EnumToName(FAniType_Mobile));
    XmlSetAttrStr(p, "aniType", EnumToName(FAniType));
    XmlSetAttrStr(p, "closeByClickMode", EnumToName(FCloseByClickMode));
    XmlSetAttrStr(p, "closeByKeyModes", FCloseByKeyModes);
    XmlSetAttrBool(p, "isShowBackground", FIsShowBackground);
    XmlSetAttrStr(p, "delayBeforePopup", FloatToStrInv(FDelayBeforePopup.Value()));
    XmlSetAttrStr(p, "aniDuration", FloatToStrInv(FAniDuration.Value()));
    XmlSetAttrStr(p, "positionPolicy", EnumToName(FPositionPolicy));
    XmlSetAttrStr(p, "positionMargin", FloatToStrInv(FPositionMargin.Value()));
    XmlSetAttrStr(p, "positionScreenMode", EnumToName(FPositionScreenMode));
    XmlSetAttrStr(p, "positionComMode", EnumToName(FPositionComMode));
}

void TZorvPopupPanelBase::XMLToProperty(pugi::xml_node ANode)
{
    TZorvInvisualInteractiveCom::XMLToProperty(ANode);
    static const TXmlNameSet names{"isBackgroundFade",   "aniType_Mobile",  "aniType",         "closeByClickMode",
                                   "closeByKeyModes",    "isShowBackground", "delayBeforePopup", "aniDuration",
                                   "positionPolicy",     "positionMargin",  "positionScreenMode", "positionComMode"};
    pugi::xml_attribute a[12];
    XmlCollectAttrs(ANode.child("controlProperties"), names, a);
    // A missing attribute reads as its default name; a present one, even empty, as itself.
    auto name = [&a](int i, const char *ADefault) { return a[i] ? a[i].value() : ADefault; };
    FIsBackgroundFade = XmlAttrBool(a[0], false);
    FAniType_Mobile = EnumFromUtf8Name<TPopupPanelAniType_Mobile>(name(1, "aniFade"));
    FAniType = EnumFromUtf8Name<TPopupPanelAniType>(name(2, "dnFade"));
    FCloseByClickMode = EnumFromUtf8Name<TPopupPanelCloseByClickMode>(name(3, "cmClickOutSizeArea"));
    FCloseByKeyModes = XmlAttrStr(a[4], QStringLiteral("[kmEsc,kmEnter]"));
    FIsShowBackground = XmlAttrBool(a[5], false);
    FDelayBeforePopup.SetValue(XmlAttrFloat(a[6], 0));
    FAniDuration.SetValue(XmlAttrFloat(a[7], 200));
    SetPositionPolicy(EnumFromUtf8Name<TPopupPanelPositionPolicy>(name(8, "ppFree")));
    FPositionMargin.SetValue(XmlAttrFloat(a[9], 0));
    FPositionScreenMode = EnumFromUtf8Name<TPopupPositoinScreenMode>(name(10, "psCenter"));
    FPositionComMode = EnumFromUtf8Name<TPopupPositoinComMode>(name(11, "pcBottom"));
}

// --- kinds ----------------------------------------------------------------------

TZorvComponent *TZorvPopupPanel::CreateContent()
{
    TZorvComponent *c = CreateNewCom(QStringLiteral("PopupPanelContent"), QPointF(0, 0), false, QStringLiteral("content"));
    if (!c)
        return nullptr;
    c->SetSize(QSizeF(300, 200));
    const QPointF p = CentredContentPos(RootSize(), QSizeF(c->Width(), c->Height()));
    c->SetPoisition(float(p.x()), float(p.y()));
    c->SetColor(0x00FFFFFF);
    c->SetBorderVisible(false);
    c->SetLocked(true);
    return c;
}

TZorvAlertWindow::TZorvAlertWindow(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                   const QString &AComTypeID, TZorvComContext AContext)
    : TZorvPopupPanelBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    FIsShowBackground = true;
    FIsBackgroundFade = true;
}

TZorvComponent *TZorvAlertWindow::CreateContent()
{
    auto *c = dynamic_cast<TZorvGroup *>(
        CreateNewCom(QStringLiteral("PopupPanelContent"), QPointF(0, 0), false, QStringLiteral("content")));
    if (!c)
        return nullptr;
    const QSizeF size = AlertWindowContentSize(RootSize(), IsLandscapePage());
    {
        const TForceCreateChildScope force(c);
        if (TZorvComponent *alert = c->CreateNewCom(QStringLiteral("Alert"), QPointF(0, 0), false, QStringLiteral("alert")))
            alert->SetSize(size);
    }
    c->SetColor(0x00FFFFFF);
    c->SetBorderVisible(false);
    c->SetLocked(true);
    c->SetSize(size);
    const QPointF p = CentredContentPos(RootSize(), size);
    c->SetPoisition(float(p.x()), float(p.y()));
    return c;
}

TZorvComponent *TZorvAlertWindow::ContentFromReadPage()
{
    return WrapReadComponent({QStringLiteral("Alert")}, QStringLiteral("alert"));
}

TZorvSlidingDrawer::TZorvSlidingDrawer(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &AComTypeID, TZorvComContext AContext)
    : TZorvPopupPanelBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    FIsShowBackground = true;
    FIsBackgroundFade = true;
}

TZorvComponent *TZorvSlidingDrawer::CreateContent()
{
    if (!(IsMobilePlatform() || ProjectPlatform() == MtPad))
        RaiseError(QStringLiteral("Can not a create slidingDrawer in this project."));
    TZorvComponent *c = CreateNewCom(QStringLiteral("Panel"), QPointF(0, 0), false, QStringLiteral("content"));
    if (!c)
        return nullptr;
    c->SetSize(SlidingDrawerContentSize(RootSize()));
    c->SetSizeModes(TComSizeModes{SmHori, SmVert});
    c->SetIsSupportSetAsSource(false);
    return c;
}

void TZorvSlidingDrawer::AdjustScriptInput(TPopupScriptInput &AInput)
{
    AInput.IsSlidingDrawer = true;
    AInput.DrawerDirection = FDirection;
}

void TZorvSlidingDrawer::PropertyToXML(pugi::xml_node ComNode)
{
    TZorvPopupPanelBase::PropertyToXML(ComNode);
    XmlSetChildStr(ComNode.child("controlProperties"), "drawerSlideDirection", EnumToName(FDirection));
}

void TZorvSlidingDrawer::XMLToProperty(pugi::xml_node ANode)
{
    TZorvPopupPanelBase::XMLToProperty(ANode);
    FDirection = EnumFromName<TDrawerSlideDirecton>(
        XmlGetChildStr(ANode.child("controlProperties"), "drawerSlideDirection", "sdLeft"));
}

void RegisterPopupPanelClasses()
{
    auto reg = [](const char *AID, auto AMake) {
        GlobalFactory().RegisterCreator(QString::fromLatin1(AID),
                                        [AMake](TZorvGroupBase *AGroup, int AZOrder, TZorvComData *AComData,
                                                const QString &ATypeID, TZorvComContext AContext) -> TZorvComponent * {
                                            return AMake(AGroup, AZOrder, AComData, ATypeID, AContext);
                                        });
    };
    reg("PopupPanel", [](auto... a) -> TZorvComponent * { return new TZorvPopupPanel(a...); });
    reg("HoverPanel", [](auto... a) -> TZorvComponent * { return new TZorvHoverPanel(a...); });
    reg("AlertWindow", [](auto... a) -> TZorvComponent * { return new TZorvAlertWindow(a...); });
    reg("SlidingDrawer", [](auto... a) -> TZorvComponent * { return new TZorvSlidingDrawer(a...); });
    reg("PopupMenu", [](auto... a) -> TZorvComponent * { return new TZorvPopupMenu(a...); });
    reg("PopupPanelContent", [](auto... a) -> TZorvComponent * { return new TZorvPopupPanelContent(a...); });
}

QString TZorvHoverPanel::GetDisplayName()
{
    if (Model())
        return TZorvPopupPanel::GetDisplayName();
    return MessageTable[msgComTitleHoverPanel];
}
