/*
 * Checks how a group and its libraries take in answers from the cloud: sync answers, patches,
 * whole downloads, the list of shared libraries, the public catalogue and deletions. The helpers
 * put archives and index files together in memory, and the tests hand them over as if they had
 * just arrived. Results are then read from the objects and from the index files, since a reload
 * has to give the same state. For refused input a snapshot of the directory around the store must
 * be equal before and after.
 */
#include "UserLibTestSupport.h"

#include <assets/UUserLibStore.h>
#include <assets/UZorvUserLibGroup.h>
#include <document/ZipFileEx.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pugixml.hpp>

using namespace userlibtest;

namespace {

/** A ZIP held in memory from (entry name, content) pairs, in order. */
QByteArray Zip(const QList<QPair<QString, QByteArray>> &AEntries)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buffer, zmWrite);
    for (const auto &e : AEntries)
        zip.Add(e.second, e.first);
    // Close comes before the return because a ZIP's list of entries is written last, through the
    // buffer into out.
    zip.Close();
    return out;
}

QByteArray LibIndex(const QString &ARootId, const QList<QStringList> &AComponents, const QString &AName = "Lib")
{
    // The values go into the XML as they are, so callers pass names already percent-encoded.
    // Called with several values, arg fills the places in one pass, so a %20 inside a name is not
    // taken for a place.
    QString xml = QStringLiteral("<lib id=\"%1\" name=\"%2\" description=\"d\" version=\"1\">").arg(ARootId, AName);
    // A component is given as ID, name and, if wanted, its deleted mark; value() fills a missing
    // mark with False.
    for (const QStringList &c : AComponents)
        xml += QStringLiteral("<component id=\"%1\" name=\"%2\" isdeleted=\"%3\" createtime=\"2020-01-02 03:04:05 \"/>")
                   .arg(c.value(0), c.value(1), c.value(2, QStringLiteral("False")));
    return (xml + QStringLiteral("</lib>")).toUtf8();
}

// Reads one attribute of a library from the group index. Three outcomes stay apart: an unreadable
// file, no such element, and an element lacking the attribute, which gives an empty text.
QString Attr(const QString &AFile, const QString &ALibId, const char *AName)
{
    pugi::xml_document doc;
    if (!UserLibStore::LoadXml(doc, AFile))
        return QStringLiteral("<unreadable>");
    for (pugi::xml_node el : doc.document_element().children("lib"))
        if (ALibId == QString::fromUtf8(el.attribute("id").value()))
            return QString::fromUtf8(el.attribute(AName).value());
    return QStringLiteral("<none>");
}

// Gives each component as id:name:isdeleted without decoding, so a test sees just what was
// written, %20 included. An unreadable file gives an empty list.
QStringList ComponentIds(const QString &AIndexFile)
{
    pugi::xml_document doc;
    QStringList out;
    if (UserLibStore::LoadXml(doc, AIndexFile))
        for (pugi::xml_node el : doc.document_element().children("component"))
            out << QString::fromUtf8(el.attribute("id").value()) + QLatin1Char(':') +
                       QString::fromUtf8(el.attribute("name").value()) + QLatin1Char(':') +
                       QString::fromUtf8(el.attribute("isdeleted").value());
    return out;
}

