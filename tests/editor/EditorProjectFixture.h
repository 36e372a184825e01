#pragma once

// What the editor's tests with a project need before anything else: the
// default project factory, the components and kinds registered and a personal project,
// all put back afterwards; and a project manager set up as the program's
// window sets it up (plain displays, a shell, the window's event listener).

#include "ProjectShellStubs.h"

#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectManager.h>
#include <kinds/ZvKindsRegistration.h>

#include <gtest/gtest.h>

#include <memory>

class EditorProjectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FOldProjectType = CurrentProjectType;
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        ZvRegisterComponents();
        ZvRegisterKinds();
        CurrentProjectType = ptPersonalProject;
    }
    void TearDown() override
    {
        ReleaseFactoryInstance();
        CurrentProjectType = FOldProjectType;
    }

private:
    TZorvProjectType FOldProjectType = ptPersonalProject;
};

/** A project manager with no project yet; AEvents (may be null) listens to it. */
class ProjectManagerFixture : public EditorProjectFixture
{
protected:
    void SetUpManager(IProjectSimpleEvents *AEvents)
    {
        EditorProjectFixture::SetUp();
        PM = std::make_unique<TProjectManager>();
        PM->SetDisplayFactory(&Displays);
        PM->SetShell(&Shell);
        if (AEvents)
            PM->Events().RegisterEvents(AEvents);
    }
    void TearDown() override
    {
        PM.reset();
        EditorProjectFixture::TearDown();
    }

    QObject Parent, MasterParent;
    TTestProjectDisplays Displays;
    TTestProjectShell Shell;
    std::unique_ptr<TProjectManager> PM;
};
