#pragma once

// The real main window in the test process: projects made through the document
// and saved into the test's folder, questions answered by the scripted alerts,
// file dialogs answered by the test, and a state of the running instances in a
// folder of the test's own. What the window changes for the process (options,
// recent projects, application status, the viewer flag) is put back afterwards.

#include "../editor/ProjectShellStubs.h"
#include "ScriptedAlerts.h"

#include <shell/FormMain.h>
#include <shell/UHistoryProjectManager.h>
#include <shell/UMainManager.h>

#include <components/ZvComponentsRegistration.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectManager.h>
#include <foundation/UAppStatus.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvStrArrays.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace zvtest {

/** File dialogs that answer what the test put in. */
class TScriptedFileDialogs : public IShellFileDialogs
{
public:
    QString AskOpenProjectFileName(QWidget *) override { return Take(OpenAnswers); }
    QString AskSaveProjectFileName(QWidget *, const QString &AProposed) override
    {
        SaveProposals << AProposed;
        return Take(SaveAnswers);
    }
    QString AskExportFragmentFileName(QWidget *, const QString &) override { return Take(SaveAnswers); }
    QString AskImportFragmentFileName(QWidget *) override { return Take(OpenAnswers); }
    QString AskExportComFragmentFileName(QWidget *, const QString &) override { return Take(SaveAnswers); }
    QString AskImportComFragmentFileName(QWidget *) override { return Take(OpenAnswers); }
    QString AskSavePngFileName(QWidget *, const QString &AProposed) override
    {
        PngProposals << AProposed;
        return Take(SaveAnswers);
    }
    QStringList OpenAnswers, SaveAnswers;
    QStringList SaveProposals; ///< what the project's save dialog was offered, in order
    QStringList PngProposals;  ///< what the picture's save dialog was offered, in order
    int Asked = 0;             ///< how many file dialogs were asked for

private:
    QString Take(QStringList &AList)
    {
        ++Asked;
        return AList.isEmpty() ? QString() : AList.takeFirst();
    }
};