// The store is made before Load reads it. The file secret.png lies beside the store, where a path
// of two steps up from a library's folder ends.
class UserLibMergeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FStore = FOuter.filePath(QStringLiteral("store"));
        FGroup = std::make_unique<TZorvUserLibGroup>(true);
        FGroup->SetTestPath(FStore);
        UserLibStore::EnsureAccountStore(FStore);
        FGroup->Load();
        // Something outside the store that a hostile name would aim at.
        WriteAll(FOuter.filePath(QStringLiteral("secret.png")), "secret");
    }

    /** A library with two components, the first showing a picture of the library. */
    TZorvUserLibAsset *MakeLib(const QString &AName = QStringLiteral("Mine"))
    {
        TZorvUserLibAsset *lib = FGroup->CreateLib(AName, QString());
        lib->AddCom({QStringLiteral("first"), Sheet(), Thumb()});
        lib->AddCom({QStringLiteral("second"), Sheet(), Thumb()});
        WriteAll(lib->GetImagesPath() + QStringLiteral("/pic.png"), "picture");
        const QString file = lib->FindComAsset(ComId(lib, QStringLiteral("first")))->GetFileName();
        // The sheet is rewritten on disk after AddCom, with a backslash in the picture's path; the
        // patch built from it later has the same picture as images/pic.png.
        WriteAll(file, Sheet({QStringLiteral("images\\pic.png")}).toUtf8());
        return lib;
    }

    // Takes the first component of that name. An empty result means there is none, which tests
    // also use as a check for presence.
    QString ComId(TZorvUserLibAsset *ALib, const QString &AName) const
    {
        for (TZorvUserLibComAsset *c : ALib->AssetList())
            if (c->Info().Name == AName)
                return c->Info().ID;
        return QString();
    }

    // The e-mail address of this account tells own libraries from other people's in the catalogue
    // test. Declared first, the account outlives the group.
    TScopedAccount FAccount{QStringLiteral("me@example.com"), QStringLiteral("7"), QStringLiteral("Me")};
    QTemporaryDir FOuter;
    QString FStore;
    std::unique_ptr<TZorvUserLibGroup> FGroup;
};

} // namespace

TEST_F(UserLibMergeTest, ARefusedSyncAnswerChangesNothing)
{
    TZorvUserLibAsset *lib = MakeLib();
    const QString id = lib->Info().ID;
    const QString good = QString::fromUtf8(LibIndex(id, {}));
    struct Case
    {
        const char *What;
        QStringList ToDelete;
        QString NewIndex;
    };
    // Each case has one flaw, in the IDs to delete or in the index. In the first, a known ID
    // stands before an unknown one, so deleting one by one would already have lost a component
    // when the unknown ID turns up.
    const Case cases[] = {
        {"unloaded id", {ComId(lib, "first"), QStringLiteral("no-such-component")}, good},
        {"index not xml", {ComId(lib, "first")}, QStringLiteral("<html>")},
        {"index of another root", {}, QStringLiteral("<project/>")},
        {"empty index", {}, QString()},
    };
    for (const Case &c : cases) {
        const auto before = Snapshot(FOuter.path());
        EXPECT_FALSE(FGroup->AfterGetUserLibSyncInfoComplete(id, QStringLiteral("9"), {ComId(lib, "second")},
                                                             c.ToDelete, c.NewIndex))
            << c.What;
        EXPECT_EQ(Snapshot(FOuter.path()), before) << c.What;
        EXPECT_EQ(lib->AssetList().size(), 2) << c.What;
        EXPECT_EQ(lib->Info().Version, QStringLiteral("1")) << c.What;
    }
}

