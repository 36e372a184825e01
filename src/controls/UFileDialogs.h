#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

/**
 * Every file dialog of the program goes through here, so that each starts where the user
 * expects it: in the folder last chosen for the same purpose in this run, else in the
 * user's Documents folder (the home folder where there is none), never in the process's
 * working folder. A proposed file name without a folder is put into that start folder; a
 * proposed whole path stays as it is (a "Save as" of a file that has a place already).
 */
struct TFileDialogRequest
{
    enum TKind { fdOpen, fdOpenMany, fdSave, fdFolder };
    TKind Kind = fdOpen;
    /** What the dialog is for ("project", "fragment", ...): each purpose has its own last folder. */
    QString Purpose;
    QString Title;
    /** The folder the dialog starts in, or the proposed file's whole path (fdSave). */
    QString Start;
    QString Filter;
};

/** The purposes the program's dialogs share their last folders by. */
inline constexpr const char *FdpProject = "project";         ///< projects opened, saved, downloaded
inline constexpr const char *FdpFragment = "fragment";       ///< page fragments (".zx")
inline constexpr const char *FdpComFragment = "comfragment"; ///< component fragments (".cx")
inline constexpr const char *FdpPicture = "picture";         ///< a picture the program writes
inline constexpr const char *FdpExport = "export";           ///< where exports and printouts go
inline constexpr const char *FdpImage = "image";             ///< pictures the user brings in
inline constexpr const char *FdpUserLib = "userlib";         ///< component libraries (".zvl", ".zvb")

/** Shows the dialog the request describes; the files chosen, none when cancelled. */
using TFileDialogRunner = std::function<QStringList(QWidget *AParent, const TFileDialogRequest &ARequest)>;

/** Replaces the platform's dialogs (empty: the platform's again); returns the previous runner. */
TFileDialogRunner SetFileDialogRunner(TFileDialogRunner ARunner);

/** Where a dialog for APurpose starts now. */
QString FileDialogStartFolder(const QString &APurpose);
/** Forgets every remembered folder. */
void ForgetFileDialogFolders();

QString ZvAskOpenFile(QWidget *AParent, const QString &APurpose, const QString &AFilter,
                        const QString &ATitle = QString());
QStringList ZvAskOpenFiles(QWidget *AParent, const QString &APurpose, const QString &AFilter,
                             const QString &ATitle = QString());
/** AProposed: a file name, or a whole path that has a place already. */
QString ZvAskSaveFile(QWidget *AParent, const QString &APurpose, const QString &AProposed, const QString &AFilter,
                        const QString &ATitle = QString());
/** AStart: a folder to start in that the caller keeps itself; empty: the purpose's. */
QString ZvAskFolder(QWidget *AParent, const QString &APurpose, const QString &AStart = QString(),
                  const QString &ATitle = QString());
