#pragma once

// The project manager's display factory and shell as the editor's tests need
// them: plain project displays, no master display, and a save name the test sets.

#include "TestProjectEvents.h"

#include <document/UZorvProjectManager.h>

#include <memory>

class TTestProjectDisplays : public IProjectDisplayFactory
{
public:
    std::shared_ptr<IProjectDisplay> CreateProjectDisplay(QObject *AParent, TProjectManager *) override
    {
        return std::make_shared<TSimpleProjectDisplay>(AParent);
    }
    std::shared_ptr<IMasterDisplay> CreateMasterDisplay(QObject *, TProjectManager *) override { return nullptr; }
};

class TTestProjectShell : public IProjectShell
{
public:
    void AddProject(const QString &) override {}
    QString AskSaveFileName(const QString &) override { return Answer; }
    /** The file name a save asks for; empty cancels. */
    QString Answer;
};

