/*
 * Packs the selected components of a page into a zip archive and puts such an archive back into a
 * page. Export turns the selection into component texts, then one sheet, then archive bytes that
 * are probed in memory before the target file is written. Import runs the other way: the archive
 * yields a sheet whose picture texts are file paths, and that sheet is upgraded, measured and
 * handed to the active group. The two archive methods need no page worker and must agree on the
 * entry names. The window's methods at the end supply the worker and the insertion point.
 */
#include "UComFragment.h"
#include "UMainPopupMenus.h"

#include "FormMain.h"

#include <components/UZorvGroup.h>
#include <controls/UAlert.h>
#include <document/UComDataUpdate.h>
#include <document/UComSheetPacker.h>
#include <document/UEnterpriseFileManager.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageWorkerCopyHelper.h>
#include <document/ZipFileEx.h>
#include <editor/UGroupSelection.h>
#include <editor/UUndoCommands.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvDataDirs.h>

#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <pugixml.hpp>

#include <cmath>
#include <sstream>

namespace {

// The separator is a parameter because ReadArchive also accepts entries whose folder and name are
// joined by a backslash.
QString ResourceEntry(const QString &AName, QChar ASeparator = QLatin1Char('/'))
{
    return QString::fromLatin1(FragmentResourceFolder) + ASeparator + AName;
}

/** Every "URL" element of the sheet with text, in document order. */
QList<pugi::xml_node> UrlElements(pugi::xml_document &ADoc)
{
    // The nodes are handles into ADoc, so setting their text edits the document itself, and they
    // are valid only while ADoc lives.
    QList<pugi::xml_node> list;
    for (const pugi::xpath_node &n : ADoc.select_nodes("//URL"))
        if (n.node() && !QString::fromUtf8(n.node().text().get()).isEmpty())
            list << n.node();
    return list;
}

void LoadSheet(pugi::xml_document &ADoc, const QByteArray &AText)
{
    // Empty text is refused as well, because a document without a root element raises here.
    const pugi::xml_parse_result r = ADoc.load_buffer(AText.constData(), size_t(AText.size()));
    if (!r || !ADoc.document_element())
        throw EZvException(QStringLiteral("The sheet is not XML: ") + QString::fromUtf8(r.description()));
}

QString SheetText(const pugi::xml_document &ADoc, bool AIndent)
{
    // pugixml writes UTF-8 by default, which is what fromStdString expects. The raw format adds no
    // whitespace between elements.
    std::ostringstream out;
    ADoc.save(out, "  ", AIndent ? XmlIndentFormat(ADoc) : pugi::format_raw);
    return QString::fromStdString(out.str());
}

/** The extension with its dot, or nothing. */
QString DottedSuffix(const QString &AName)
{
    // Only the part after the last dot counts: "a.tar.gz" gives ".gz", and a name without a dot
    // gives an empty text.
    const QString s = QFileInfo(AName).suffix();
    return s.isEmpty() ? QString() : QLatin1Char('.') + s;
}

void WriteWhole(const QString &AFileName, const QByteArray &AData)
{
    // QSaveFile creates no folders, so the path is made first. A failure here shows up when the
    // file is opened.
    QDir().mkpath(QFileInfo(AFileName).absolutePath());
    // The data goes to a temporary file that takes the target's place only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(AData) != AData.size() || !f.commit())
        throw EZvException(QStringLiteral("Cannot write ") + AFileName);
}

} // namespace

QByteArray TComFragment::BuildArchive(const QString &ASheet, const QImage &AShot)
{
    pugi::xml_document doc;
    LoadSheet(doc, ASheet.toUtf8());
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buffer, zmWrite);
    for (pugi::xml_node url : UrlElements(doc)) {
        const QString source = QString::fromUtf8(url.text().get());
        // Only pictures the project itself may read go into a file the user shares.
        QFile f(source);
        // The permission is tested first, so a source that fails it is not even opened.
        if (!TZorvDocument::IsAllowedImageSource(source) || !f.open(QIODevice::ReadOnly)) {
            WriteLog(QStringLiteral("Fragment export: the picture \"%1\" stays outside the file").arg(source));
            continue;
        }
        // A new name for each element keeps entries apart even when two sources in different
        // folders share a file name. The suffix stays, so "logo.png" becomes a GUID followed by
        // ".png".
        const QString name = NewGuidString() + DottedSuffix(source);
        zip.Add(f.readAll(), ResourceEntry(name));
        url.text().set(name.toUtf8().constData());
    }
    // The sheet is added after the loop because only then do its URL texts hold the entry names
    // instead of the source paths.
    zip.Add(SheetText(doc, true).toUtf8(), QStringLiteral("index.xml"));
    if (!AShot.isNull()) {
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        AShot.save(&png, "PNG");
        zip.Add(png.data(), QString::fromLatin1(FragmentShotFolder) + QLatin1Char('/') + NewGuidString() + QStringLiteral(".png"));
    }
    // A zip keeps its directory at the end, so the buffer is taken only after the archive is
    // closed.
    zip.Close();
    return buffer.data();
}

