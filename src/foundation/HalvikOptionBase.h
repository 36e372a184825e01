#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <utility>

/**
 * Base of the small settings files kept in memory as one JSON object.
 *
 * A descendant names its file and supplies the JSON text of its defaults.
 * Create<T>() opens the file at once; a missing file, or one that cannot be
 * read or parsed, gives the defaults, which are written back. A damaged file
 * is first copied to "<file>.bad" so nothing is lost without a trace. No
 * operation raises. Files are UTF-8 and are replaced through a temporary file.
 */
class TAppOptionBase
{
public:
    virtual ~TAppOptionBase() = default;

    /** Constructs a descendant and opens its file (a constructor cannot reach
     *  the descendant's file name, so opening is done here). */
    template <typename T, typename... A>
    static std::unique_ptr<T> Create(A &&...args)
    {
        auto option = std::make_unique<T>(std::forward<A>(args)...);
        option->Open();
        return option;
    }

    QJsonObject &Data() { return FData; }
    const QJsonObject &Data() const { return FData; }
    /** False only when even the default text failed to parse. */
    bool HasData() const { return FHasData; }

    /** Resets Data to the defaults and saves them. */
    virtual void RestoreDefault();
    virtual QString GetFileName() const = 0;
    virtual QString GetDefault() const = 0;
    virtual void Open();
    virtual void Save();
    virtual bool CheckUpdate() { return false; }
    virtual void Update() {}

    /** Copies a settings file that could not be read to "<file>.bad" (replacing an
     *  older copy), readable by its owner alone. */
    static void KeepDamagedCopy(const QString &fileName);

protected:
    /** Data becomes the defaults, in memory only; false when they do not parse. */
    bool LoadDefaults();
    /** KeepDamagedCopy of this object's file. */
    void KeepDamagedFile() const;
    /** Parses settings text (any byte-order mark honoured, UTF-8 without one). */
    static bool ParseSettings(const QByteArray &bytes, QJsonObject &object);
    /** Replaces a file through a temporary file; ownerOnly makes it readable by the user alone. */
    static bool WriteFileAtomic(const QString &fileName, const QByteArray &bytes, bool ownerOnly);

    QJsonObject FData;
    bool FHasData = false;
};

/** JSON members by name without regard to ASCII case, as the settings files use them. */
QString JsonFindKey(const QJsonObject &object, const QString &name);
QJsonValue JsonGet(const QJsonObject &object, const QString &name);
bool JsonHas(const QJsonObject &object, const QString &name);
/** Replaces a member of that name (keeping its spelling) or appends a new one. */
void JsonPut(QJsonObject &object, const QString &name, const QJsonValue &value);
/** The member object of that name, or an empty one when absent or not an object. */
QJsonObject JsonObject(const QJsonObject &object, const QString &name);
/** The whole number a JSON value from outside holds, read as a variant reads it (a number
 *  rounded half away from zero, a decimal text, a Boolean as 1 or 0, anything else 0), but
 *  range-checked: a number or text outside [low, high] gives outside. A variant converts a
 *  number past 64 bits with undefined behaviour and cuts one past 32 bits to its low bits. */
qint64 JsonWholeNumber(const QJsonValue &value, qint64 low, qint64 high, qint64 outside);
