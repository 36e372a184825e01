/*
 * Swaps a part's placeholder caption for its display name and keeps the original in FStored for
 * writing back.
 */
#include "UZorvPartCaption.h"

#include "UZorvComBase.h"

#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>

void TPartCaption::Read(TZorvComponent &APart, const QStringList &APlaceholders)
{
    // Cleared first, so a later read with a real caption cannot write back an earlier placeholder.
    FStored.clear();
    if (!APart.Caption().isEmpty() && APlaceholders.contains(APart.Caption())) {
        FStored = APart.Caption();
        APart.SetCaption(APart.GetDisplayName());
    }
}

void TPartCaption::Made(TZorvComponent &APart, const QString &AStoredCaption)
{
    FStored = AStoredCaption;
    APart.SetCaption(APart.GetDisplayName());
}

void TPartCaption::Write(TZorvComponent &APart, pugi::xml_node AComNode) const
{
    // A caption that differs from the display name wins over FStored.
    if (!FStored.isEmpty() && APart.Caption() == APart.GetDisplayName())
        XmlSetAttrStr(AComNode, "caption", URLEncodeSafe(FStored));
}
