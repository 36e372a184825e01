#pragma once

#include <components/UZorvComFactory.h>

/** Makes the factory create the class T for the type ID. */
template <typename T>
void RegisterKindClass(const char *ATypeID)
{
    GlobalFactory().RegisterCreator(QString::fromLatin1(ATypeID),
                                    [](TZorvGroupBase *AGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &ATypeID, TZorvComContext AContext) -> TZorvComponent * {
                                        return new T(AGroup, AZOrder, AComData, ATypeID, AContext);
                                    });
}
