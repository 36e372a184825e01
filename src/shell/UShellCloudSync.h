#pragma once

#include "UMainSmallCommands.h"

class QWidget;

/** The window's personal cloud engine: the cloud library's TSyncManager behind ISyncManager. */
std::unique_ptr<ISyncManager> MakeCloudSyncManager(QWidget *AMainForm);

/** While it lives, windows made sync with the personal cloud and show the revisions of
 *  their cloud projects; the previous factory comes back when it goes. */
class TCloudSyncScope
{
public:
    TCloudSyncScope();
    ~TCloudSyncScope();
    TCloudSyncScope(const TCloudSyncScope &) = delete;
    TCloudSyncScope &operator=(const TCloudSyncScope &) = delete;

private:
    TSyncManagerFactory FOld;
    std::function<bool()> FOldRunning;
    std::function<void(const QString &)> FOldOpenRevision;
    std::function<QString(QWidget *, const QString &)> FOldAskRevisionFile;
    std::function<void(const QString &)> FOldRestored;
};
