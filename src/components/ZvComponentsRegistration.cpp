/*
 * Runs the start-up registrations of the components from one function. It gives the global factory
 * a creator for the type ID "Image", then calls the register functions of the other component
 * units one after another, and last hands over the invisual-interactive query and sets a
 * substitute font family.
 */
#include "ZvComponentsRegistration.h"

#include "UZorvComFactory.h"
#include "UZorvComArrow.h"
#include "UZorvComAvatar.h"
#include "UZorvComCoverFlow.h"
#include "UZorvComImage.h"
#include "UZorvGroupExts.h"
#include "UZorvPopupPanel.h"
#include "UZorvRepeater.h"
#include "UZorvMaster.h"
#include "UZorvComTree.h"
#include "UZorvGroup.h"

#include <document/UZorvComXmlHelpers.h>

#include <QFont>

void ZvRegisterComponents()
{
    // The lambda captures nothing, so the creator stays usable after this function has returned;
    // everything the new object needs comes in through the arguments.
    GlobalFactory().RegisterCreator(QStringLiteral("Image"),
                                    [](TZorvGroupBase *AGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &ATypeID, TZorvComContext AContext) -> TZorvComponent * {
                                        return new TZorvImage(AGroup, AZOrder, AComData, ATypeID, AContext);
                                    });
    RegisterGroupClasses();
    RegisterGroupExtClasses();
    RegisterPopupPanelClasses();
    RegisterRepeaterClasses();
    RegisterMasterClasses();
    ZvRegisterArrowKinds();
    ZvRegisterTreeKind();
    ZvRegisterCoverFlowKind();
    ZvRegisterAvatarKinds();
    RegisterInvisualInteractiveComQuery(&TZorvFactory::IsInvisualInteractiveCom);
    // The sketch style names a handwriting face that is not installed here; draw it with a free one.
    QFont::insertSubstitution(QStringLiteral("Segoe Print"), QStringLiteral("Comic Neue"));
}
