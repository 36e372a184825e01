/*
 * Drives a library group over a store folder in a temporary directory: importing archives,
 * refusing bad ones, sorting, hiding, exporting and removing libraries. The fixture signs an
 * account in, points the group at the store and loads it, so its tests start with an empty list.
 * Results are checked in the group's lists as well as in the index files and folders on disk. The
 * refusal test compares snapshots of the directory around the store, so a file written beside the
 * store shows up too. The signed-out test builds its own group without the fixture.
 */
#include "UserLibTestSupport.h"

#include <assets/UUserLibStore.h>
#include <assets/UZorvUserLibGroup.h>
#include <document/ZipFileEx.h>
#include <foundation/UZorvDataDirs.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pugixml.hpp>

using namespace userlibtest;

namespace {

// Members are built in the order they are declared and destroyed in reverse, so the account is
// signed in before the group exists, and the group goes before its folder is deleted.
class UserLibGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FStore = FOuter.filePath(QStringLiteral("store"));
        FGroup = std::make_unique<TZorvUserLibGroup>(true);
        // The path is set first, then the store is made there, and only then does Load read it.
        FGroup->SetTestPath(FStore);
        UserLibStore::EnsureAccountStore(FStore);
        FGroup->Load();
    }

    TScopedAccount FAccount{QStringLiteral("group@example.com")};
    QTemporaryDir FOuter;
    QString FStore;
    std::unique_ptr<TZorvUserLibGroup> FGroup;
};

} // namespace