QString TComFragment::ReadArchive(const QByteArray &AArchive, QString &AFolder)
{
    // Cleared first, so a caller's old value does not survive when something below raises.
    AFolder.clear();
    // QBuffer needs a pointer to a byte array that is not const, hence the local copy.
    QByteArray bytes = AArchive;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TZipFileEx zip;
    zip.Open(&buffer, zmRead);
    QByteArray index;
    zip.Read(QStringLiteral("index.xml"), index);
    pugi::xml_document doc;
    LoadSheet(doc, index);
    // A missing attribute gives an empty text, which sorts before every version and passes. "4.6"
    // itself passes too, while "4.7" and "5.0" raise.
    const QString version = QString::fromUtf8(doc.document_element().attribute("version").value());
    // Compared as text, as the versions always were ("10.0" sorts before "4.6").
    if (version > QLatin1String(FragmentMaxVersion))
        throw EHalvikError(MessageTable[msgProjectOpenErrorByHighVersion]);
    // Every picture is found and checked before anything is written.
    QList<QPair<pugi::xml_node, QByteArray>> pictures;
    for (pugi::xml_node url : UrlElements(doc)) {
        const QString name = QString::fromUtf8(url.text().get());
        // The name comes from the archive, and its suffix later becomes part of a path on disk, so
        // it is checked before any use.
        if (!IsSafeFileNamePart(name))
            throw EZvException(QStringLiteral("Fragment picture with an unsafe name: ") + name);
        // The entry is looked up with a forward slash first and with a backslash only if that
        // fails.
        int i = zip.IndexOf(ResourceEntry(name));
        if (i < 0)
            i = zip.IndexOf(ResourceEntry(name, QLatin1Char('\\')));
        if (i < 0)
            throw EZvException(QStringLiteral("Fragment picture missing: ") + name);
        QByteArray data;
        zip.Read(i, data);
        // The bytes stay in memory next to their node until the whole list is complete, so a
        // missing picture late in the sheet raises before the first file is made.
        pictures.append({url, data});
    }
    if (!pictures.isEmpty()) {
        // A folder is made only for a sheet with pictures; otherwise AFolder stays empty.
        AFolder = QDir(GetAppTempDir()).filePath(NewGuidString());
        for (auto &[url, data] : pictures) {
            const QString path =
                QDir(AFolder).filePath(NewGuidString() + DottedSuffix(QString::fromUtf8(url.text().get())));
            // The order matters: the file is written before its path is allowed as an image source
            // and put into the sheet.
            WriteWhole(path, data);
            TZorvDocument::AllowImageSource(path);
            url.text().set(QDir::toNativeSeparators(path).toUtf8().constData());
        }
    }
    return SheetText(doc, false);
}

bool TComFragment::ExportFragment(QWidget *AParent)
{
    TZorvPageWorker *w = FPageWorker;
    TZorvGroup *group = w ? w->ActiveGroup() : nullptr;
    if (!group || group->SelItems().isEmpty())
        return false;
    try {
        const QList<TZorvComponent *> sel = group->SelItems();
        // A single component proposes its display name for the file; a larger selection proposes
        // nothing.
        const QString proposed = sel.size() == 1 ? sel.first()->DisplayName() : QString();
        // Stays ahead of ComXmlText, so the component texts are taken after the page's data was
        // saved.
        w->SavePageComsData(false);
        // A copy is sorted from the lowest z-order up, whatever order the user selected in:
        // components at 5, 2 and 9 are packed as 2, 5, 9. The snapshot uses the same list.
        QList<TZorvComponent *> ordered = sel;
        std::sort(ordered.begin(), ordered.end(),
                  [](TZorvComponent *A, TZorvComponent *B) { return A->ZOrder() < B->ZOrder(); });
        QStringList xml;
        for (TZorvComponent *c : ordered)
            xml << ComXmlText(c);
        const QString sheet = ComSheetPacker().PackCopyData(w->SheetContext(), xml);
        // The user is asked after the sheet is packed, so a packing error appears before a name is
        // chosen, and cancelling leaves the disk untouched.
        const QString file = ShellFileDialogs().AskExportComFragmentFileName(AParent, proposed);
        if (file.isEmpty())
            return false;
        TComSceneSnapshotter snap;
        const QByteArray archive = BuildArchive(sheet, snap.SnapshotControls(ordered));
        // What is written must read back before it replaces anything.
        QByteArray check = archive;
        QBuffer probe(&check);
        probe.open(QIODevice::ReadOnly);
        if (!TZipFileEx::IsValid(&probe))
            throw EZvException(QStringLiteral("The fragment archive does not read back."));
        WriteWhole(file, archive);
        return true;
    } catch (const EHalvikError &E) {
        // This kind of error brings its own text for the user. The handler below logs the details
        // and shows a general message instead.
        TAlert::Ok(E.Message());
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("TPageFragment.ExportFragment: ") + QString::fromUtf8(E.what()));
        TAlert::Ok(MessageTable[msgFragmentExportFailure]);
    }
    return false;
}

