/*
 * Runs the migration of old component folders and templates on files planted in a temporary
 * directory. The fixture gives the migrator three paths below that directory, so a test writes its
 * input there first, asks CanUpdateAsset, runs ExecUpdateAsset and then reads the disk. Where the
 * result is a library, a TZorvUserLibGroup loads it from the account's store. The template
 * conversion is static and is called straight on a folder.
 */
#include "UserLibTestSupport.h"

#include <assets/UUserAssetsCompatible.h>
#include <assets/UUserLibStore.h>
#include <assets/UZorvUserLibGroup.h>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <pugixml.hpp>

using namespace userlibtest;

namespace {

class UserLibMigrationTest : public ::testing::Test
{
protected:
    QString Path(const QString &ARel) const { return FDir.filePath(ARel); }

    // Builds a fresh migrator over the same folders at each call, so a second one knows about an
    // earlier run only through what that run left on disk.
    std::unique_ptr<TUserAssetsCompatible> Make() const
    {
        auto c = std::make_unique<TUserAssetsCompatible>(Path(QStringLiteral("user_libs")), Path(QStringLiteral("libs")),
                                                         Path(QStringLiteral("oldest/libs")));
        c->UserEmail = QStringLiteral("old@example.com");
        c->UserID = QStringLiteral("9");
        c->UserName = QStringLiteral("Old & new");
        return c;
    }

    // Has to name the same address and root folder as Make(), or the group would load a store the
    // migration never wrote to.
    QString Store() const
    {
        return UserLibStore::AccountStorePath(QStringLiteral("old@example.com"), Path(QStringLiteral("user_libs")));
    }

    QTemporaryDir FDir;
};

} // namespace

TEST_F(UserLibMigrationTest, AnOldestFolderWhoseMergeNamesAreTakenBecomesMerge2)
{
    WriteAll(Path(QStringLiteral("oldest/libs/coms/Icons/a.txt")), "a");
    QDir().mkpath(Path(QStringLiteral("libs/coms/Icons Merge")));
    QDir().mkpath(Path(QStringLiteral("libs/coms/Icons Merge1")));
    WriteAll(Path(QStringLiteral("libs/coms/Icons Merge/compatible.dat")), "<lib/>");
    WriteAll(Path(QStringLiteral("libs/coms/Icons Merge1/compatible.dat")), "<lib/>");
    auto c = Make();
    ASSERT_TRUE(c->CanUpdateAsset());
    // The result is false although the folder is copied, so false does not mean that the disk is
    // unchanged.
    EXPECT_FALSE(c->ExecUpdateAsset());
    // "Icons Merge" and "Icons Merge1" exist already, so the next number, 2, is taken.
    EXPECT_EQ(ReadAll(Path(QStringLiteral("libs/coms/Icons Merge2/a.txt"))), QByteArray("a"));
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("oldest/libs/coms/Icons/a.txt"))).isFile());
}

TEST_F(UserLibMigrationTest, OldComponentsBecomeALibraryOnceAndTheirInputStays)
{
    const QString folder = Path(QStringLiteral("libs/coms/My coms"));
    WriteAll(folder + QStringLiteral("/A.xml"), "<Component name=\"With date\" createDate=\"2017-06-29 14:05:09\"/>");
    WriteAll(folder + QStringLiteral("/B.xml"), "<Component name=\"No date\"/>");
    // The attribute is never closed, so this file cannot be parsed. It must yield no component and
    // keep its bytes.
    WriteAll(folder + QStringLiteral("/C.xml"), "<Component name=\"broken");
    WriteAll(folder + QStringLiteral("/index.xml"), "<lib id=\"old\"/>");
    // The store writes whole seconds: an import at 10:00:00.7 reads back as 10:00:00, earlier than
    // a start at 10:00:00.6. One second of slack absorbs that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    auto c = Make();
    ASSERT_TRUE(c->CanUpdateAsset());
    c->ExecUpdateAsset();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/compatible.dat")).isFile());
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/C.xml")), QByteArray("<Component name=\"broken"));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/index.xml")), QByteArray("<lib id=\"old\"/>"));
    EXPECT_FALSE(Make()->CanUpdateAsset());

    TScopedAccount account(QStringLiteral("old@example.com"));
    TZorvUserLibGroup group(true);
    group.SetTestPath(Store());
    group.Load();
    ASSERT_EQ(group.UserLibList().size(), 1);
    TZorvUserLibAsset *lib = group.UserLibList()[0];
    EXPECT_EQ(lib->Info().Name, QStringLiteral("My coms"));
    EXPECT_EQ(lib->Info().OwnerName, QStringLiteral("Old & new"));
    EXPECT_TRUE(lib->CheckPermission());
    QStringList names = Names(lib->AssetList());
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("No date"), QStringLiteral("With date")}));
    for (TZorvUserLibComAsset *com : lib->AssetList()) {
        if (com->Info().Name == QStringLiteral("No date"))
            EXPECT_GE(com->Info().CreateTime, before);
    }

    // A second run has nothing to do and makes no second library.
    Make()->ExecUpdateAsset();
    group.Load();
    EXPECT_EQ(group.UserLibList().size(), 1);
}

TEST_F(UserLibMigrationTest, TemplatesBecomeLibrarySheetsAndOthersStayAsTheyAre)
{
    const QString folder = Path(QStringLiteral("t"));
    WriteAll(folder + QStringLiteral("/T.xml"),
             "<Template><zizaze version=\"5\" platform=\"web\"><controls><control type=\"A\"/></controls></zizaze></Template>");
    WriteAll(folder + QStringLiteral("/P.xml"), "<Plain/>");
    ASSERT_TRUE(TUserAssetsCompatible::DoMakeTemplateCompatible_2_2(folder));
    pugi::xml_document doc;
    ASSERT_TRUE(UserLibStore::LoadXml(doc, folder + QStringLiteral("/T.xml")));
    // The root is renamed and the zizaze and controls levels are gone: the control now sits
    // directly below the root.
    EXPECT_STREQ(doc.document_element().name(), "ComponentLib");
    EXPECT_STREQ(doc.document_element().attribute("minAllowVersion").value(), "4.3");
    EXPECT_STREQ(doc.document_element().child("control").attribute("type").value(), "A");
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/P.xml")), QByteArray("<Plain/>"));
    EXPECT_FALSE(TUserAssetsCompatible::DoMakeTemplateCompatible_2_2(folder + QStringLiteral("/none")));
}
