#pragma once

#include <foundation/HalvikOptionBase.h>
#include <foundation/HalvikTypes.h>
#include <platform/ZvMessaging.h>

#include <QJsonArray>
#include <QStringList>

#include <memory>

/** Sent to the recent list's observers after every change of the list or of the current project. */
class THistoryProjectChangeMessage : public TMessage
{
};

/** The recent-projects file: {"history": [path, ...]}, most recent first. */
class THistoryOption : public TAppOptionBase
{
public:
    /** ADir: the folder of the file (the configuration folder by default). */
    explicit THistoryOption(const QString &ADir = QString());
    QString GetFileName() const override;
    QString GetDefault() const override { return QStringLiteral("{}"); }
    /** Written through a save file, so a failed write leaves the old list. */
    void Save() override;
    QJsonArray GetHistoryData() const;
    void SetHistoryData(const QJsonArray &AList);

    static constexpr const char *FileName = "RecentProject3.zvo";
    static constexpr const char *OldFileName = "RecentProject.zvo";

private:
    QString FDir;
};

/**
 * The last 20 project files opened or saved, most recent first, kept in
 * "RecentProject3.zvo". Several instances share the file: each change is
 * written under a lock file, and adding a project first takes in what other
 * instances stored since (at the end). Files that no longer exist are dropped
 * whenever the file is read. No operation raises.
 */
class THistoryProjectManager
{
public:
    static constexpr int MaxCount = 20;

    /** ADir: the folder of the file (the configuration folder by default). */
    explicit THistoryProjectManager(const QString &ADir = QString());
    ~THistoryProjectManager();

    const QStringList &HistoryList() const { return FHistoryList; }
    QString CurrentProjectFileName() const { return FCurrentProjectFileName; }
    IObservable *Observable() const { return FObservable.get(); }

    /** The file becomes the current project and, when it exists, the top of the list. */
    void AddProject(const QString &AFilename);
    /** Removes one file from the list. */
    void Clean(const QString &AFilename);
    void CleanAll();
    /** The current file (empty when the project was closed). */
    void SetCurrentProjectFileName(const QString &AValue);
    QString FilePath() const;

private:
    static void LoadHistory(const THistoryOption &AOption, QStringList &AList);
    void SaveHistory(bool AMerge);
    void Notify();

    QString FDir;
    QStringList FHistoryList;
    QString FCurrentProjectFileName;
    std::unique_ptr<THistoryOption> FOption;
    std::shared_ptr<IObservable> FObservable;
};

/** The program's recent list, created on first use. */
THistoryProjectManager *HistoryProjectManager();
bool HasHistoryProjectManager();
/** Frees it (process end). */
void ReleaseHistoryProjectManager();