bool TComFragment::ImportFragment(QWidget *AParent, QPointF AContentPoint)
{
    TZorvPageWorker *w = FPageWorker;
    if (!w || !w->ActiveGroup())
        return false;
    // In a team project the import needs a current page whose IsLockedEditor is true; with no
    // current page it is refused as well. Other project types skip this test.
    if (CurrentProjectType == ptTeamProject && !(w->CurrentPage() && w->CurrentPage()->IsLockedEditor()))
        return false;
    try {
        const QString file = ShellFileDialogs().AskImportComFragmentFileName(AParent);
        if (file.isEmpty())
            return false;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw EZvException(QStringLiteral("Cannot read ") + file);
        // Receives the folder of the unpacked pictures. It is left in place, because the sheet's
        // URL texts point into it.
        QString folder;
        const QString sheet = ReadArchive(f.readAll(), folder);
        QString upgraded;
        UpgradeComDataXml(sheet, 3, upgraded);
        if (upgraded.isEmpty())
            throw EZvException(QStringLiteral("The fragment's sheet does not upgrade."));
        TZorvGroup *group = w->ActiveGroup();
        const QRectF bounds = TCopyHelper::SheetBounds(upgraded);
        // The sheet's top-left corner lands on the point.
        const QPointF at = w->Content() ? group->mapFromItem(w->Content(), AContentPoint) : AContentPoint;
        // With bounds starting at (100, 40) and a point at (124, 64) the components move by (24,
        // 24). Invalid bounds count as starting at (0, 0), so the offset is the point itself.
        const QPointF offset = at - (bounds.isValid() ? bounds.topLeft() : QPointF(0, 0));
        QList<TZorvComponent *> made;
        group->ImportCom(upgraded, &made, offset);
        // An import that made no component reports false without an alert.
        return !made.isEmpty();
    } catch (const EHalvikError &E) {
        TAlert::Ok(E.Message());
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("TPageFragment.ImportFragment: ") + QString::fromUtf8(E.what()));
        TAlert::Ok(MessageTable[msgFragmentImportFailure]);
    }
    return false;
}

// ---------------------------------------------------------------------------

bool TFrm_Main::ExportComFragment()
{
    TComFragment fragment(PageWorker());
    return fragment.ExportFragment(this);
}

bool TFrm_Main::ImportComFragment()
{
    TZorvPageWorker *w = PageWorker();
    if (!w || !w->Content())
        return false;
    // The cursor is read before the file dialog opens, since the user moves the mouse to work in
    // that dialog.
    const QPoint mouse = w->viewport()->mapFromGlobal(QCursor::pos());
    QPointF at;
    if (PopupMenus() && PopupMenus()->IsRunningFromMenu()) {
        // From the component or page menu: where that menu was opened.
        at = PopupMenus()->MenuPointInActiveGroup();
    } else if (w->viewport()->rect().contains(mouse)) {
        // The position goes from the viewport to the scene and then to the content item, which
        // takes scrolling and zoom into account.
        at = w->Content()->mapFromScene(w->mapToScene(mouse));
    } else {
        // With the cursor outside the viewport the point lies 24 units inside the visible corner,
        // and not left of or above the page: a left edge of -50 gives 24, one of 300 gives 324.
        const QRectF view = w->GetActualVisualWorkContentRect();
        at = QPointF(std::max(0.0, view.left()) + 24, std::max(0.0, view.top()) + 24);
    }
    TComFragment fragment(w);
    // Whole coordinates keep the components off fractional positions that a zoomed view would
    // produce.
    return fragment.ImportFragment(this, QPointF(std::round(at.x()), std::round(at.y())));
}