TEST_F(UserLibMergeTest, ASyncAnswerDeletesBuildsThePatchAndTakesTheNewIndex)
{
    TZorvUserLibAsset *lib = MakeLib();
    const QString id = lib->Info().ID;
    const QString first = ComId(lib, "first"), second = ComId(lib, "second");
    ASSERT_TRUE(FGroup->EditLibInfo(id, QStringLiteral("Mine"), true, QString()));
    const QString newIndex = QString::fromUtf8(LibIndex(id, {{first, "first"}}, QStringLiteral("Renamed%20there")));

    ASSERT_TRUE(FGroup->AfterGetUserLibSyncInfoComplete(id, QStringLiteral("5"), {first}, {second}, newIndex));
    EXPECT_FALSE(QFileInfo::exists(lib->GetPath() + QLatin1Char('/') + second + QStringLiteral(".xml")));
    EXPECT_EQ(lib->Info().Version, QStringLiteral("5"));
    // The name arrives percent-encoded and is held decoded.
    EXPECT_EQ(lib->Info().Name, QStringLiteral("Renamed there"));
    EXPECT_FALSE(lib->Info().IsMotified);
    EXPECT_EQ(Attr(FGroup->GetIndexPath(), id, "version"), QStringLiteral("5"));
    EXPECT_EQ(ComponentIds(lib->GetIndexPath()), QStringList{first + QStringLiteral(":first:False")});

    TZipFileEx zip;
    zip.Open(lib->GetUploadPatchPath(), zmRead);
    // The picture is in the patch because the sheet of first refers to it. The component second
    // was deleted by the same answer, so neither its sheet nor its thumbnail is packed.
    EXPECT_EQ(zip.FileNames(), (QStringList{QStringLiteral("index.xml"), QStringLiteral("thumb.png"),
                                            QStringLiteral("images/pic.png"), QStringLiteral("thumbs/") + first + ".png",
                                            first + QStringLiteral(".xml")}));
    QByteArray index;
    zip.Read(QStringLiteral("index.xml"), index);
    zip.Close();
    // The patch's index is the library's before the answer: only the component to upload.
    EXPECT_TRUE(index.contains(first.toUtf8()));
    EXPECT_FALSE(index.contains(second.toUtf8()));
    EXPECT_FALSE(QFileInfo::exists(lib->GetPath() + QStringLiteral("/upload.xml")));

    // Nothing to upload and an unchanged thumbnail: the old patch goes and no new one comes.
    ASSERT_TRUE(FGroup->AfterUploadUserLibPatchComplete(id, QStringLiteral("6"), newIndex));
    // The finished upload leaves this mark cleared, which the next sync relies on to find nothing
    // to pack.
    EXPECT_FALSE(lib->Info().IsThumbMotified);
    ASSERT_TRUE(FGroup->AfterGetUserLibSyncInfoComplete(id, QStringLiteral("6"), {}, {}, newIndex));
    EXPECT_FALSE(QFileInfo::exists(lib->GetUploadPatchPath()));
}

TEST_F(UserLibMergeTest, APatchKeepsLocalEntriesAndSkipsTheLibraryThumbnail)
{
    TZorvUserLibAsset *lib = MakeLib();
    const QString first = ComId(lib, "first");
    const QByteArray thumb = ReadAll(lib->GetThumbFile());
    // The patch calls first renamed and deleted, brings a new sheet for it and adds new-one. Its
    // root ID x-1 is not this library's and is accepted all the same.
    const QByteArray patch = Zip({
        {QStringLiteral("index.xml"),
         LibIndex(QStringLiteral("x-1"), {{first, "renamed", "True"}, {"new-one", "from%20cloud", "1"}})},
        {QStringLiteral("thumb.png"), "other thumbnail"},
        {first + QStringLiteral(".xml"), Sheet({}, QStringLiteral("Replaced")).toUtf8()},
        {QStringLiteral("new-one.xml"), Sheet().toUtf8()},
        {QStringLiteral("thumbs/new-one.png"), "png"},
    });
    ASSERT_TRUE(lib->AfterDownloadUserLibPatch(patch));
    EXPECT_EQ(ReadAll(lib->GetThumbFile()), thumb);
    const QStringList ids = ComponentIds(lib->GetIndexPath());
    ASSERT_EQ(ids.size(), 3);
    // For a component the library already has, the local entry wins: name and deleted mark stay,
    // though its sheet is replaced by the patch's.
    EXPECT_EQ(ids[0], first + QStringLiteral(":first:False"));
    // The new entry goes to the end. Its mark 1 is written as True, and the name stays encoded in
    // the file.
    EXPECT_EQ(ids[2], QStringLiteral("new-one:from%20cloud:True"));
    EXPECT_TRUE(ReadAll(lib->GetPath() + QLatin1Char('/') + first + QStringLiteral(".xml")).contains("Replaced"));
    EXPECT_EQ(Names(lib->AssetList()).size(), 2); // reloaded; the patch's deleted entry stays unlisted
}

