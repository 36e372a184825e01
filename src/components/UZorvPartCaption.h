#pragma once

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

class TZorvComponent;

/**
 * The caption of a part a kind makes for itself (a border layer, a scroll view's content
 * layer, a popup's content): the part goes by its own name, in the interface's language.
 * A caption read from a page that is one of the part's placeholders (the name it was made
 * with in any language, the name an older program gave every such part) is no name the
 * designer gave: the part shows its own name instead, and writes the caption back as it
 * was read while the designer leaves it so, so that a page only looked at stays as stored.
 */
class TPartCaption
{
public:
    /** After the part read its element: a placeholder caption becomes the part's own name. */
    void Read(TZorvComponent &APart, const QStringList &APlaceholders);
    /** A part made now whose kind has always written AStoredCaption as its caption: it goes by
     *  its own name and writes that caption as before, while the designer leaves it so. */
    void Made(TZorvComponent &APart, const QString &AStoredCaption);
    /** After the part wrote its element: the caption as it was read, while still unnamed. */
    void Write(TZorvComponent &APart, pugi::xml_node AComNode) const;

private:
    QString FStored;
};