class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZvRegisterComponents();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        FOldType = CurrentProjectType;
        FOldViewer = IsPreviewApp;
        FHadHistory = HasHistoryProjectManager();
        FOptionsFile = QDir(GetAppDataDir()).filePath(QStringLiteral("options2.zvo"));
        if (QFile::exists(FOptionsFile))
            FOldOptions = ReadFile(FOptionsFile);
        FHadEnumTexts = HasEnumStrManager();
        EnumStrManager(); // the program makes it at start-up
        FOldDialogs = SetShellFileDialogs(&Dialogs);
        FOldInstances = MultiInstanceManager();
        Instances = std::make_unique<TMultiInstanceManager>(InstanceDir.path(), false);
        SetMultiInstanceManager(Instances.get());
    }
    void TearDown() override
    {
        Window.reset();
        SetMultiInstanceManager(FOldInstances);
        Others.reset();
        Instances.reset();
        SetShellFileDialogs(FOldDialogs);
        ReleaseFactoryInstance();
        CurrentProjectType = FOldType;
        IsPreviewApp = FOldViewer;
        if (!FHadHistory && HasHistoryProjectManager()) {
            ReleaseHistoryProjectManager();
            QFile::remove(THistoryOption().GetFileName());
        }
        FreeAppOption();
        if (FOldOptions) {
            QFile f(FOptionsFile);
            if (f.open(QIODevice::WriteOnly))
                f.write(*FOldOptions);
        } else {
            QFile::remove(FOptionsFile);
        }
        TFrm_Main::SetProgramStarter(nullptr);
        if (!FHadEnumTexts)
            ReleaseEnumStrManager();
    }

    static QByteArray ReadFile(const QString &APath)
    {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    /** A project of pages with these titles (the first renames the default page),
     *  written to NAME in the test's folder; AShape may change it before the save. */
    QString MakeProject(const QString &AName, const QStringList &APages,
                        const std::function<void(TZorvDocument *)> &AShape = {},
                        TZorvPlatform APlatform = MtWeb)
    {
        TProjectManager pm;
        TTestProjectShell shell;
        pm.SetShell(&shell);
        TZorvProjectParams params(APlatform, APlatform == MtWeb ? QSizeF(1200, 800) : QSizeF(375, 667));
        params.SetDefaultPageSize(APlatform == MtWeb ? QSize(1200, 800) : QSize(375, 667));
        EXPECT_TRUE(pm.CreateNew(nullptr, nullptr, params));
        TZorvDocument *doc = pm.Document();
        TZorvPage *home = doc->GetFirstPage();
        for (int i = 0; i < APages.size(); ++i) {
            if (i == 0 && home)
                home->SetTitle(APages[0]);
            else
                doc->AddPage(doc->GetMainModule(), APages[i]);
        }
        if (AShape)
            AShape(doc);
        shell.Answer = Dir.filePath(AName);
        EXPECT_TRUE(pm.Save());
        const QString file = pm.FileName();
        pm.CloseProject();
        return file;
    }

    /** The window, made and shown (maximised is not asked of the offscreen screen). */
    TFrm_Main &ShowWindow()
    {
        Window = std::make_unique<TFrm_Main>();
        Window->SetCommandLineProject(QString());
        Window->resize(1200, 800);
        Window->show();
        QCoreApplication::processEvents();
        return *Window;
    }

    TZorvDocument *Doc() const { return Window && Window->ProjectManager() ? Window->ProjectManager()->Document() : nullptr; }
    QString ShownPage() const
    {
        TZorvPageWorker *w = Window ? Window->PageWorker() : nullptr;
        return w && w->CurrentPage() ? w->CurrentPage()->Title() : QString();
    }
    /** Whether the shared state, read again, has the file open. */
    bool OpenElsewhere(const QString &APath)
    {
        OtherInstance().CheckService();
        return OtherInstance().IsProjectOpened(APath);
    }
    /** A second instance over the same shared state. */
    TMultiInstanceManager &OtherInstance()
    {
        if (!Others)
            Others = std::make_unique<TMultiInstanceManager>(InstanceDir.path(), false);
        return *Others;
    }

    QTemporaryDir Dir, InstanceDir;
    TScriptedAlerts Boxes;
    TScriptedFileDialogs Dialogs;
    std::unique_ptr<TMultiInstanceManager> Instances, Others;
    std::unique_ptr<TFrm_Main> Window;

private:
    TZorvProjectType FOldType = ptPersonalProject;
    bool FOldViewer = false;
    bool FHadHistory = false;
    bool FHadEnumTexts = false;
    QString FOptionsFile;
    std::optional<QByteArray> FOldOptions;
    IShellFileDialogs *FOldDialogs = nullptr;
    TMultiInstanceManager *FOldInstances = nullptr;
};

/** Answers the modal dialog of type T as soon as it is up (polled, since it may come
 *  from a queued call); the script runs once. */
template <typename T>
class TModalAnswer
{
public:
    explicit TModalAnswer(std::function<void(T &)> AScript) : FScript(std::move(AScript))
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            FTimer.stop();
            ++Shown;
            FScript(*dlg);
        });
        FTimer.start();
    }
    int Shown = 0;

private:
    std::function<void(T &)> FScript;
    QTimer FTimer;
};

/** Clicks through an open menu: each name is an entry (its object name); an entry with a
 *  submenu opens it, and the next name is looked for there. False when one is missing. */
inline bool ClickMenuPath(QMenu *AMenu, const QStringList &APath)
{
    QMenu *menu = AMenu;
    for (const QString &name : APath) {
        QAction *entry = nullptr;
        for (QAction *a : menu ? menu->actions() : QList<QAction *>())
            if (a->objectName() == name)
                entry = a;
        if (!entry || !menu->isVisible())
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        if (QMenu *sub = entry->menu()) {
            if (!QTest::qWaitFor([sub] { return sub->isVisible(); }, 2000))
                return false;
            menu = sub;
        }
    }
    QCoreApplication::processEvents();
    return true;
}

} // namespace zvtest
