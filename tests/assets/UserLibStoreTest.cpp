#include "UserLibTestSupport.h"

#include <assets/UUserLibStore.h>
#include <assets/UZorvUserLibGroup.h>
#include <assets/UZorvUserLibManager.h>
#include <document/ZipFileEx.h>
#include <foundation/UZorvDataDirs.h>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <pugixml.hpp>

using namespace userlibtest;

TEST(UserLibStoreTest, EachAccountHasItsOwnStoreAndThePublicThumbnailsAreShared)
{
    QTemporaryDir root;
    TScopedAccount account(QStringLiteral("first@example.com"));
    TZorvUserLibGroup first(false, root.path());
    first.Load();
    ASSERT_NE(first.CreateLib(QStringLiteral("Mine"), QString()), nullptr);
    const QString firstPath = first.GetPath();
    account.SetEmail(QStringLiteral("second@example.com"));
    TZorvUserLibGroup second(false, root.path());
    second.Load();
    EXPECT_TRUE(second.UserLibList().isEmpty());
    EXPECT_NE(firstPath, second.GetPath());
    EXPECT_TRUE(QFileInfo(firstPath + QStringLiteral("/index.xml")).isFile());
    EXPECT_EQ(second.GetPath(), root.path() + QStringLiteral("/c2Vjb25kQGV4YW1wbGUuY29t"));
    EXPECT_TRUE(QFileInfo(second.GetIndexPath()).isFile());
    EXPECT_EQ(GetPublicLibThumbDir(), GetUserLibsDir() + QStringLiteral("/publicthumb"));
}

TEST(UserLibStoreTest, LongAddressesMakeOneUnbrokenFolderNameAndSlashesNest)
{
    const QString email = QString(70, QLatin1Char('a')) + QStringLiteral("@example.com");
    const QString name = UserLibStore::AccountFolderName(email);
    EXPECT_FALSE(name.contains(QLatin1Char('\n')));
    EXPECT_EQ(name, QString::fromLatin1(email.toUtf8().toBase64()));
    // "??>" encodes to "Pz8+", "???" to "Pz8/": the slash nests a folder, as every access does alike.
    EXPECT_EQ(UserLibStore::AccountStorePath(QStringLiteral("???"), QStringLiteral("/r")), QStringLiteral("/r/Pz8/"));
    EXPECT_TRUE(UserLibStore::AccountStorePath(QString(), QStringLiteral("/r")).isEmpty());
}

TEST(UserLibStoreTest, NamesWithAmpersandBlanksAndNonAsciiRoundTrip)
{
    QTemporaryDir root;
    TScopedAccount account(QStringLiteral("names@example.com"), QStringLiteral("7"), QStringLiteral("Zoë & co"));
    const QStringList names = {QStringLiteral("Rock & Roll"), QStringLiteral("  two  blanks "),
                               QStringLiteral("我的组件 ü")};
    {
        TZorvUserLibGroup group(false, root.path());
        group.Load();
        for (const QString &n : names) {
            TZorvUserLibAsset *lib = group.CreateLib(n, n + QStringLiteral(" & more"));
            ASSERT_NE(lib, nullptr);
            lib->AddCom({n, Sheet(), Thumb()});
        }
        const QByteArray index = ReadAll(group.GetIndexPath());
        EXPECT_TRUE(index.contains("Rock+%26+Roll")) << index.constData();
        EXPECT_TRUE(index.contains("ownername=\"Zo%C3%AB+%26+co\"")) << index.constData();
    }
    TZorvUserLibGroup again(false, root.path());
    again.Load();
    QStringList read;
    for (TZorvUserLibAsset *lib : again.UserLibList()) {
        read << lib->Info().Name;
        EXPECT_EQ(lib->Info().Description, lib->Info().Name + QStringLiteral(" & more"));
        EXPECT_EQ(lib->Info().OwnerName, QStringLiteral("Zoë & co"));
        ASSERT_EQ(lib->AssetList().size(), 1);
        EXPECT_EQ(lib->AssetList()[0]->Info().Name, lib->Info().Name);
    }
    read.sort();
    QStringList expected = names;
    expected.sort();
    EXPECT_EQ(read, expected);
}

TEST(UserLibStoreTest, CreateTimeHasItsTrailingBlankExceptAtMidnight)
{
    const QDateTime midnight(QDate(2020, 5, 6), QTime(0, 0));
    const QDateTime later(QDate(2020, 5, 6), QTime(0, 0, 1));
    EXPECT_EQ(UserLibStore::DateTimeToText(midnight), QStringLiteral("2020-05-06"));
    EXPECT_EQ(UserLibStore::DateTimeToText(later), QStringLiteral("2020-05-06 00:00:01 "));
    EXPECT_EQ(UserLibStore::TextToDateTime(UserLibStore::DateTimeToText(midnight)), midnight);
    EXPECT_EQ(UserLibStore::TextToDateTime(UserLibStore::DateTimeToText(later)), later);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_GE(UserLibStore::TextToDateTime(QStringLiteral("yesterday")), before);
}