TEST_F(UserLibMergeTest, HostilePatchesAndArchivesTouchNothingOutsideTheLibrary)
{
    TZorvUserLibAsset *lib = MakeLib();
    const QString id = lib->Info().ID;
    ASSERT_TRUE(FGroup->AfterPublishComplete(id, QStringLiteral("c1"), QStringLiteral("1")));
    const QByteArray index = LibIndex(QStringLiteral("a-b"), {{"evil", "evil"}});
    // One entry climbs out of the folder, one has an absolute path, and one index is not a
    // library's. In the first two the harmless entries come first, so unpacking entry by entry
    // would already have written something.
    const QList<QPair<QString, QByteArray>> hostile[] = {
        {{QStringLiteral("index.xml"), index}, {QStringLiteral("../x"), "x"}},
        {{QStringLiteral("index.xml"), index}, {QStringLiteral("thumb.png"), "t"}, {QStringLiteral("/abs"), "x"}},
        {{QStringLiteral("index.xml"), "<html>"}, {QStringLiteral("thumb.png"), "t"}},
    };
    // Each archive goes through both ways in, as a patch and as a whole download, with a
    // comparison after each.
    for (const auto &entries : hostile) {
        const auto before = Snapshot(FOuter.path());
        EXPECT_FALSE(lib->AfterDownloadUserLibPatch(Zip(entries))) << entries[1].first.toStdString();
        EXPECT_EQ(Snapshot(FOuter.path()), before);
        EXPECT_FALSE(FGroup->AfterDownloadUserLibComplete(id, Zip(entries)));
        EXPECT_EQ(Snapshot(FOuter.path()), before);
    }
    EXPECT_FALSE(lib->AfterDownloadUserLibPatch("not a zip"));

    // A picture text leading out of the library is taken in but never followed.
    const QByteArray sheet = Sheet({QStringLiteral("../../secret.png")}).toUtf8();
    // The patch is accepted, as a path inside a sheet is only text and not an entry to unpack.
    ASSERT_TRUE(lib->AfterDownloadUserLibPatch(
        Zip({{QStringLiteral("index.xml"), index}, {QStringLiteral("evil.xml"), sheet}})));
    TZorvUserLibComAsset *evil = lib->FindComAsset(QStringLiteral("evil"));
    ASSERT_NE(evil, nullptr);
    EXPECT_TRUE(evil->Data().contains(QStringLiteral("../../secret.png")));
    EXPECT_EQ(ReadAll(FOuter.filePath(QStringLiteral("secret.png"))), QByteArray("secret"));
}

