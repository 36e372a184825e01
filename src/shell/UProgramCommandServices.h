#pragma once

#include "UMainCommandServices.h"

#include <QHash>
#include <QString>

#include <functional>

/**
 * The program's command services: each action name goes to the handler a library
 * registered for it; an action nobody registered gets the default answer.
 */
class TProgramCommandServices : public IMainCommandServices
{
public:
    using THandler = std::function<void(TFrm_Main &)>;

    /** The one instance of the program (installed while any handler is registered). */
    static TProgramCommandServices &Instance();

    /** Replaces the handler of the action; an empty one removes it. */
    void Register(const QString &AActionName, THandler AHandler);
    bool IsRegistered(const QString &AActionName) const { return FHandlers.contains(AActionName); }
    /** Whether the personal cloud sync runs, as the registering library answers. */
    std::function<bool()> PersonalSyncRunning;
    /** Whether a team project's sync runs, as the registering library answers. */
    std::function<bool()> TeamSyncRunning;

    bool IsPersonalSyncRunning() const override { return PersonalSyncRunning && PersonalSyncRunning(); }
    bool IsTeamSyncRunning() const override { return TeamSyncRunning && TeamSyncRunning(); }
    void Run(TFrm_Main &AWindow, const QString &AActionName) override;
    void ClearPageSnapshots() override;
    void StopMobilePreview() override;
    void RefreshMobilePreview() override;

private:
    void Install();

    QHash<QString, THandler> FHandlers;
    IMainCommandServices *FPrevious = nullptr;
    bool FInstalled = false;
};

/** Binds the commands of what is built into the program (the exports, the phone preview,
 *  the team project saved as a personal file), and
 *  takes them away again. */
void RegisterProgramCommands();
void UnregisterProgramCommands();
