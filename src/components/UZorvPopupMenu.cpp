// The popup menu, and what it shares with the alert window: a content whose
// single child is fixed.

#include "UZorvPopupPanel.h"

#include "UZorvGroup.h"

#include <algorithm>
#include <cmath>

namespace {

/** The content holds one fixed child: it cannot be targeted, nor its child removed or joined. */
void FixSingleChildContent(TZorvComponent *AContent)
{
    if (!AContent)
        return;
    AContent->SetIsSupportSetAsTarget(false);
    if (auto *g = dynamic_cast<TZorvGroup *>(AContent))
        g->SetEditMode(emCreateDeleteChildDeny);
}

/** The content's first child may neither be targeted nor transformed. */
TZorvComponent *ProtectFirstChild(TZorvComponent *AContent)
{
    auto *g = dynamic_cast<TZorvGroup *>(AContent);
    TZorvComponent *first = g && g->GetComCount() > 0 ? g->Items().first() : nullptr;
    if (first) {
        first->SetIsSupportSetAsTarget(false);
        first->SetIsCanTransToOtherCom(false);
    }
    return first;
}

} // namespace

void TZorvAlertWindow::doAfterNewComCreated()
{
    TZorvPopupPanelBase::doAfterNewComCreated();
    if (HasPopupParts())
        FixSingleChildContent(FContent);
}

void TZorvAlertWindow::Open()
{
    TZorvPopupPanelBase::Open();
    ProtectFirstChild(FContent);
}

TZorvPopupMenu::TZorvPopupMenu(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvPopupPanelBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    FCloseByClickMode = cmClickAllArea;
    FAniType_Mobile = aniNone;
}

TZorvComponent *TZorvPopupMenu::CreateContent()
{
    auto *c = dynamic_cast<TZorvGroup *>(
        CreateNewCom(QStringLiteral("PopupPanelContent"), QPointF(0, 0), false, QStringLiteral("content")));
    if (!c)
        return nullptr;
    const bool mobile = IsMobilePlatform() || ProjectPlatform() == MtPad;
    TZorvComponent *menu = nullptr;
    {
        const TForceCreateChildScope force(c);
        menu = c->CreateNewCom(mobile ? QStringLiteral("List") : QStringLiteral("Menu"), QPointF(0, 0), false,
                               QStringLiteral("menu"));
    }
    if (menu) {
        if (mobile) {
            // Properties a list kind may not publish are left alone by the property path.
            menu->SetComponentPropValue(QStringLiteral("IsInterlace"), false);
            menu->SetComponentPropValue(QStringLiteral("SelectedColor"), 0x0FFFFFFFu);
            menu->SetColor(0xFFF0F0F0);
        }
        c->SetSize(QSizeF(menu->Width(), menu->Height()));
    }
    c->SetLocked(true);
    c->SetPoisition(float(std::nearbyint(RootSize().width() - c->Width())), 0);
    return c;
}

TZorvComponent *TZorvPopupMenu::ContentFromReadPage()
{
    return WrapReadComponent({QStringLiteral("List"), QStringLiteral("Menu")}, QStringLiteral("menu"));
}

void TZorvPopupMenu::doAfterNewComCreated()
{
    TZorvPopupPanelBase::doAfterNewComCreated();
    if (HasPopupParts())
        FixSingleChildContent(FContent);
}

void TZorvPopupMenu::Open()
{
    TZorvPopupPanelBase::Open();
    ProtectFirstChild(FContent);
    if (!IsPreview() || !HasPopupParts())
        return;
    // The menu belongs to the top-right corner of what the user sees: on a page wider or
    // taller than the view it would open out of sight, so it comes in from there.
    const QRectF seen = VisibleRootRect();
    if (seen.isEmpty())
        return;
    const QRectF r(FContent->X(), FContent->Y(), FContent->Width(), FContent->Height());
    const qreal x = std::max(seen.left(), std::min(r.left(), seen.right() - r.width()));
    const qreal y = std::max(seen.top(), std::min(r.top(), seen.bottom() - r.height()));
    if (x != r.left() || y != r.top())
        FContent->SetPoisition(float(std::nearbyint(x)), float(std::nearbyint(y)));
}

TZorvComponent *TZorvPopupMenu::Menu() const
{
    auto *g = dynamic_cast<TZorvGroup *>(FContent);
    return g ? g->GetComByAlias(QStringLiteral("menu")) : nullptr;
}