TEST_F(UserLibMergeTest, ADownloadedLibraryReplacesTheContentAndKeepsLocalComponentsItLacks)
{
    TZorvUserLibAsset *lib = MakeLib();
    const QString id = lib->Info().ID;
    const QString first = ComId(lib, "first"), second = ComId(lib, "second");
    FGroup->AfterPublishComplete(id, QStringLiteral("c1"), QStringLiteral("3"));
    // The archive has first under a new name and c3, but not second, which exists only locally.
    // Together they make the three components expected below.
    const QByteArray archive = Zip({
        {QStringLiteral("index.xml"), LibIndex(QStringLiteral("a-b"), {{first, "cloud%20first"}, {"c3", "third"}})},
        {QStringLiteral("thumb.png"), "cloud thumbnail"},
        {first + QStringLiteral(".xml"), Sheet().toUtf8()},
        {QStringLiteral("c3.xml"), Sheet().toUtf8()},
    });
    ASSERT_TRUE(FGroup->AfterDownloadUserLibComplete(id, archive));
    // Looked up again by ID, as the download may have put another object in the list.
    lib = FGroup->FindLib(id);
    EXPECT_EQ(Names(lib->AssetList()).size(), 3);
    EXPECT_NE(ComId(lib, "cloud first"), QString());
    EXPECT_NE(ComId(lib, "second"), QString());
    // A whole download takes over the cloud's thumbnail, unlike a patch.
    EXPECT_EQ(ReadAll(lib->GetThumbFile()), QByteArray("cloud thumbnail"));
    EXPECT_TRUE(lib->Info().IsMotified); // the kept component still has to reach the cloud
    EXPECT_TRUE(lib->Info().IsShared);
    EXPECT_FALSE(lib->Info().IsNeedDownlaod);
    EXPECT_EQ(Attr(FGroup->GetIndexPath(), id, "ismotified"), QStringLiteral("True"));
    // The one folder left is the library's own. Hidden ones are counted, so neither a staging
    // folder nor a set-aside copy remains.
    EXPECT_EQ(QDir(FStore).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    Q_UNUSED(second);
}

TEST_F(UserLibMergeTest, TheCloudListAddsSharedLibrariesAndTheCatalogueHidesOthersPublicOnes)
{
    TZorvUserLibAsset *own = MakeLib(QStringLiteral("Own"));
    FGroup->AfterPublishComplete(own->Info().ID, QStringLiteral("own1"), QStringLiteral("2"));
    // The cloud ID sh1 is unknown here and becomes a new library, while own1 in the next entry
    // matches the published one and brings its share count to 5.
    TZorvUserLibSyncInfo shared{QStringLiteral("sh1"), QStringLiteral("His%20lib"), QStringLiteral("d"),
                                QStringLiteral("4"), QStringLiteral("he@example.com"), 3, false};
    TZorvUserLibSyncInfo mine{QStringLiteral("own1"), QStringLiteral("Own"), QString(), QStringLiteral("2"),
                              QStringLiteral("me@example.com"), 5, false};
    ASSERT_TRUE(FGroup->AfterGetAllCloudUserLibInfoComplete({shared, mine}));
    EXPECT_EQ(own->Info().ShareCount, 5);
    TZorvUserLibAsset *his = FGroup->FindLibByLibID(QStringLiteral("sh1"));
    ASSERT_NE(his, nullptr);
    EXPECT_EQ(his->Info().Name, QStringLiteral("His lib"));
    EXPECT_TRUE(his->Info().IsNeedDownlaod);
    EXPECT_TRUE(his->Info().IsShared);
    EXPECT_EQ(his->Info().OwnerEmail, QStringLiteral("he@example.com"));
    // The sync entry carries an e-mail address but no owner ID or name, so these stay empty.
    EXPECT_TRUE(his->Info().OwnerID.isEmpty());
    EXPECT_TRUE(his->Info().OwnerName.isEmpty());
    EXPECT_TRUE(FGroup->ShowUserLibList().contains(his));
    EXPECT_EQ(Attr(FGroup->GetIndexPath(), his->Info().ID, "isneeddownload"), QStringLiteral("True"));

    TZorvPublicLibInfo hisPublic;
    hisPublic.LibID = QStringLiteral("pub1");
    hisPublic.Name = QStringLiteral("Public%20one");
    hisPublic.Version = QStringLiteral("1");
    hisPublic.OwnerID = QStringLiteral("8");
    hisPublic.OwnerName = QStringLiteral("He & co");
    hisPublic.OwnerEmail = QStringLiteral("he@example.com");
    // The copy differs in cloud ID and e-mail address only, so the address is what decides below
    // whether the library is shown.
    TZorvPublicLibInfo myPublic = hisPublic;
    myPublic.LibID = QStringLiteral("pub2");
    myPublic.OwnerEmail = QStringLiteral("me@example.com");
    ASSERT_TRUE(FGroup->AfterGetAllPublicLibInfoComplete({hisPublic, myPublic}));
    TZorvUserLibAsset *p1 = FGroup->FindLibByLibID(QStringLiteral("pub1"));
    TZorvUserLibAsset *p2 = FGroup->FindLibByLibID(QStringLiteral("pub2"));
    ASSERT_TRUE(p1 && p2);
    EXPECT_FALSE(FGroup->ShowUserLibList().contains(p1));
    EXPECT_TRUE(FGroup->ShowUserLibList().contains(p2));
    EXPECT_TRUE(p1->Info().IsPublicLib && p1->Info().IsNeedDownlaod);
    EXPECT_EQ(p1->Info().OwnerName, QStringLiteral("He & co"));
    // In the file the owner's name is form-encoded, a blank as + and the ampersand as %26, while
    // memory holds it plain.
    EXPECT_EQ(Attr(FGroup->GetIndexPath(), p1->Info().ID, "ownername"), QStringLiteral("He+%26+co"));
    EXPECT_EQ(Attr(FGroup->GetIndexPath(), p1->Info().ID, "show"), QStringLiteral("False"));

    // Both survive a reload as written.
    FGroup->Load();
    // Four are listed: own1, sh1, pub1 and pub2. Of these pub1 belongs to someone else and is
    // hidden, which leaves three shown.
    EXPECT_EQ(FGroup->UserLibList().size(), 4);
    EXPECT_EQ(FGroup->ShowUserLibList().size(), 3);
}

TEST_F(UserLibMergeTest, AnElementReusedByItsCloudIdKeepsItsComponents)
{
    TZorvUserLibAsset *lib = MakeLib();
    const QString id = lib->Info().ID;
    // The element carries a cloud id the library in memory does not know yet.
    pugi::xml_document doc;
    ASSERT_TRUE(UserLibStore::LoadXml(doc, FGroup->GetIndexPath()));
    // Changed in the file only. The cloud entry c9 therefore matches no library in memory, but
    // does match this element.
    doc.document_element().child("lib").attribute("libid") = "c9";
    ASSERT_TRUE(UserLibStore::SaveXml(doc, FGroup->GetIndexPath()));

    TZorvUserLibSyncInfo entry{QStringLiteral("c9"), QStringLiteral("Mine"), QString(), QStringLiteral("3"),
                               QStringLiteral("me@example.com"), 0, false};
    ASSERT_TRUE(FGroup->AfterGetAllCloudUserLibInfoComplete({entry}));
    // The element's library is used again; a second one under a new ID would make two here and
    // come without the components.
    EXPECT_EQ(FGroup->UserLibList().size(), 1);
    EXPECT_EQ(FGroup->FindLib(id)->AssetList().size(), 2);
    EXPECT_EQ(ComponentIds(FGroup->FindLib(id)->GetIndexPath()).size(), 2);
}

TEST_F(UserLibMergeTest, CloudDeletionFlagsHidesAndRemovesPublicLibraries)
{
    TZorvUserLibAsset *lib = MakeLib();
    const QString id = lib->Info().ID;
    FGroup->AfterPublishComplete(id, QStringLiteral("c1"), QStringLiteral("1"));
    // A count above 0 is set so that its reset by the deletion can be seen.
    FGroup->AfterGetShareUsersComplete(id, 4);
    ASSERT_TRUE(FGroup->AfterCheckSyncInfo(id, TUserLibCloudState::csDelete));
    EXPECT_TRUE(lib->Info().IsCloudDeleted);
    EXPECT_FALSE(lib->Info().IsShared);
    EXPECT_EQ(lib->Info().ShareCount, 0);
    EXPECT_FALSE(FGroup->ShowUserLibList().contains(lib));
    // Hidden but still listed: a deletion in the cloud does not take the library out of the group.
    EXPECT_TRUE(FGroup->UserLibList().contains(lib));
    // Not shown already: the index is still written and the lists stay.
    ASSERT_TRUE(FGroup->AfterCheckSyncInfo(id, TUserLibCloudState::csDelete));

    TZorvPublicLibInfo pub;
    pub.LibID = QStringLiteral("p1");
    pub.Name = QStringLiteral("P");
    pub.OwnerEmail = QStringLiteral("me@example.com");
    ASSERT_TRUE(FGroup->AfterGetAllPublicLibInfoComplete({pub}));
    // Copied out because the library is gone after the next call.
    const QString pid = FGroup->FindLibByLibID(QStringLiteral("p1"))->Info().ID;
    ASSERT_TRUE(FGroup->AfterCheckLocalPublicLib(pid, TUserLibCloudState::csDelete));
    EXPECT_EQ(FGroup->FindLib(pid), nullptr);
    EXPECT_FALSE(QFileInfo::exists(FStore + QLatin1Char('/') + pid));
    // Unlike RemoveLib, which leaves a marked element, this takes the element out of the index
    // too.
    EXPECT_EQ(Attr(FGroup->GetIndexPath(), pid, "id"), QStringLiteral("<none>"));

    // Unpublish keeps the library local.
    ASSERT_TRUE(FGroup->AfterUnpublishUserLibComplete(id));
    EXPECT_TRUE(lib->Info().LibID.isEmpty());
    // The cloud ID is cleared, but the version stays as it was.
    EXPECT_EQ(lib->Info().Version, QStringLiteral("1"));

    // An ID that belongs to no library is answered with false.
    EXPECT_FALSE(FGroup->AfterCheckSyncInfo(QStringLiteral("missing"), TUserLibCloudState::csDelete));
}
