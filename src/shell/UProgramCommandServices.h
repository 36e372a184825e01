// The program's command services: each action name runs the handler bound to
// it; a name without one tells the user the feature is not there yet.
#pragma once

#include "UMainCommandServices.h"

#include <QHash>

#include <functional>

class TProgramCommandServices : public IMainCommandServices
{
public:
    using THandler = std::function<void(TFrm_Main &AWindow)>;
    /** Binds (or, with an empty handler, unbinds) the action name. */
    void Bind(const QString &AActionName, THandler AHandler);
    bool IsBound(const QString &AActionName) const { return FHandlers.contains(AActionName); }
    void Run(TFrm_Main &AWindow, const QString &AActionName) override;
    void ClearPageSnapshots() override;

private:
    QHash<QString, THandler> FHandlers;
};

/** The program's services, bound to what is built (image export so far). */
TProgramCommandServices &ProgramCommandServices();