TEST_F(UserLibGroupTest, OneFileImportedTwiceGivesTwoLibrariesNamedAfterTheFile)
{
    TZorvUserLibAsset *first = FGroup->ImportLibFile(DataFile(QStringLiteral("good.zvl")));
    TZorvUserLibAsset *second = FGroup->ImportLibFile(DataFile(QStringLiteral("good.zvl")));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each import gets an ID of its own, so equal names, taken from good.zvl without its
    // extension, do not mix the two libraries up.
    EXPECT_NE(first->Info().ID, second->Info().ID);
    EXPECT_EQ(Names(FGroup->UserLibList()), (QStringList{QStringLiteral("good"), QStringLiteral("good")}));
    ASSERT_EQ(first->AssetList().size(), 1);
    EXPECT_EQ(first->AssetList()[0]->Info().Name, QStringLiteral("Blue & card"));
    EXPECT_FALSE(first->AssetList()[0]->Thumb().isNull());
    // The exported library index is kept: its root names the exporting library.
    pugi::xml_document doc;
    ASSERT_TRUE(UserLibStore::LoadXml(doc, first->GetIndexPath()));
    EXPECT_STREQ(doc.document_element().attribute("id").value(), "11111111-2222-3333-4444-555555555555");
    EXPECT_TRUE(first->CheckPermission());
    // Nothing of the staging is left.
    EXPECT_EQ(QDir(FStore).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(UserLibGroupTest, OldArchivesAreConverted)
{
    TZorvUserLibAsset *lib = FGroup->ImportLibFile(DataFile(QStringLiteral("blank_type.zvb")));
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(lib->AssetList().size(), 1);
    EXPECT_EQ(lib->AssetList()[0]->Info().Name, QStringLiteral("Old one"));
    EXPECT_EQ(lib->AssetList()[0]->Info().CreateTime, QDateTime(QDate(2017, 6, 29), QTime(14, 5, 9)));
    EXPECT_FALSE(QFileInfo::exists(lib->GetPath() + QStringLiteral("/zizaze.property")));

    TZorvUserLibAsset *templates = FGroup->ImportLibFile(DataFile(QStringLiteral("template.zvb")));
    ASSERT_NE(templates, nullptr);
    ASSERT_EQ(templates->AssetList().size(), 1);
    const QString data = templates->AssetList()[0]->Data();
    // Data begins right at the ComponentLib root, so no XML declaration or blank may stand before
    // it.
    EXPECT_TRUE(data.startsWith(QStringLiteral("<ComponentLib"))) << data.toStdString();
    EXPECT_TRUE(data.contains(QStringLiteral("type=\"Text\""))) << data.toStdString();
}

TEST_F(UserLibGroupTest, HostileArchivesTouchNothingOutsideTheLibraryAndARefusalChangesNothing)
{
    FGroup->CreateLib(QStringLiteral("Existing"), QString());
    const auto before = Snapshot(FOuter.path());
    QString error;
    for (const char *name : {"escape.zvl", "noid.zvl", "lower_type.zvb"}) {
        EXPECT_EQ(FGroup->ImportLibFile(DataFile(QString::fromLatin1(name)), &error), nullptr) << name;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(Snapshot(FOuter.path()), before) << name;
    }
    EXPECT_EQ(FGroup->UserLibList().size(), 1);

    // Beyond the entry cap, though every entry is harmless.
    const QString many = FOuter.filePath(QStringLiteral("many.zvl"));
    {
        TZipFileEx zip;
        zip.Open(many, zmWrite);
        zip.Add(QByteArray("<lib id=\"1-2\" name=\"m\"/>"), QStringLiteral("index.xml"));
        zip.Add(QByteArray("png"), QStringLiteral("thumb.png"));
        // With index.xml and thumb.png these make 20002 entries. They are empty and stored
        // uncompressed, so it is the count that stands out and not the size.
        for (int i = 0; i < 20000; ++i)
            zip.Add(QByteArray(), QStringLiteral("f%1").arg(i), zcStored);
        zip.Close();
    }
    // A new snapshot is needed because the archive itself now lies in the watched directory.
    const auto withArchive = Snapshot(FOuter.path());
    EXPECT_EQ(FGroup->ImportLibFile(many), nullptr);
    EXPECT_EQ(Snapshot(FOuter.path()), withArchive);
    QFile::remove(many);

    // Beyond the expanded cap: entries of 64 KiB of zeros (each small enough to pass the
    // archive's own ratio check), more than 1 GiB together.
    QByteArray seed;
    {
        QBuffer buffer(&seed);
        buffer.open(QIODevice::ReadWrite);
        TZipFileEx zip;
        zip.Open(&buffer, zmWrite);
        zip.Add(QByteArray(64 * 1024, '\0'), QStringLiteral("z"));
        zip.Close();
    }
    const QString bomb = FOuter.filePath(QStringLiteral("bomb.zvl"));
    {
        QBuffer buffer(&seed);
        buffer.open(QIODevice::ReadOnly);
        TZipFileEx source;
        source.Open(&buffer, zmRead);
        // The 64 KiB block is compressed once and its raw entry is then copied, which spares
        // compressing more than 1 GiB.
        const TZipRawEntry raw = source.ReadRaw(0);
        TZipFileEx zip;
        zip.Open(bomb, zmWrite);
        zip.Add(QByteArray("<lib id=\"1-2\" name=\"m\"/>"), QStringLiteral("index.xml"));
        zip.Add(QByteArray("png"), QStringLiteral("thumb.png"));
        // 1 GiB is 16384 times 64 KiB, so 16400 entries go 16 blocks, or 1 MiB, over it, while the
        // entry count stays below the 20002 used above.
        for (int i = 0; i < 16400; ++i)
            zip.AddRaw(raw, QStringLiteral("z%1").arg(i));
        zip.Close();
    }
    const auto withBomb = Snapshot(FOuter.path());
    EXPECT_EQ(FGroup->ImportLibFile(bomb), nullptr);
    EXPECT_EQ(Snapshot(FOuter.path()), withBomb);
}

TEST_F(UserLibGroupTest, APictureTextLeadingOutOfTheLibraryIsNeverFollowed)
{
    const QString secret = FOuter.filePath(QStringLiteral("secret.png"));
    WriteAll(secret, "secret");
    TZorvUserLibAsset *lib = FGroup->ImportLibFile(DataFile(QStringLiteral("secret_url.zvl")));
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(lib->AssetList().size(), 1);
    TZorvUserLibComAsset *com = lib->AssetList()[0];
    // Two levels up from the library's folder is the outer directory, so this text leads exactly
    // to secret.png. It is kept as text, both here and in the file after Rename.
    EXPECT_TRUE(com->Data().contains(QStringLiteral("../../secret.png")));
    ASSERT_TRUE(lib->Rename(com, QStringLiteral("Renamed")));
    EXPECT_TRUE(QString::fromUtf8(ReadAll(com->GetFileName())).contains(QStringLiteral("../../secret.png")));
    ASSERT_TRUE(lib->Remove(com));
    EXPECT_EQ(ReadAll(secret), QByteArray("secret"));
}

TEST_F(UserLibGroupTest, ALibraryWhoseFolderVanishedLeavesTheListButKeepsItsElement)
{
    TZorvUserLibAsset *lib = FGroup->CreateLib(QStringLiteral("Gone"), QString());
    ASSERT_NE(lib, nullptr);
    const QString id = lib->Info().ID;
    QDir(lib->GetPath()).removeRecursively();
    // This reload makes the group notice the missing folder. The ID was copied before it, for the
    // search in the index file.
    FGroup->Load();
    EXPECT_TRUE(FGroup->UserLibList().isEmpty());
    EXPECT_TRUE(ReadAll(FGroup->GetIndexPath()).contains(id.toUtf8()));
}

TEST_F(UserLibGroupTest, NamesSortCaseSensitiveAndEqualNamesSwap)
{
    auto *tools = FGroup->CreateLib(QStringLiteral("tools"), QString());
    auto *Tools = FGroup->CreateLib(QStringLiteral("Tools"), QString());
    // Capital T (0x54) sorts before small t (0x74), so Tools leads although it was created second.
    EXPECT_EQ(FGroup->UserLibList(), (QList<TZorvUserLibAsset *>{Tools, tools}));
    auto *a1 = FGroup->CreateLib(QStringLiteral("A"), QString());
    auto *a2 = FGroup->CreateLib(QStringLiteral("A"), QString());
    const int i1 = FGroup->UserLibList().indexOf(a1);
    const int i2 = FGroup->UserLibList().indexOf(a2);
    // The two A libraries hold places 0 and 1. One more Sort exchanges them: a1 at 0 and a2 at 1
    // become a2 at 0 and a1 at 1.
    FGroup->Sort();
    EXPECT_EQ(FGroup->UserLibList().indexOf(a1), i2);
    EXPECT_EQ(FGroup->UserLibList().indexOf(a2), i1);
}

TEST(UserLibGroupSignedOutTest, CreateLibWritesNothing)
{
    QTemporaryDir root;
    TZorvUserLibGroup group(false, root.path());
    group.Load();
    EXPECT_TRUE(group.GetPath().isEmpty());
    EXPECT_EQ(group.CreateLib(QStringLiteral("x"), QString()), nullptr);
    EXPECT_TRUE(QDir(root.path()).isEmpty());
}

TEST_F(UserLibGroupTest, ShowHideRemoveAndExport)
{
    TZorvUserLibAsset *lib = FGroup->CreateLib(QStringLiteral("One"), QString());
    lib->AddCom({QStringLiteral("c"), Sheet(), Thumb()});
    const QString id = lib->Info().ID;
    ASSERT_TRUE(FGroup->ShowLib(id, false));
    EXPECT_TRUE(FGroup->ShowUserLibList().isEmpty());
    EXPECT_FALSE(FGroup->GetLibShowState(id));
    FGroup->Load();
    ASSERT_EQ(FGroup->UserLibList().size(), 1);
    // A hidden library is still listed after a reload, but its components are not read until
    // ShowLib turns it on.
    EXPECT_FALSE(FGroup->UserLibList()[0]->IsLoad());
    ASSERT_TRUE(FGroup->ShowLib(id, true));
    // Fetched anew by ID, since the pointer from before the reload may no longer be the one in the
    // list.
    lib = FGroup->FindLib(id);
    EXPECT_EQ(lib->AssetList().size(), 1);

    const QString file = FOuter.filePath(QStringLiteral("out.zvl"));
    ASSERT_TRUE(FGroup->ExportLib(id, file));
    EXPECT_TRUE(TZorvUserLibGroup::IsValidLibFile(file));
    const QString packed = FGroup->CompressLib(id);
    ASSERT_FALSE(packed.isEmpty());
    TZipFileEx zip;
    zip.Open(packed, zmRead);
    // IndexOf gives a place from 0 up for an entry that exists. A component's picture is packed
    // under thumbs with the component's ID as its name.
    EXPECT_GE(zip.IndexOf(QStringLiteral("thumbs/") + lib->AssetList()[0]->Info().ID + QStringLiteral(".png")), 0);
    zip.Close();

    ASSERT_TRUE(FGroup->RemoveLib(lib, false));
    EXPECT_TRUE(FGroup->UserLibList().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(FStore + QLatin1Char('/') + id));
    pugi::xml_document doc;
    ASSERT_TRUE(UserLibStore::LoadXml(doc, FGroup->GetIndexPath()));
    // Removing deletes the folder but leaves the element in the group index, marked as deleted.
    EXPECT_STREQ(doc.document_element().child("lib").attribute("isdeleted").value(), "True");
}
