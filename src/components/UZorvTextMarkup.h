#pragma once

#include <QString>

/**
 * The text area's light markup (*bold*, _italic_, [link], -strike-,
 * &span&, {color:#rrggbb}text{color}, backslash escapes) reduced to the
 * plain text the design canvas shows: the marks go, the marked words stay.
 *
 * The character before an opening mark is kept ("a *bold* b" gives
 * "a bold b"), and an escaped ampersand comes back as "&".
 */
QString MarkupToPlainText(const QString &AText);

/**
 * Remembers the plain text of the last text it was asked about, so a
 * component that draws often converts only when its text changed.
 */
class TMarkupPlainTextCache
{
public:
    const QString &PlainText(const QString &AText);
    /** How often the conversion really ran (for tests). */
    int Conversions() const { return FConversions; }

private:
    QString FSource;
    QString FPlain;
    bool FValid = false;
    int FConversions = 0;
};
