// What a window has open, kept on disk while it is open, so that a start after a
// killed or crashed instance knows the projects it left, saved or never saved.
#pragma once

#include <foundation/UZorvEnums.h>

#include <QList>
#include <QString>

#include <memory>

class QLockFile;

/**
 * One window's open project, recorded in the data folder's "sessions" folder: a small
 * JSON file beside a lock file that the window holds for as long as the record lives.
 * A process that ends normally removes both; one that is killed leaves the record with
 * a lock whose owner is gone, which the next start takes (TakeAbandoned). Main thread.
 */
class TOpenProjectRecord
{
public:
    struct TEntry {
        QString ID;
        QString Name;
        /** Empty for a project never saved. */
        QString FileName;
        TZorvProjectType ProjectType = ptPersonalProject;
        bool operator==(const TEntry &) const = default;
    };

    TOpenProjectRecord();
    ~TOpenProjectRecord();
    TOpenProjectRecord(const TOpenProjectRecord &) = delete;
    TOpenProjectRecord &operator=(const TOpenProjectRecord &) = delete;

    /** Records the open project; an entry without ID records that none is open. A failure
     *  to write is logged: the record only helps after a crash. */
    void SetProject(const TEntry &AEntry);
    void Clear() { SetProject(TEntry()); }
    /** What the record holds now. */
    const TEntry &Project() const { return FProject; }
    /** Lets go of the lock and leaves the record, as a killed process leaves it. */
    void Abandon();

    /** The projects of the records whose owner is gone (each taken once: its files are
     *  removed), in the order the records were written. */
    static QList<TEntry> TakeAbandoned();
    static QString Folder();

private:
    bool EnsureLock();
    void RemoveFiles();

    QString FName;
    std::unique_ptr<QLockFile> FLock;
    TEntry FProject;
};
