#include "UFileDialogs.h"

#include <foundation/HalvikSystemUtils.h>
#include <foundation/ZvShownTimes.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QHash>

#include <utility>

namespace {

/** The dialog's file list with each file's time as every other moment the program shows
 *  (the interface's language), where Qt's own list writes it in the system's. */
class TShownTimesModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &AIndex, int ARole) const override
    {
        // The list's fourth column is the time a file was last written.
        if (ARole == Qt::DisplayRole && AIndex.column() == 3)
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel())) {
                const QDateTime written = files->lastModified(mapToSource(AIndex));
                if (written.isValid())
                    return ShownDateTime(written);
            }
        return QIdentityProxyModel::data(AIndex, ARole);
    }
};

QStringList RunPlatformDialog(QWidget *AParent, const TFileDialogRequest &ARequest)
{
    // A start that names a file selects it, as the platform's own dialogs do.
    QFileDialog dialog(AParent, ARequest.Title, ARequest.Start, ARequest.Filter);
    switch (ARequest.Kind) {
    case TFileDialogRequest::fdOpen: dialog.setFileMode(QFileDialog::ExistingFile); break;
    case TFileDialogRequest::fdOpenMany: dialog.setFileMode(QFileDialog::ExistingFiles); break;
    case TFileDialogRequest::fdSave:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    case TFileDialogRequest::fdFolder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    // Only Qt's own dialog takes the model; a desktop's dialog writes times its own way.
    dialog.setProxyModel(new TShownTimesModel(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QStringList chosen = dialog.selectedFiles();
    chosen.removeAll(QString());
    return chosen;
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
