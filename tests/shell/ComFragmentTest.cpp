// Component fragment files (".cx"): the selection with its pictures written
// through the window's export command and read back through its import
// command; hand-made archives for versions, entry names and hostile names.
#include "MainWindowFixture.h"

#include "EnglishMessageTexts.h"

#include <components/UZorvComBase.h>
#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <document/UZorvPageWorkerCopyHelper.h>
#include <document/ZipFileEx.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UZorvDataDirs.h>
#include <shell/UComFragment.h>

#include <QAction>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDirIterator>

#include <pugixml.hpp>

#include <optional>
#include <sstream>

namespace {

using zvtest::MainWindowFixture;

// A file that cannot be opened gives an empty array and no failure here, so callers learn of it
// only through the comparison they make with the result.
QByteArray FileBytes(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/** A hand-made archive: the entries in order. */
QByteArray MakeArchive(const QList<QPair<QString, QByteArray>> &AEntries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buffer, zmWrite);
    // The names go in exactly as given, also with backslashes or "..", because the tests need
    // archives that the export command would not produce. Their order is the list's order.
    for (const auto &[name, data] : AEntries)
        zip.Add(data, name);
    // Closed before the bytes are taken: the central directory of a ZIP follows its entries, so a
    // buffer read earlier would lack it.
    zip.Close();
    return buffer.data();
}

/** Every file under the temporary folder, to see what an import wrote. */
QStringList TempFiles()
{
    QStringList list;
    // Subfolders are searched too, since an import may put its pictures at any depth. QDirIterator
    // does not sort the paths it returns.
    QDirIterator it(GetAppTempDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        list << it.next();
    return list;
}

// Each test calls Open() first: the helpers work on the window and page it sets up, and TearDown
// relies on the file list it records. Expectations about messages read Boxes.Texts, and file
// dialogs take their replies from the queues in Dialogs.
class ComFragmentTest : public MainWindowFixture
{
protected:
    // Deletes the files that appeared after the last snapshot in FTempBefore. With an empty
    // snapshot it would delete every file TempFiles() finds, so a test must not skip Open().
    void TearDown() override
    {
        for (const QString &f : TempFiles())
            if (!FTempBefore.contains(f))
                QFile::remove(f);
        // rmdir removes a folder only when it is empty, so this has to follow the deletion of the
        // pictures.
        QDir(GetAppTempDir()).rmdir(QStringLiteral("fragment-test"));
        MainWindowFixture::TearDown();
    }

    TZorvPageWorker *Open()
    {
        // Taken once before the project is made, so that TearDown already has a list to go by if
        // the steps below do not complete.
        FTempBefore = TempFiles();
        const QString file = MakeProject(QStringLiteral("fragment.zv"), {"Home"});
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        // Taken again once the project is open: files written by opening it now count as existing,
        // and TearDown leaves them alone.
        FTempBefore = TempFiles();
        return w.PageWorker();
    }

    /** A picture the program may read (inside its temporary folder). */
    QString Picture(const QString &AName, Qt::GlobalColor AColor)
    {
        const QString dir = QDir(GetAppTempDir()).filePath(QStringLiteral("fragment-test"));
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(AName);
        // One plain colour per picture: different colours give different file contents, which lets
        // the tests recognise a picture by its bytes after its path has changed. Calling again
        // with the same name overwrites the file.
        QImage image(30, 20, QImage::Format_ARGB32);
        image.fill(AColor);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    /** The sheet of one image (as the copy command writes it), its URL set to AUrl and its version to AVersion. */
    QString Sheet(const QString &AUrl, const std::optional<QString> &AVersion)
    {
        // Gets a genuine sheet by placing an image on the page, copying it and deleting it again,
        // then edits the copied XML. The page ends with the components it had before, but the
        // selection and the copied content are replaced.
        TZorvGroup *root = Window->PageWorker()->RootGroup();
        auto *image = qobject_cast<TZorvImage *>(root->CreateNewCom(QStringLiteral("Image"), QPointF(10, 10), false, QString()));
        image->SetURL(Picture(QStringLiteral("seed.png"), Qt::gray));
        // The selection is emptied first, so that the copy holds this one image and nothing a test
        // had selected earlier.
        root->SelNone(false);
        root->SelOneItem(image);
        Window->Action(QStringLiteral("Act_CopyCom"))->trigger();
        // Deleted through the command: the property panels let go of it (a picture
        // loaded afterwards announces its properties to them).
        Window->Action(QStringLiteral("Act_DeleteCom"))->trigger();
        pugi::xml_document doc;
        const QByteArray text = CopyHelper().GetClipboartValidXML().toUtf8();
        EXPECT_TRUE(doc.load_buffer(text.constData(), size_t(text.size())));
        // Without a value the attribute is removed altogether, which is a different case from an
        // attribute with empty text.
        if (AVersion)
            doc.document_element().attribute("version").set_value(AVersion->toUtf8().constData());
        else
            doc.document_element().remove_attribute("version");
        for (const pugi::xpath_node &n : doc.select_nodes("//URL"))
            n.node().text().set(AUrl.toUtf8().constData());
        // With no URL element the loop above would change nothing, and the tests would import a
        // sheet that ignores AUrl. ADD_FAILURE is used because the fatal ASSERT macros cannot
        // stand in a function that returns a value.
        if (doc.select_nodes("//URL").empty())
            ADD_FAILURE() << "the image's element names no URL";
        std::ostringstream out;
        doc.save(out);
        return QString::fromStdString(out.str());
    }

    /** Imports the file through the window's command; the components it added to the page. */
    QList<TZorvComponent *> Import(const QString &AFile)
    {
        TZorvGroup *root = Window->PageWorker()->RootGroup();
        // A copy of the list as it is before the command. New components are found by comparing
        // pointers with it, so those left by earlier imports in the same test are not counted.
        const QList<TZorvComponent *> before = root->Items();
        // The reply has to be queued before the trigger, because the command asks for the file
        // while it runs. An empty name stands for a cancelled dialog.
        Dialogs.OpenAnswers << AFile;
        Window->Action(QStringLiteral("Act_ImportControlFragment"))->trigger();
        QList<TZorvComponent *> added;
        for (TZorvComponent *c : root->Items())
            if (!before.contains(c))
                added << c;
        return added;
    }

    // Opening for writing truncates an existing file, so a loop can reuse one name. The data is
    // flushed when f is destroyed on return, before the import opens the path.
    QString WriteArchive(const QString &AName, const QByteArray &AData)
    {
        const QString path = Dir.filePath(AName);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AData);
        return path;
    }

    TEnglishMessageTexts English;
    // The files TearDown must keep; set by Open().
    QStringList FTempBefore;
};

TEST_F(ComFragmentTest, TwoPicturesMakeTheRoundTrip)
{
    TZorvPageWorker *w = Open();
    TZorvGroup *root = w->RootGroup();
    const QString red = Picture(QStringLiteral("red.png"), Qt::red), blue = Picture(QStringLiteral("blue.png"), Qt::blue);
    QList<TZorvImage *> originals;
    // The two images are placed apart, at x 100 and x 200, and each has its own colour.
    for (const auto &[path, x] : std::vector<std::pair<QString, int>>{{red, 100}, {blue, 200}}) {
        auto *image = qobject_cast<TZorvImage *>(root->CreateNewCom(QStringLiteral("Image"), QPointF(x, 150), false, QString()));
        ASSERT_NE(image, nullptr);
        image->SetURL(path);
        originals << image;
    }
    root->SelNone(false);
    for (TZorvImage *i : originals)
        root->AddComToSelItems(i);
    root->SelCurrentItems();
    const QString file = Dir.filePath(QStringLiteral("two.cx"));
    Dialogs.SaveAnswers << file;
    QCoreApplication::processEvents(); // the commands follow the selection after the event
    Window->Action(QStringLiteral("Act_ExportControlFragment"))->trigger();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join('|').toStdString();

    // The archive: two pictures, then the sheet, then the selection's picture.
    TZipFileEx zip;
    zip.Open(file, zmRead);
    const QStringList names = zip.FileNames();
    // Fatal, because the checks below index names[0] to names[3].
    ASSERT_EQ(names.size(), 4) << names.join('|').toStdString();
    EXPECT_TRUE(names[0].startsWith(QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/")));
    EXPECT_TRUE(names[0].endsWith(QStringLiteral(".png")));
    EXPECT_TRUE(names[1].startsWith(QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/")));
    EXPECT_EQ(names[2], QStringLiteral("index.xml"));
    EXPECT_TRUE(names[3].startsWith(QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E/")));
    QByteArray index;
    zip.Read(QStringLiteral("index.xml"), index);
    EXPECT_FALSE(index.contains(red.toUtf8())) << "the sheet names the entries, not the files";
    zip.Close();

    // Imported into the same page while the two originals are still on it; Import() leaves those
    // out of its result.
    const QList<TZorvComponent *> added = Import(file);
    ASSERT_EQ(added.size(), 2);
    // A set, so the order of the imported components does not matter. If both had received the
    // same picture, the set would hold one element and the comparison with red and blue would
    // fail.
    QSet<QByteArray> pictures;
    for (TZorvComponent *c : added) {
        auto *image = qobject_cast<TZorvImage *>(c);
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image->URL(), red);
        EXPECT_NE(image->URL(), blue);
        EXPECT_TRUE(image->URL().startsWith(GetAppTempDir()));
        pictures << FileBytes(image->URL());
    }
    EXPECT_EQ(pictures, (QSet<QByteArray>{FileBytes(red), FileBytes(blue)}));
    EXPECT_EQ(root->SelItems().size(), 2);
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join('|').toStdString();
}

TEST_F(ComFragmentTest, NewerVersionsAreRefusedByTextComparison)
{
    Open();
    const QByteArray picture = FileBytes(Picture(QStringLiteral("v.png"), Qt::green));
    struct Case { std::optional<QString> Version; bool Accepted; };
    // 4.6 is the highest of the 4.x versions here that is accepted. 10.0 passes as well, because
    // the comparison goes by characters and "1" sorts before "4"; a numeric comparison would
    // refuse it. A sheet without a version is also accepted.
    for (const Case &c : {Case{QStringLiteral("4.7"), false}, Case{QStringLiteral("4.6"), true},
                          Case{QStringLiteral("4.5"), true}, Case{std::nullopt, true}, Case{QStringLiteral("10.0"), true}}) {
        const QString label = c.Version.value_or(QStringLiteral("none"));
        const QString sheet = Sheet(QStringLiteral("p.png"), c.Version);
        const QString file = WriteArchive(QStringLiteral("v%1.cx").arg(label),
                                          MakeArchive({{QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/p.png"), picture},
                                                       {QStringLiteral("index.xml"), sheet.toUtf8()}}));
        // Cleared in each round, otherwise the refusal message of the 4.7 case would still be
        // there when 4.6 is checked.
        Boxes.Texts.clear();
        const QList<TZorvComponent *> added = Import(file);
        EXPECT_EQ(added.size(), c.Accepted ? 1 : 0) << label.toStdString();
        if (c.Accepted)
            EXPECT_TRUE(Boxes.Texts.isEmpty()) << label.toStdString();
        else
            EXPECT_EQ(Boxes.Texts, QStringList{QStringLiteral("This file is made by a higher version of Zorvane. "
                                                              "Please upgrade your copy of Zorvane and re-open it.")});
    }
}

TEST_F(ComFragmentTest, BackslashEntryNamesImport)
{
    Open();
    const QByteArray picture = FileBytes(Picture(QStringLiteral("b.png"), Qt::yellow));
    // The entry differs from the sheet's "p.png" in two ways, the backslash after the folder and
    // the upper case, so the import must bridge both to find the picture.
    const QString file = WriteArchive(QStringLiteral("back.cx"),
                                      MakeArchive({{QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA\\P.PNG"), picture},
                                                   {QStringLiteral("index.xml"), Sheet(QStringLiteral("p.png"), QStringLiteral("4.6")).toUtf8()}}));
    const QList<TZorvComponent *> added = Import(file);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(FileBytes(qobject_cast<TZorvImage *>(added[0])->URL()), picture);
}

TEST_F(ComFragmentTest, HostileOrMissingPictureNamesFailBeforeAnythingIsWritten)
{
    Open();
    const QByteArray picture = FileBytes(Picture(QStringLiteral("h.png"), Qt::cyan));
    // "../x" matches an entry that really is in the archive, so its refusal cannot be put down to
    // a missing entry. "missing.png" covers the plain case of a name with no entry.
    for (const QString &name : {QStringLiteral("../x"), QStringLiteral("..\\x"), QStringLiteral("/etc/x.png"),
                                QStringLiteral("missing.png")}) {
        const QString file = WriteArchive(QStringLiteral("hostile.cx"),
                                          MakeArchive({{QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/../x"), picture},
                                                       {QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/h.png"), picture},
                                                       {QStringLiteral("index.xml"), Sheet(name, QStringLiteral("4.6")).toUtf8()}}));
        // Taken after the archive is built, since Sheet() writes its own seed picture into the
        // same folder. The entry h.png is not named by the sheet, so extracting it anyway would
        // show up as a new file.
        const QStringList before = TempFiles();
        Boxes.Texts.clear();
        EXPECT_TRUE(Import(file).isEmpty()) << name.toStdString();
        EXPECT_EQ(Boxes.Texts, QStringList{QStringLiteral("Import error.")}) << name.toStdString();
        EXPECT_EQ(TempFiles(), before) << name.toStdString();
    }
    // A damaged file: the same message, nothing placed.
    const QString damaged = WriteArchive(QStringLiteral("damaged.cx"), QByteArray("PK\x03\x04 not really", 18));
    Boxes.Texts.clear();
    EXPECT_TRUE(Import(damaged).isEmpty());
    EXPECT_EQ(Boxes.Texts, QStringList{QStringLiteral("Import error.")});
}

TEST_F(ComFragmentTest, ATeamPageThisUserHasNotLockedAndCancelledDialogsChangeNothing)
{
    TZorvPageWorker *w = Open();
    TZorvGroup *root = w->RootGroup();
    // Built before the project type changes, because Sheet() itself edits the page through the
    // copy and delete commands. The archive holds no picture entry.
    const QString file = WriteArchive(QStringLiteral("team.cx"),
                                      MakeArchive({{QStringLiteral("index.xml"), Sheet(QString(), QStringLiteral("4.6")).toUtf8()}}));
    CurrentProjectType = ptTeamProject;
    ASSERT_FALSE(w->CurrentPage()->IsLockedEditor());
    EXPECT_TRUE(Import(file).isEmpty());
    // The queued reply is still there, which shows that the command stopped before asking for a
    // file.
    EXPECT_EQ(Dialogs.OpenAnswers, QStringList{file}) << "no dialog was shown";
    // The unused reply must go, or the cancelled import below would be given team.cx instead of
    // the empty name.
    Dialogs.OpenAnswers.clear();
    CurrentProjectType = ptPersonalProject;

    // Cancelled: no message, no change, no file.
    const qsizetype count = root->Items().size();
    EXPECT_TRUE(Import(QString()).isEmpty());
    // Gives the export something to export, so that the empty reply to the save dialog is what
    // ends it.
    auto *image = root->CreateNewCom(QStringLiteral("Image"), QPointF(5, 5), false, QString());
    root->SelNone(false);
    root->SelOneItem(image);
    Dialogs.SaveAnswers << QString();
    Window->Action(QStringLiteral("Act_ExportControlFragment"))->trigger();
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    // The one extra component is the image placed just above; the cancelled import added none.
    EXPECT_EQ(root->Items().size(), count + 1);
    EXPECT_EQ(QDir(Dir.path()).entryList(QStringList{QStringLiteral("*.cx")}), QStringList{QStringLiteral("team.cx")});
}

} // namespace
