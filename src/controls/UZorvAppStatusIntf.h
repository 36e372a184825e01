#pragma once

#include <foundation/UZorvServices.h>

/**
 * Which long operation owns the program at the moment. Declared here because
 * controls (the screen colour picker) must hold a status while the shell, far
 * above, keeps the one manager; the shell registers it with TZorvServices.
 * Scoped: `asNormal` is already a value of the avatar colour style.
 */
enum class TZorvAppStatus { asNormal, asOpeningProject, asClosingProject, asExporting, asPreview, asSuspend, asQuitApp };

/** The application status manager as the controls see it. */
class IZorvAppStatus : public IServiceBase
{
public:
    /** Takes the status; does nothing while another holder keeps one. */
    virtual void SetAppStatus(TZorvAppStatus AStatus) = 0;
    /** Gives the status back; only the holder's status is released. */
    virtual void RestoreAppStatus(TZorvAppStatus AStatus) = 0;
    virtual TZorvAppStatus AppStatus() const = 0;
};

/** The registered status manager, or null before the shell registered one. */
inline IZorvAppStatus *GetAppStatusService()
{
    return TZorvServices::Get<IZorvAppStatus>();
}
