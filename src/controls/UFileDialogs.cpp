#include "UFileDialogs.h"

#include <foundation/HalvikSystemUtils.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>

#include <utility>

namespace {

QStringList RunPlatformDialog(QWidget *AParent, const TFileDialogRequest &ARequest)
{
    switch (ARequest.Kind) {
    case TFileDialogRequest::fdOpen: {
        const QString name = QFileDialog::getOpenFileName(AParent, ARequest.Title, ARequest.Start, ARequest.Filter);
        return name.isEmpty() ? QStringList() : QStringList{name};
    }
    case TFileDialogRequest::fdOpenMany:
        return QFileDialog::getOpenFileNames(AParent, ARequest.Title, ARequest.Start, ARequest.Filter);
    case TFileDialogRequest::fdSave: {
        const QString name = QFileDialog::getSaveFileName(AParent, ARequest.Title, ARequest.Start, ARequest.Filter);
        return name.isEmpty() ? QStringList() : QStringList{name};
    }
    case TFileDialogRequest::fdFolder: {
        const QString name = QFileDialog::getExistingDirectory(AParent, ARequest.Title, ARequest.Start);
        return name.isEmpty() ? QStringList() : QStringList{name};
    }
    }
    return {};
}

TFileDialogRunner &Runner()
{
    static TFileDialogRunner runner;
    return runner;
}

QHash<QString, QString> &LastFolders()
{
    static QHash<QString, QString> folders;
    return folders;
}

QStringList Run(QWidget *AParent, const TFileDialogRequest &ARequest)
{
    const QStringList chosen = Runner() ? Runner()(AParent, ARequest) : RunPlatformDialog(AParent, ARequest);
    if (!chosen.isEmpty() && !chosen.first().isEmpty()) {
        const QFileInfo first(chosen.first());
        LastFolders().insert(ARequest.Purpose, ARequest.Kind == TFileDialogRequest::fdFolder
                                                   ? first.absoluteFilePath()
                                                   : first.absolutePath());
    }
    return chosen;
}

TFileDialogRequest Request(TFileDialogRequest::TKind AKind, const QString &APurpose, const QString &AStart,
                           const QString &AFilter, const QString &ATitle)
{
    TFileDialogRequest r;
    r.Kind = AKind;
    r.Purpose = APurpose;
    r.Start = AStart;
    r.Filter = AFilter;
    r.Title = ATitle;
    return r;
}

} // namespace

TFileDialogRunner SetFileDialogRunner(TFileDialogRunner ARunner)
{
    return std::exchange(Runner(), std::move(ARunner));
}

QString FileDialogStartFolder(const QString &APurpose)
{
    const QString last = LastFolders().value(APurpose);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    // A dialog asked for a folder that is not there starts in the working folder: the
    // home folder stands in for a Documents folder the user does not have.
    const QString documents = GetDocumentsDir();
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void ForgetFileDialogFolders() { LastFolders().clear(); }

QString ZvAskOpenFile(QWidget *AParent, const QString &APurpose, const QString &AFilter, const QString &ATitle)
{
    return Run(AParent, Request(TFileDialogRequest::fdOpen, APurpose, FileDialogStartFolder(APurpose), AFilter, ATitle))
        .value(0);
}

QStringList ZvAskOpenFiles(QWidget *AParent, const QString &APurpose, const QString &AFilter, const QString &ATitle)
{
    return Run(AParent,
               Request(TFileDialogRequest::fdOpenMany, APurpose, FileDialogStartFolder(APurpose), AFilter, ATitle));
}

QString ZvAskSaveFile(QWidget *AParent, const QString &APurpose, const QString &AProposed, const QString &AFilter,
                        const QString &ATitle)
{
    const QString start = QDir::isAbsolutePath(AProposed) && QFileInfo(QFileInfo(AProposed).absolutePath()).isDir()
                              ? AProposed
                              : QDir(FileDialogStartFolder(APurpose)).filePath(QFileInfo(AProposed).fileName());
    return Run(AParent, Request(TFileDialogRequest::fdSave, APurpose, start, AFilter, ATitle)).value(0);
}

QString ZvAskFolder(QWidget *AParent, const QString &APurpose, const QString &AStart, const QString &ATitle)
{
    const QString start = !AStart.isEmpty() && QDir::isAbsolutePath(AStart) && QFileInfo(AStart).isDir()
                              ? AStart
                              : FileDialogStartFolder(APurpose);
    return Run(AParent, Request(TFileDialogRequest::fdFolder, APurpose, start, QString(), ATitle)).value(0);
}
