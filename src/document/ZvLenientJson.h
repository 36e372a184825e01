#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

/**
 * The JSON of the program's built-in tables is hand-edited: it may start with
 * a byte-order mark and may carry a comma before a closing brace or bracket.
 * This reads such text; anything else that is not JSON still fails.
 */
namespace ZvJson {

/** Parses; on failure returns a null document and fills @p error. */
QJsonDocument ParseLenient(const QByteArray &text, QString *error = nullptr);

/** A member looked up without regard to letter case (the exact spelling wins). */
QJsonValue ValueCI(const QJsonObject &object, const QString &key);

} // namespace ZvJson
