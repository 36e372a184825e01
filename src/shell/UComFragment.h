#pragma once

// A component fragment: a ".cx" file (a zip archive) carrying a selection of
// one page's components with the pictures they show, to be put into another
// page or project.

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QString>

#include <functional>

class QWidget;
class TZorvPageWorker;

/** The folder of the pictures inside the archive. */
inline constexpr const char *FragmentResourceFolder = "0EDCD3EB-42DB-412B-9411-E5DD751EB4BA";
/** The folder of the selection's picture inside the archive (written, never read). */
inline constexpr const char *FragmentShotFolder = "9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E";
/** The newest sheet version this program reads (compared as text). */
inline constexpr const char *FragmentMaxVersion = "4.6";

class TComFragment
{
public:
    explicit TComFragment(TZorvPageWorker *AWorker) : FPageWorker(AWorker) {}
    void SetPageWorker(TZorvPageWorker *AWorker) { FPageWorker = AWorker; }

    /** Asks for a file and writes the active group's selection to it; false when
     *  nothing was written (cancelled, nothing selected or failed: the user was told). */
    bool ExportFragment(QWidget *AParent);
    /** Asks for a file and puts its components into the active group at the point
     *  (page content coordinates); false when nothing was placed. */
    bool ImportFragment(QWidget *AParent, QPointF AContentPoint);

    /** The archive of a sheet: pictures the project may take in embedded, then
     *  "index.xml", then the picture of the selection when there is one. Raises on
     *  a sheet that is not XML. */
    static QByteArray BuildArchive(const QString &ASheet, const QImage &AShot);
    /** The sheet of an archive with its pictures written into a fresh folder of the
     *  temporary folder (their paths in place of the entry names). Raises
     *  EHalvikError for a newer version; anything else wrong raises before a file is
     *  written. AFolder gets the folder made (empty when none was needed). */
    static QString ReadArchive(const QByteArray &AArchive, QString &AFolder);

private:
    TZorvPageWorker *FPageWorker;
};