TEST(UserLibStoreTest, StoreBooleansAndIntegersReadAsTheStoreWritesThem)
{
    struct Case { const char *Text; bool Value; };
    for (const Case &c : {Case{"True", true}, Case{"false", false}, Case{"0", false}, Case{"-1", true},
                          Case{"2", true}, Case{"", false}, Case{"maybe", false}})
        EXPECT_EQ(UserLibStore::TextToBool(QString::fromLatin1(c.Text)), c.Value) << c.Text;
}

TEST(UserLibStoreTest, ArchiveValidity)
{
    struct Case { const char *File; bool Zvl; bool Zvb; };
    for (const Case &c : {Case{"good.zvl", true, false}, Case{"noid.zvl", false, false},
                          Case{"nothumb.zvl", false, false}, Case{"blank_type.zvb", false, true},
                          Case{"lower_type.zvb", false, false}, Case{"template.zvb", false, true},
                          Case{"truncated_index.xml", false, false}, Case{"missing.zvl", false, false}}) {
        const QString file = DataFile(QString::fromLatin1(c.File));
        EXPECT_EQ(TZorvUserLibGroup::IsValidLibFile(file), c.Zvl) << c.File;
        EXPECT_EQ(TZorvUserLibGroup::IsValidOldLibFile(file), c.Zvb) << c.File;
    }
    EXPECT_EQ(TZorvUserLibGroup::GetOldLibType(DataFile(QStringLiteral("blank_type.zvb"))), QStringLiteral("LtImage"));
    EXPECT_EQ(TZorvUserLibGroup::GetOldLibType(DataFile(QStringLiteral("lower_type.zvb"))), QString());
}

TEST(UserLibStoreTest, TruncatedGroupIndexIsKeptUnderItsDatedNameAndTheAccountStartsEmpty)
{
    QTemporaryDir store;
    const QByteArray broken = ReadAll(DataFile(QStringLiteral("truncated_index.xml")));
    WriteAll(store.filePath(QStringLiteral("index.xml")), broken);
    const QString copy = UserLibStore::KeepBrokenGroupIndex(store.filePath(QStringLiteral("index.xml")),
                                                            QDateTime(QDate(2017, 6, 29), QTime(14, 5, 9)));
    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("Index_2017-06-29_14-05-09.xml"));
    EXPECT_EQ(ReadAll(copy), broken);

    // Through a load: the libraries' folders stay, none is listed.
    WriteAll(store.filePath(QStringLiteral("index.xml")), broken);
    QDir(store.path()).mkpath(QStringLiteral("AAAA-1"));
    TScopedAccount account(QStringLiteral("t@example.com"));
    TZorvUserLibGroup group(true);
    group.SetTestPath(store.path());
    group.Load();
    EXPECT_TRUE(group.UserLibList().isEmpty());
    EXPECT_TRUE(QFileInfo(store.filePath(QStringLiteral("AAAA-1"))).isDir());
    const QStringList copies = QDir(store.path()).entryList({QStringLiteral("Index_*.xml")}, QDir::Files);
    ASSERT_EQ(copies.size(), 2);
    for (const QString &c : copies)
        EXPECT_EQ(ReadAll(store.filePath(c)), broken);
    pugi::xml_document doc;
    ASSERT_TRUE(UserLibStore::LoadXml(doc, store.filePath(QStringLiteral("index.xml"))));
    EXPECT_STREQ(doc.document_element().name(), "libs");
    EXPECT_FALSE(doc.document_element().first_child());
}

TEST(UserLibStoreTest, NewFilesHaveNoDeclarationAndALoadedOneKeepsIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.xml"));
    WriteAll(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<libs/>");
    pugi::xml_document doc;
    ASSERT_TRUE(UserLibStore::LoadXml(doc, file));
    doc.document_element().append_child("lib");
    ASSERT_TRUE(UserLibStore::SaveXml(doc, file));
    EXPECT_TRUE(ReadAll(file).startsWith("<?xml")) << ReadAll(file).constData();
    ASSERT_TRUE(UserLibStore::EnsureAccountStore(dir.filePath(QStringLiteral("s"))));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("s/index.xml"))).trimmed(), QByteArray("<libs />"));
}
