// The popup menu, and what it shares with the alert window: a content whose
// single child is fixed.

#include "UZorvPopupPanel.h"

#include "UZorvGroup.h"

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
}

TZorvComponent *TZorvPopupMenu::Menu() const
{
    auto *g = dynamic_cast<TZorvGroup *>(FContent);
    return g ? g->GetComByAlias(QStringLiteral("menu")) : nullptr;
}
