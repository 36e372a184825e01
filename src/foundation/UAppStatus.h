#pragma once

#include <QString>

#include <functional>

/**
 * Which long operation owns the program at the moment. Scoped: `asNormal` is
 * already a value of the avatar colour style.
 */
enum class TZorvAppStatus { asNormal, asOpeningProject, asClosingProject, asExporting, asPreview, asSuspend, asQuitApp };

/**
 * The application status: the first holder of a status other than asNormal
 * keeps it until it gives it back; statuses do not nest. A project asked for
 * while one opens or closes is parked (FilePath, StatusProc) and opened when
 * the status returns to asNormal; a later request replaces an earlier one.
 * Main thread only.
 */
class TZorvAppStatusManager
{
public:
    TZorvAppStatus AppStatus() const { return FAppStatus; }
    bool IsAppStatusLocked() const { return FIsAppStatusLocked; }

    /** Takes the status; nothing for asNormal or while another holder keeps one. */
    void SetAppStatus(TZorvAppStatus AStatus);
    /** Gives the status back; only the held status is released. Runs the parked
     *  procedure once afterwards. */
    void RestoreAppStatus(TZorvAppStatus AStatus);

    /** Fired after every change. */
    std::function<void(TZorvAppStatusManager *Sender)> OnChange;
    /** The path handed to the parked procedure. */
    QString FilePath;
    /** Run once (with FilePath) when the status returns to asNormal. */
    std::function<void(const QString &Path)> StatusProc;

private:
    TZorvAppStatus FAppStatus = TZorvAppStatus::asNormal;
    bool FIsAppStatusLocked = false;
};

/** The program's one status manager, created on first use. */
TZorvAppStatusManager *ZorvAppStatusManager();
/** Frees it (the main window's end); the next use makes a fresh one. */
void ReleaseZorvAppStatusManager();
/** Whether it exists, without creating it. */
bool HasZorvAppStatusManager();
