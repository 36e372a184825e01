// What the update check's reply says: the offered version, its installer and the
// release notes of every newer version.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <vector>

/** One release newer than the running program. */
class TVersionEntity
{
public:
    QString Version;
    QDateTime UpdateTime;
    /** The release notes, without leading and trailing blanks and control characters. */
    QString UpdateRecord;
    QJsonObject AsJSONObject() const;
};

/** The parsed reply of one update check. */
class TUpdateEntity
{
public:
    QString Version;
    QString Message;
    QString DownloadURL;
    bool IsAutoUpdate = false;
    QString DownloadWebURL;
    /** 1 to 5: how strongly the service recommends the update. */
    int Stars = 1;
    QString MD5;
    std::vector<std::unique_ptr<TVersionEntity>> VersionList;

    /** Empties the list and the texts; Stars, MD5 and IsAutoUpdate keep their values. */
    void Clear();
    /** Fills the entity from a reply object ("message" and "value"). */
    void ParseWebSource(const QJsonObject &AReply);
    QJsonObject AsJSONObject() const;
};

/** The name an installer is saved under in the update folder: the last segment of the
 *  address's path when it is a plain file name, else a fixed name; a minor installer
 *  gets the prefix "zh_". Never a path outside the folder. */
QString UpdateInstallerFileName(const QString &ADownloadURL, bool AIsMinor);
