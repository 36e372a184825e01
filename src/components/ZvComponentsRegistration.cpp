#include "ZvComponentsRegistration.h"

#include "UZorvComFactory.h"
#include "UZorvComImage.h"

#include <document/UZorvComXmlHelpers.h>

void ZvRegisterComponents()
{
    GlobalFactory().RegisterCreator(QStringLiteral("Image"),
                                    [](TZorvGroupBase *AGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &ATypeID, IPageWorker *AContext) -> TZorvComponent * {
                                        return new TZorvImage(AGroup, AZOrder, AComData, ATypeID, AContext);
                                    });
    RegisterInvisualInteractiveComQuery(&TZorvFactory::IsInvisualInteractiveCom);
}
