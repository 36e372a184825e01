/*
 * Brings libraries kept in older folder layouts into one account's store. ExecUpdateAsset runs two
 * passes in order: the first copies the oldest folders into the later location under free names,
 * and the second turns each unmarked folder there into a library with its own id, index entry and
 * component list. UserEmail, UserID and UserName must be set beforehand, because the second pass
 * derives the store path from the e-mail and writes all three into the index. A folder counts as
 * done once it holds "compatible.dat".
 */
#include "UUserAssetsCompatible.h"

#include "UUserLibStore.h"
#include "UZorvUserLib.h"
#include "UZorvUserLibGroup.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/USysUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvDataDirs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include <sstream>

using namespace UserLibStore;

namespace {

// The c_str() of this temporary lives to the end of the calling statement, which is enough because
// pugixml copies attribute values.
std::string CompatUtf8(const QString &AText)
{
    return AText.toStdString();
}

// A folder that does not exist gives an empty list, so Stage2HasWork and RunStage2 need no check
// of their own.
QStringList SubFolders(const QString &APath)
{
    return QDir(APath).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

/** Component and template files directly in a folder: ".xml" (exact case), not "index.xml". */
QStringList OldComponentFiles(const QString &AFolder)
{
    QStringList files;
    for (const QString &name : QDir(AFolder).entryList(QDir::Files, QDir::Name))
        if (name.endsWith(QLatin1String(".xml")) && name != QLatin1String("index.xml"))
            files << name;
    return files;
}

QString XmlText(const pugi::xml_document &ADoc)
{
    std::ostringstream os;
    ADoc.save(os, "  ", XmlIndentFormat(ADoc, pugi::format_no_declaration), pugi::encoding_utf8);
    return QString::fromStdString(os.str());
}

} // namespace

TUserAssetsCompatible::TUserAssetsCompatible(const QString &ALibRoot, const QString &AOldLibsDir,
                                             const QString &AOldestLibsDir)
    : FLibRoot(ALibRoot.isEmpty() ? GetUserLibsDir() : ALibRoot),
      FOldLibsDir(AOldLibsDir.isEmpty() ? DefaultOldLibsDir() : AOldLibsDir),
      FOldestLibsDir(AOldestLibsDir.isEmpty() ? DefaultOldestLibsDir() : AOldestLibsDir)
{
}

QString TUserAssetsCompatible::DefaultOldLibsDir()
{
    return GetAppDataDir() + QStringLiteral("/libs");
}

QString TUserAssetsCompatible::DefaultOldestLibsDir()
{
    // absolutePath drops the last folder name, so the result lies beside the data folder: "/d/app"
    // gives "/d/Zorvane/libs".
    return QFileInfo(GetAppDataDir()).absolutePath() + QStringLiteral("/Zorvane/libs");
}

static const char *const kStage1Kinds[] = {"coms", "templates", "images"};
static const char *const kStage2Kinds[] = {"coms", "images", "templates"};

bool TUserAssetsCompatible::Stage1HasWork() const
{
    if (!QFileInfo(FOldestLibsDir).isDir())
        return false;
    for (const char *kind : kStage1Kinds)
        if (QFileInfo(FOldestLibsDir + QLatin1Char('/') + QLatin1String(kind)).isDir())
            return true;
    return false;
}

bool TUserAssetsCompatible::Stage2HasWork() const
{
    for (const char *kind : kStage2Kinds) {
        const QString dir = FOldLibsDir + QLatin1Char('/') + QLatin1String(kind);
        for (const QString &sub : SubFolders(dir))
            if (!QFileInfo::exists(dir + QLatin1Char('/') + sub + QStringLiteral("/compatible.dat")))
                return true;
    }
    return false;
}

bool TUserAssetsCompatible::CanUpdateAsset() const
{
    return Stage1HasWork() || Stage2HasWork();
}

// Not guarded here: an exception ends the pass, and ExecUpdateAsset then skips stage 2 for that
// call.
void TUserAssetsCompatible::RunStage1()
{
    for (const char *kind : kStage1Kinds) {
        const QString source = FOldestLibsDir + QLatin1Char('/') + QLatin1String(kind);
        if (!QFileInfo(source).isDir())
            continue;
        const QString targetDir = FOldLibsDir + QLatin1Char('/') + QLatin1String(kind);
        for (const QString &sub : SubFolders(source)) {
            const QString base = targetDir + QLatin1Char('/') + sub + QStringLiteral(" Merge");
            QString target = base;
            // Takes the first free name, so nothing is copied over an earlier folder: "Icons
            // Merge", then "Icons Merge1", "Icons Merge2".
            for (int n = 1; QFileInfo::exists(target); ++n)
                target = base + QString::number(n);
            QDir().mkpath(target);
            CopyDirectory(source + QLatin1Char('/') + sub, target);
            if (ProcessMessages)
                ProcessMessages();
        }
    }
}

// Each folder has its own try, so one failure does not stop the rest. A folder that fails before
// its marker is saved stays unmarked and is tried again on the next run under a new id.
void TUserAssetsCompatible::RunStage2()
{
    // With no UserEmail the path is empty, EnsureAccountStore refuses it, and each folder is
    // skipped with nothing written.
    const QString store = AccountStorePath(UserEmail, FLibRoot);
    for (const char *kind : kStage2Kinds) {
        const bool templates = qstrcmp(kind, "templates") == 0;
        const QString dir = FOldLibsDir + QLatin1Char('/') + QLatin1String(kind);
        for (const QString &sub : SubFolders(dir)) {
            const QString folder = dir + QLatin1Char('/') + sub;
            const QString done = folder + QStringLiteral("/compatible.dat");
            if (QFileInfo::exists(done))
                continue;
            try {
                // a. the library in the account's group index
                if (!EnsureAccountStore(store))
                    continue;
                // Loaded afresh for each folder, so the new entry is added to what the file holds
                // now, including the entries of the folders before.
                const QString indexPath = store + QStringLiteral("/index.xml");
                pugi::xml_document index;
                if (!LoadXml(index, indexPath))
                    continue;
                const QString id = NewGuidString();
                AppendLibElement(index.document_element(), id, sub, QString(), UserID, UserEmail, UserName);
                if (!SaveXml(index, indexPath))
                    continue;
                const QString libPath = store + QLatin1Char('/') + id;
                if (!MakeUserLibFolder(libPath, id, sub, QString(), QString()))
                    continue;
                // b. the done document
                pugi::xml_document doneDoc;
                // This bare root has two uses: as text it starts the new library's index, and as
                // it stands, without components, it becomes "compatible.dat". DoMakeCompatible_2_2
                // parses its own tree from the text, so this one stays unchanged.
                pugi::xml_node root = doneDoc.append_child("lib");
                root.append_attribute("id") = CompatUtf8(id).c_str();
                root.append_attribute("name") = CompatUtf8(URLEncodeSafe(sub)).c_str();
                root.append_attribute("description") = "";
                root.append_attribute("version") = "1";
                // c, d. The old folder is copied into the library and listed there: the input
                // itself only gains "compatible.dat", so nothing of it is ever lost.
                try {
                    CopyDirectory(folder, libPath);
                    QFile::remove(libPath + QStringLiteral("/zizaze.property"));
                    QFile::remove(libPath + QStringLiteral("/compatible.dat"));
                } catch (...) {
                    QDir(libPath).removeRecursively();
                    continue;
                }
                // The text is not empty, so an index.xml copied from the old folder is not read;
                // the new listing replaces it.
                if (!DoMakeCompatible_2_2(libPath, XmlText(doneDoc))) {
                    // The library stays, empty, as a failed listing leaves it.
                    QDir(libPath).removeRecursively();
                    MakeUserLibFolder(libPath, id, sub, QString(), QString());
                    continue;
                }
                // Without a marker the folder would be converted again on the next run, so the
                // finished library is removed rather than left to be doubled.
                if (!SaveXml(doneDoc, done)) {
                    QDir(libPath).removeRecursively();
                    QFile::remove(done);
                    continue;
                }
                // Must follow the listing: a converted root has neither the "name" nor the
                // "createDate" that DoMakeCompatible_2_2 reads. Only the copies change, and the
                // result is not used.
                if (templates)
                    DoMakeTemplateCompatible_2_2(libPath);
            } catch (const std::exception &e) {
                WriteLog(QStringLiteral("Library migration of %1: %2").arg(folder, QString::fromUtf8(e.what())));
            } catch (...) {
            }
            if (ProcessMessages)
                ProcessMessages();
        }
    }
}

// False comes back on each path, after success as well as after a logged failure.
bool TUserAssetsCompatible::ExecUpdateAsset()
{
    try {
        if (Stage1HasWork())
            RunStage1();
        // Asked after stage 1 has run, so the folders it just copied are seen.
        if (Stage2HasWork())
            RunStage2();
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Library migration: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        WriteLog(QStringLiteral("Library migration failed."));
    }
    return false;
}

// Fails in two ways: it throws when the index cannot be parsed or has no root, and gives false for
// a missing folder or an error while listing and saving. Entries are appended without a duplicate
// check, so the starting index must not list these files yet.
bool TUserAssetsCompatible::DoMakeCompatible_2_2(const QString &AFolder, const QString &AIndexText)
{
    if (!QFileInfo(AFolder).isDir())
        return false;
    pugi::xml_document index;
    if (!AIndexText.isEmpty()) {
        const QByteArray text = AIndexText.toUtf8();
        if (!index.load_buffer(text.constData(), size_t(text.size()), pugi::parse_default | pugi::parse_declaration))
            throw EHalvikError(QStringLiteral("The library index does not parse."));
    } else if (!LoadXml(index, AFolder + QStringLiteral("/index.xml"))) {
        throw EHalvikError(QStringLiteral("The library index does not parse."));
    }
    if (!index.document_element())
        throw EHalvikError(QStringLiteral("The library index has no root."));
    try {
        for (const QString &name : OldComponentFiles(AFolder)) {
            pugi::xml_document doc;
            if (!LoadXml(doc, AFolder + QLatin1Char('/') + name)) {
                // Kept, never deleted: it is the user's own file; it is only left out of the list.
                WriteLog(QStringLiteral("Old library file %1 does not parse; it is not listed.")
                             .arg(AFolder + QLatin1Char('/') + name));
                continue;
            }
            const pugi::xml_node el = doc.document_element();
            const QString created = QString::fromUtf8(el.attribute("createDate").value());
            pugi::xml_node com = index.document_element().append_child("component");
            // "a.b.xml" gets the id "a.b": only the last suffix goes.
            com.append_attribute("id") = CompatUtf8(QFileInfo(name).completeBaseName()).c_str();
            com.append_attribute("name") = CompatUtf8(URLEncodeSafe(QString::fromUtf8(el.attribute("name").value()))).c_str();
            com.append_attribute("isdeleted") = "False";
            com.append_attribute("createtime") =
                CompatUtf8(created.isEmpty() ? DateTimeToText(QDateTime::currentDateTime()) : created).c_str();
        }
        // Saved once, after the loop, so a failure on the way leaves index.xml as it was.
        return SaveXml(index, AFolder + QStringLiteral("/index.xml"));
    } catch (...) {
        return false;
    }
}

// Rewrites files whose root has a "zizaze" child; others stay as they are. The file name is kept,
// so the ids the listing took from it still match.
bool TUserAssetsCompatible::DoMakeTemplateCompatible_2_2(const QString &AFolder)
{
    int converted = 0;
    try {
        for (const QString &name : OldComponentFiles(AFolder)) {
            const QString file = AFolder + QLatin1Char('/') + name;
            pugi::xml_document doc;
            if (!LoadXml(doc, file))
                continue;
            const pugi::xml_node zizaze = doc.document_element().child("zizaze");
            if (!zizaze)
                continue;
            pugi::xml_document out;
            pugi::xml_node root = out.append_child("ComponentLib");
            root.append_attribute("version") = zizaze.attribute("version").value();
            root.append_attribute("minAllowVersion") = "4.3";
            root.append_attribute("platform") = zizaze.attribute("platform").value();
            root.append_attribute("pageID") = CompatUtf8(NewGuidString()).c_str();
            root.append_attribute("projectID") = CompatUtf8(NewGuidString()).c_str();
            for (pugi::xml_node child : zizaze.child("controls").children())
                root.append_copy(child);
            if (SaveXml(out, file))
                ++converted;
        }
    } catch (...) {
        return false;
    }
    // False need not mean failure: a folder with nothing to convert gives it too.
    return converted > 0;
}
