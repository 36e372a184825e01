/*
 * Helpers shared by the user library tests: whole-file reading and writing, a folder snapshot for
 * comparing states, and makers of sheets, pictures and name lists. The functions are inline so
 * that several test sources can include them. Reading a file that cannot be opened gives empty
 * bytes, so a test has to check existence itself where that matters.
 */
#pragma once

#include <assets/UZorvUserLibGroup.h>
#include <ScopedAccount.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QString>

namespace userlibtest {

inline QString DataFile(const QString &AName)
{
    return QStringLiteral(ZV_TEST_DATA_DIR "/userlibs/") + AName;
}

using zvtest::TScopedAccount;

inline QByteArray ReadAll(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const QString &AFile, const QByteArray &ABytes)
{
    // Missing parent folders are created first; opening for writing alone then replaces any
    // earlier content.
    QDir().mkpath(QFileInfo(AFile).absolutePath());
    QFile f(AFile);
    if (f.open(QIODevice::WriteOnly))
        f.write(ABytes);
}

/** Every file below a folder with the MD5 of its content, by relative path. */
inline QMap<QString, QByteArray> Snapshot(const QString &AFolder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Folders get a fixed marker, so even an empty folder that appears or vanishes changes the
        // snapshot.
        out.insert(QDir(AFolder).relativeFilePath(file),
                   it.fileInfo().isDir() ? QByteArray("<dir>")
                                         : QCryptographicHash::hash(ReadAll(file), QCryptographicHash::Md5));
    }
    return out;
}

/** A library sheet of one rectangle, with a picture element per file given. */
inline QString Sheet(const QStringList &APictures = {}, const QString &ACaption = QStringLiteral("Box"))
{
    QString urls;
    for (const QString &p : APictures)
        urls += QStringLiteral("<control type=\"Image\"><URL>%1</URL></control>").arg(p.toHtmlEscaped());
    // Passing both texts to one arg call replaces them in a single pass, so a "%2" inside the
    // caption stays as it is.
    return QStringLiteral("<ComponentLib version=\"5\" minAllowVersion=\"4.3\" platform=\"web\" pageID=\"p\" "
                          "projectID=\"q\"><control type=\"Rect\" caption=\"%1\"/>%2</ComponentLib>")
        .arg(ACaption, urls);
}

inline QImage Thumb()
{
    QImage img(10, 10, QImage::Format_ARGB32);
    // A new QImage of a given size has undefined pixels until it is filled.
    img.fill(Qt::red);
    return img;
}

inline QStringList Names(const QList<TZorvUserLibAsset *> &ALibs)
{
    QStringList out;
    for (const TZorvUserLibAsset *l : ALibs)
        out << l->Info().Name;
    return out;
}

inline QStringList Names(const QList<TZorvUserLibComAsset *> &AComs)
{
    QStringList out;
    for (const TZorvUserLibComAsset *c : AComs)
        out << c->Info().Name;
    return out;
}

} // namespace userlibtest
