/*
 * Stateless text checks: two match a pattern that is compiled on first use and then kept, the
 * third looks only at length and two forbidden characters.
 */
#include "HalvikValidate.h"

#include <QRegularExpression>

bool IsValidEmail(const QString &Text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(([^<>()[\]\\.,;:\s@"]+(\.[^<>()[\]\\.,;:\s@"]+)*)|(".+"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))$)"));
    const QRegularExpressionMatch match = pattern.match(Text);
    return match.hasMatch() && match.capturedLength() > 0;
}

bool ContainsDigit(const QString &Text)
{
    if (Text.isEmpty())
        return false;
    static const QRegularExpression digit(QStringLiteral(R"([\d]+?)"));
    const QRegularExpressionMatch match = digit.match(Text);
    return match.hasMatch() && match.capturedLength() > 0;
}

bool IsValidPassword(const QString &Text)
{
    // Length counts UTF-16 units, so a character outside the basic plane counts as two.
    return Text.length() >= 6 && !Text.contains(QLatin1Char('(')) && !Text.contains(QLatin1Char(')'));
}
