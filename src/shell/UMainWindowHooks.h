#pragma once

#include <QString>

class QWidget;
class TZorvComponent;
class TZorvLink;

/**
 * What the prototype player does for the main window. The player registers
 * itself here (SetMainPreview); until one is registered a page link fired on
 * a component does nothing.
 */
class IMainPreview
{
public:
    virtual ~IMainPreview() = default;
    /** A component's page link fired while the prototype plays. */
    virtual void TriggerLink(TZorvComponent *ACom, TZorvLink *ALink) = 0;
};

/** Replaces the player (null: none); returns the previous one. */
IMainPreview *SetMainPreview(IMainPreview *APreview);
IMainPreview *MainPreview();

/**
 * The account, library, backup and update services the main window calls
 * once it is first shown. Until they are registered (SetMainStartServices)
 * each step does nothing and the user counts as signed in.
 */
class IMainStartServices
{
public:
    virtual ~IMainStartServices() = default;
    virtual bool IsSignedIn() = 0;
    /** The sign-in dialog over AParent; true when the user signed in. */
    virtual bool SignIn(QWidget *AParent) = 0;
    /** Sign-in changes reach the other running instances from now on. */
    virtual void RegisterUserNotify() = 0;
    /** Brings libraries of older versions up to date (with its own progress notice). */
    virtual void UpgradeOldUserLibraries() = 0;
    virtual void LoadUserLibraries() = 0;
    /** Starts the check of the backup folder's size (it runs in the background). */
    virtual void StartBackupSizeCheck() = 0;
    /** Asks for updates after the given delay. */
    virtual void CheckUpdateForDelay(int AMilliseconds) = 0;
};

IMainStartServices *SetMainStartServices(IMainStartServices *AServices);
IMainStartServices *MainStartServices();
