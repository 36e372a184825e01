/*
 * Takes commas before a closing brace or bracket out of the text, plus a leading byte-order mark,
 * then leaves the parsing to QJsonDocument, so other malformed JSON is still reported as an error.
 */
#include "ZvLenientJson.h"

namespace ZvJson {

namespace {

// Drops every comma whose next non-blank character closes an object or an
// array, leaving string contents alone.
QByteArray StripTrailingCommas(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    bool inString = false;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (inString) {
            out += c;
            // The escaped character is copied together with its backslash, so a \" inside a string
            // does not end it.
            if (c == '\\' && i + 1 < in.size()) {
                out += in[++i];
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == ',') {
            // In "[1, 2, ]" the scan from the second comma passes the blank, meets "]" and drops
            // that comma; the first one meets "2" and stays.
            qsizetype j = i + 1;
            while (j < in.size() && (in[j] == ' ' || in[j] == '\t' || in[j] == '\r' || in[j] == '\n'))
                ++j;
            if (j < in.size() && (in[j] == '}' || in[j] == ']'))
                continue;
        }
        out += c;
    }
    return out;
}

} // namespace

QJsonDocument ParseLenient(const QByteArray &text, QString *error)
{
    QByteArray body = text;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QJsonParseError pe;
    QJsonDocument doc = QJsonDocument::fromJson(StripTrailingCommas(body), &pe);
    // On success the caller's error text is left untouched.
    if (doc.isNull() && error)
        *error = pe.errorString();
    return doc;
}

QJsonValue ValueCI(const QJsonObject &object, const QString &key)
{
    auto it = object.constFind(key);
    if (it != object.constEnd())
        return it.value();
    for (auto i = object.constBegin(); i != object.constEnd(); ++i)
        if (i.key().compare(key, Qt::CaseInsensitive) == 0)
            return i.value();
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace ZvJson
