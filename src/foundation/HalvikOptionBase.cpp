/*
 * Holds settings as a JSON object in memory and mirrors them to a file. Open loads the file,
 * falling back to the defaults when it is missing or does not parse, and Save writes the whole of
 * FData back through WriteFileAtomic. Open, Save and RestoreDefault swallow exceptions, so callers
 * get no error from them. The free functions at the end find object members with letter case
 * ignored and read numbers leniently.
 */
#include "HalvikOptionBase.h"

#include "HalvikSystemUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

// The old state is cleared first, so defaults that do not parse leave an empty object and FHasData
// false.
bool TAppOptionBase::LoadDefaults()
{
    FData = QJsonObject();
    FHasData = false;
    QJsonObject defaults;
    if (!ParseSettings(GetDefault().toUtf8(), defaults))
        return false;
    FData = defaults;
    FHasData = true;
    return true;
}

void TAppOptionBase::RestoreDefault()
{
    try {
        if (!LoadDefaults())
            return;
        ForceFileDirectory(GetFileName());
        Save();
    } catch (...) {
        // Defaults stay in memory; the file is left as it was.
    }
}

void TAppOptionBase::Open()
{
    try {
        const QString fileName = GetFileName();
        QFile file(fileName);
        if (!file.exists()) {
            RestoreDefault();
            return;
        }
        QJsonObject object;
        if (!file.open(QIODevice::ReadOnly) || !ParseSettings(file.readAll(), object)) {
            file.close();
            // The copy has to come before RestoreDefault, whose Save replaces the file.
            KeepDamagedFile();
            RestoreDefault();
            return;
        }
        FData = object;
        FHasData = true;
    } catch (...) {
        RestoreDefault();
    }
}

void TAppOptionBase::Save()
{
    try {
        WriteFileAtomic(GetFileName(), QJsonDocument(FData).toJson(QJsonDocument::Indented), false);
    } catch (...) {
    }
}

void TAppOptionBase::KeepDamagedFile() const
{
    try {
        KeepDamagedCopy(GetFileName());
    } catch (...) {
    }
}

void TAppOptionBase::KeepDamagedCopy(const QString &fileName)
{
    try {
        const QString bad = fileName + QStringLiteral(".bad");
        // QFile::copy does not overwrite, so the earlier copy must go first; just the latest one
        // is kept.
        QFile::remove(bad);
        // The copy may hold what the settings held (a secured file's secrets):
        // readable by its owner alone, whatever the damaged file allowed.
        if (QFile::copy(fileName, bad))
            QFile::setPermissions(bad, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } catch (...) {
    }
}

// Text whose signature shows another encoding, such as UTF-16, is converted first because fromJson
// takes UTF-8. A root that is not an object is refused, and object is assigned only on success.
bool TAppOptionBase::ParseSettings(const QByteArray &bytes, QJsonObject &object)
{
    QByteArray utf8 = bytes;
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        if (*encoding != QStringConverter::Utf8) {
            QStringDecoder decoder(*encoding);
            const QString text = decoder.decode(bytes);
            if (decoder.hasError())
                return false;
            utf8 = text.toUtf8();
        }
    }
    if (utf8.startsWith("\xEF\xBB\xBF"))
        utf8.remove(0, 3);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    object = doc.object();
    return true;
}

bool TAppOptionBase::WriteFileAtomic(const QString &fileName, const QByteArray &bytes, bool ownerOnly)
{
    ForceFileDirectory(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Access is narrowed before the first byte is written, so the content does not sit in a file
    // with wider permissions.
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        // Dropping the temporary file leaves the previous file in place.
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}

// ---------------------------------------------------------------------------

QString JsonFindKey(const QJsonObject &object, const QString &name)
{
    // The exact spelling wins when an object holds both "Width" and "width". No match gives an
    // empty string, which the functions below take as absent.
    if (object.contains(name))
        return name;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    return QString();
}

QJsonValue JsonGet(const QJsonObject &object, const QString &name)
{
    const QString key = JsonFindKey(object, name);
    // Undefined lets a caller tell a missing member from one that holds null.
    return key.isEmpty() ? QJsonValue(QJsonValue::Undefined) : object.value(key);
}

bool JsonHas(const QJsonObject &object, const QString &name)
{
    return !JsonFindKey(object, name).isEmpty();
}

// Reuses the stored spelling: putting "width" into an object that has "Width" updates that member
// instead of adding a second one.
void JsonPut(QJsonObject &object, const QString &name, const QJsonValue &value)
{
    const QString key = JsonFindKey(object, name);
    object.insert(key.isEmpty() ? name : key, value);
}

// The result is a copy, so changes to it reach the parent only when it is put back.
QJsonObject JsonObject(const QJsonObject &object, const QString &name)
{
    const QJsonValue v = JsonGet(object, name);
    return v.isObject() ? v.toObject() : QJsonObject();
}

qint64 JsonWholeNumber(const QJsonValue &value, qint64 low, qint64 high, qint64 outside)
{
    qint64 whole = 0;
    if (value.isDouble()) {
        // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
        const double rounded = std::round(value.toDouble());
        // Tested before the cast, because converting a double outside the qint64 range is
        // undefined. The upper bound is 2^63, itself one too large, and the negated form also
        // catches NaN.
        if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
            return outside;
        whole = static_cast<qint64>(rounded);
    } else if (value.isString()) {
        bool ok = false;
        whole = value.toString().trimmed().toLongLong(&ok, 10);
        if (!ok) {
            // Digits past 64 bits are a number no member holds; other text reads 0.
            const QString text = value.toString().trimmed();
            const bool digits = !text.isEmpty() && std::all_of(text.cbegin() + (text.startsWith(QLatin1Char('-')) ? 1 : 0),
                                                                 text.cend(), [](QChar c) { return c.isDigit(); });
            return digits ? outside : 0;
        }
    } else if (value.isBool()) {
        whole = value.toBool() ? 1 : 0;
    }
    // Null, undefined, arrays and objects arrive here as 0, so they give outside when low is 1.
    // With a range of 0 to 255, 255.4 rounds to 255 and passes, while 255.5 becomes 256 and gives
    // outside.
    return whole >= low && whole <= high ? whole : outside;
}
