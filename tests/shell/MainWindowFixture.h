#pragma once

// The real main window in the test process: projects made through the document
// and saved into the test's folder, questions answered by the scripted alerts,
// file dialogs answered by the test, and a state of the running instances in a
// folder of the test's own. What the window changes for the process (options,
// recent projects, application status, the viewer flag) is put back afterwards.

#include "ScriptedAlerts.h"

#include <shell/FormMain.h>

#include <foundation/UZorvEnums.h>

#include <QApplication>
#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class TMultiInstanceManager;
class TZorvDocument;

namespace zvtest {

/** File dialogs that answer what the test put in. */
class TScriptedFileDialogs : public IShellFileDialogs
{
public:
    QString AskOpenProjectFileName(QWidget *) override;
    QString AskSaveProjectFileName(QWidget *, const QString &AProposed) override;
    QString AskExportFragmentFileName(QWidget *, const QString &) override;
    QString AskImportFragmentFileName(QWidget *) override;
    QString AskExportComFragmentFileName(QWidget *, const QString &) override;
    QString AskImportComFragmentFileName(QWidget *) override;
    QString AskSavePngFileName(QWidget *, const QString &AProposed) override;
    QStringList OpenAnswers, SaveAnswers;
    QStringList SaveProposals; ///< what the project's save dialog was offered, in order
    QStringList PngProposals;  ///< what the picture's save dialog was offered, in order
    int Asked = 0;             ///< how many file dialogs were asked for

private:
    QString Take(QStringList &AList);
};

// The bodies are compiled once (MainWindowFixture.cpp), not by every test source.
class MainWindowFixture : public ::testing::Test
{
protected:
    MainWindowFixture();
    ~MainWindowFixture() override;
    void SetUp() override;
    void TearDown() override;

    static QByteArray ReadFile(const QString &APath);

    /** A project of pages with these titles (the first renames the default page),
     *  written to NAME in the test's folder; AShape may change it before the save. */
    QString MakeProject(const QString &AName, const QStringList &APages,
                        const std::function<void(TZorvDocument *)> &AShape = {},
                        TZorvPlatform APlatform = MtWeb);

    /** The window, made and shown (maximised is not asked of the offscreen screen). */
    TFrm_Main &ShowWindow();

    /** A page through the project panel's button and, with AButton, a button from the
     *  catalogue onto it by a double click; nothing saved. The click on the panel's button
     *  runs no pending event: what the window does later finds the page there. */
    void AddPageWithButton(TFrm_Main &AWindow, bool AButton = true);

    TZorvDocument *Doc() const;
    QString ShownPage() const;
    /** Whether the shared state, read again, has the file open. */
    bool OpenElsewhere(const QString &APath);
    /** A second instance over the same shared state. */
    TMultiInstanceManager &OtherInstance();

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
bool ClickMenuPath(QMenu *AMenu, const QStringList &APath);

} // namespace zvtest
