/*
 * Exercises a library of user components on disk: adding, renaming, removing, sorting, reloading
 * and importing components, and editing the library's own record. The fixture gives each test a
 * fresh temporary store with one empty library; the test changes it through the library object,
 * then compares the objects in memory with the files below the library's folder. The index is also
 * read back as plain XML, so stored spelling and deletion marks are checked directly. Where a test
 * rewrites files by hand, it must reload the library or call a method that reads the file before
 * the change can show.
 */
#include "UserLibTestSupport.h"

#include <assets/UUserLibStore.h>
#include <assets/UZorvUserLibGroup.h>
#include <foundation/HalvikError.h>
#include <foundation/UZorvDataDirs.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pugixml.hpp>

using namespace userlibtest;

namespace {

/** A store with one library of the signed-in account. */
class UserLibTest : public ::testing::Test
{
protected:
    // The group is pointed at the temporary folder before anything is loaded, and the account
    // store is prepared before Load reads it. A failed ASSERT here makes googletest skip the test
    // body, so tests may use FLib without checking it.
    void SetUp() override
    {
        ASSERT_TRUE(FStore.isValid());
        FGroup = std::make_unique<TZorvUserLibGroup>(true);
        FGroup->SetTestPath(FStore.path());
        UserLibStore::EnsureAccountStore(FStore.path());
        FGroup->Load();
        FLib = FGroup->CreateLib(QStringLiteral("Lib"), QString());
        ASSERT_NE(FLib, nullptr);
        // Pictures the program itself holds: its temporary folder.
        QDir().mkpath(GetAppTempDir());
        // QTemporaryDir creates its folder in the constructor and needs the parent to exist, hence
        // the mkpath before it and the optional, which delays construction until now.
        FPictures.emplace(GetAppTempDir() + QStringLiteral("/userlibtest-XXXXXX"));
    }

    // The file lies below the program's temporary folder, which is what lets AddCom accept it; an
    // existing picture elsewhere is refused like a missing one.
    QString Picture(const QString &AName)
    {
        const QString file = FPictures->filePath(AName);
        Thumb().save(file, "PNG");
        return file;
    }

    // Reads the index from disk as "id:value" pairs in file order, deleted entries included, for
    // example "C1:False". An entry without the attribute gives "C1:", because pugixml returns an
    // empty value for a missing attribute.
    QStringList IndexEntries(const QString &AAttr = QStringLiteral("isdeleted"))
    {
        QStringList out;
        pugi::xml_document doc;
        UserLibStore::LoadXml(doc, FLib->GetIndexPath());
        for (pugi::xml_node el : doc.document_element().children("component"))
            out << QString::fromUtf8(el.attribute("id").value()) + QLatin1Char(':') +
                       QString::fromUtf8(el.attribute(AAttr.toUtf8().constData()).value());
        return out;
    }

    // Members are destroyed in reverse order, so the group goes first, then the two folders, and
    // the account scope last.
    TScopedAccount FAccount{QStringLiteral("lib@example.com")};
    QTemporaryDir FStore;
    std::optional<QTemporaryDir> FPictures;
    std::unique_ptr<TZorvUserLibGroup> FGroup;
    // Borrowed from the group that created it, so it is not deleted here.
    TZorvUserLibAsset *FLib = nullptr;
};

} // namespace

TEST_F(UserLibTest, AddingWithoutPicturesWritesTheFileTheThumbnailAndTheIndexEntry)
{
    TZorvUserLibComAsset *com = FLib->AddCom({QStringLiteral("Card"), Sheet(), Thumb()});
    ASSERT_NE(com, nullptr);
    EXPECT_TRUE(QFileInfo(com->GetFileName()).isFile());
    EXPECT_TRUE(QFileInfo(com->GetThumbFileName()).isFile());
    EXPECT_FALSE(com->Thumb().isNull());
    EXPECT_EQ(IndexEntries(), QStringList{com->Info().ID + QStringLiteral(":False")});
    // The sheet names no picture, so nothing may be copied.
    EXPECT_TRUE(QDir(FLib->GetImagesPath()).isEmpty());
    EXPECT_TRUE(FLib->Info().IsMotified);
    EXPECT_TRUE(com->Data().startsWith(QStringLiteral("<ComponentLib")));
}

TEST_F(UserLibTest, UsingAComponentNestedDeepCostsNoMoreThanItsFile)
{
    TZorvUserLibComAsset *com = FLib->AddCom({QStringLiteral("Card"), Sheet(), Thumb()});
    ASSERT_NE(com, nullptr);
    // A file as a download or an import may bring one; printed with indentation, every
    // element would cost its depth in blanks.
    const int depth = 4000;
    const QByteArray deep = "<ComponentLib>" + QByteArray("<g>").repeated(depth) + "<control/>" +
                            QByteArray("</g>").repeated(depth) + "</ComponentLib>";
    QFile file(com->GetFileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(deep);
    file.close();
    const QString data = com->Data();
    EXPECT_TRUE(data.startsWith(QStringLiteral("<ComponentLib")));
    // The input is 4000 times the 7 bytes of "<g></g>" plus 39 bytes, 28039 in all, so the limit
    // is 56078 characters. Even one blank per level would add about 16 million.
    EXPECT_LT(data.size(), 2 * deep.size());
    pugi::xml_document again;
    EXPECT_TRUE(again.load_string(data.toUtf8().constData()));
}

TEST_F(UserLibTest, AMissingPictureRaisesAddsNothingAndKeepsTheThumbnail)
{
    // The path lies in the accepted folder but no file was created there, so the refusal can only
    // come from its absence.
    const QString gone = FPictures->filePath(QStringLiteral("gone.png"));
    EXPECT_THROW(FLib->AddCom({QStringLiteral("Card"), Sheet({gone}), Thumb()}), EFileNotFoundError);
    EXPECT_TRUE(FLib->AssetList().isEmpty());
    // The thumbnail file outlives the failed call, while the list and the index gain nothing.
    EXPECT_EQ(QDir(FLib->GetThumbsPath()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(IndexEntries().isEmpty());
}

TEST_F(UserLibTest, APictureOutsideTheProgramsFoldersIsNotCopied)
{
    QTemporaryDir elsewhere;
    const QString secret = elsewhere.filePath(QStringLiteral("secret.png"));
    Thumb().save(secret, "PNG");
    // The picture exists and still raises the same error type as a missing one: its location
    // decides.
    EXPECT_THROW(FLib->AddCom({QStringLiteral("Card"), Sheet({secret}), Thumb()}), EFileNotFoundError);
    EXPECT_TRUE(QDir(FLib->GetImagesPath()).isEmpty());
    EXPECT_TRUE(FLib->AssetList().isEmpty());
}

TEST_F(UserLibTest, RenamingGivesANewIdAndNewPictureNames)
{
    TZorvUserLibComAsset *com = FLib->AddCom({QStringLiteral("Card"), Sheet({Picture(QStringLiteral("p.png"))}), Thumb()});
    ASSERT_NE(com, nullptr);
    // Rename changes the record of this same object, so the old ID has to be copied first.
    const QString oldId = com->Info().ID;
    EXPECT_EQ(com->SearchEntry()->GetLowerMatchContent(), QStringLiteral("card"));
    const QStringList oldImages = QDir(FLib->GetImagesPath()).entryList(QDir::Files);
    ASSERT_EQ(oldImages.size(), 1);
    ASSERT_TRUE(FLib->Rename(com, QStringLiteral("Big & bold")));
    EXPECT_NE(com->Info().ID, oldId);
    EXPECT_EQ(com->Info().Name, QStringLiteral("Big & bold"));
    EXPECT_EQ(com->SearchEntry()->GetLowerMatchContent(), QStringLiteral("big & bold"));
    // A rename leaves the old entry in place, marked deleted, and adds one under the new ID after
    // it.
    EXPECT_EQ(IndexEntries(), (QStringList{oldId + QStringLiteral(":True"), com->Info().ID + QStringLiteral(":False")}));
    const QStringList newImages = QDir(FLib->GetImagesPath()).entryList(QDir::Files);
    ASSERT_EQ(newImages.size(), 1);
    EXPECT_NE(newImages, oldImages);
    EXPECT_TRUE(QFileInfo(com->GetFileName()).isFile());
    EXPECT_FALSE(QFileInfo::exists(FLib->GetPath() + QLatin1Char('/') + oldId + QStringLiteral(".xml")));
    const QString sheet = QString::fromUtf8(ReadAll(com->GetFileName()));
    EXPECT_TRUE(sheet.contains(QStringLiteral("images\\") + newImages[0])) << sheet.toStdString();
    // The sheet stores the name form-encoded: blanks become "+" and "&" becomes "%26". After the
    // reload below, the name must read "Big & bold" again.
    EXPECT_TRUE(sheet.contains(QStringLiteral("caption=\"Big+%26+bold\""))) << sheet.toStdString();
    FLib->ReLoad();
    EXPECT_EQ(Names(FLib->AssetList()), QStringList{QStringLiteral("Big & bold")});
}

TEST_F(UserLibTest, RemovingKeepsTheEntryDeletedAndDeletesOnlyTheLibrarysOwnPictures)
{
    TZorvUserLibComAsset *com = FLib->AddCom({QStringLiteral("Card"), Sheet({Picture(QStringLiteral("p.png"))}), Thumb()});
    ASSERT_NE(com, nullptr);
    // Copied now, since com is not used again once it has been removed.
    const QString id = com->Info().ID;
    // A shared library may name any path: such a text is not the library's to delete.
    QTemporaryDir outside;
    const QString keep = outside.filePath(QStringLiteral("keep.png"));
    WriteAll(keep, "x");
    QString sheet = QString::fromUtf8(ReadAll(com->GetFileName()));
    // Adds two texts that must not lead to a deletion: an absolute path outside the library, and
    // one that starts like a library picture but climbs out through "..".
    sheet.replace(QStringLiteral("</ComponentLib>"),
                  QStringLiteral("<control><URL>%1</URL></control><control><URL>images\\..\\..\\x</URL></control>"
                                 "</ComponentLib>").arg(keep));
    WriteAll(com->GetFileName(), sheet.toUtf8());
    ASSERT_TRUE(FLib->Remove(com));
    EXPECT_TRUE(QFileInfo(keep).isFile());
    EXPECT_TRUE(QDir(FLib->GetImagesPath()).isEmpty());
    EXPECT_EQ(IndexEntries(), QStringList{id + QStringLiteral(":True")});
    FLib->ReLoad();
    EXPECT_TRUE(FLib->AssetList().isEmpty());
}

TEST_F(UserLibTest, NamesSortWithoutRegardToCaseAndEqualTimesKeepTheirOrder)
{
    const QDateTime t = QDateTime::currentDateTime();
    int age = 0;
    // The postfix increment gives b the time t, A one second less and a two seconds less, so
    // sorting by time, newest first, yields b, A, a.
    for (const char *n : {"b", "A", "a"})
        FLib->AddCom({QString::fromLatin1(n), Sheet(), Thumb()})->Info().CreateTime = t.addSecs(-(age++));
    FLib->Sort(TUserLibSortType::stSortByLibTime);
    ASSERT_EQ(Names(FLib->AssetList()), (QStringList{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a")}));
    FLib->Sort(TUserLibSortType::stSortByLibName);
    // "A" and "a" compare equal without case, so they keep the order the time sort left them in.
    EXPECT_EQ(Names(FLib->AssetList()), (QStringList{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b")}));
    for (TZorvUserLibComAsset *c : FLib->AssetList())
        c->Info().CreateTime = t;
    // After the name sort, index 2 is b. It becomes the newest and moves to the front, while A and
    // a, now with equal times, must stay as they were.
    FLib->AssetList()[2]->Info().CreateTime = t.addSecs(5);
    FLib->Sort(TUserLibSortType::stSortByLibTime);
    EXPECT_EQ(Names(FLib->AssetList()), (QStringList{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a")}));
}

TEST_F(UserLibTest, AComponentWhoseFileVanishedIsDroppedAtTheNextLoad)
{
    TZorvUserLibComAsset *com = FLib->AddCom({QStringLiteral("Card"), Sheet(), Thumb()});
    // Read before the removal, because the reload drops the component this path comes from.
    const QString thumb = com->GetThumbFileName();
    QFile::remove(com->GetFileName());
    EXPECT_THROW(com->Data(), EHalvikError);
    EXPECT_FALSE(FLib->Remove(com)); // reloads instead
    EXPECT_TRUE(FLib->AssetList().isEmpty());
    // The reload clears away the thumbnail along with the entry that lost its file.
    EXPECT_FALSE(QFileInfo::exists(thumb));
}

TEST_F(UserLibTest, DataCopiesTheLibrarysPicturesAndLeavesOtherTextsAlone)
{
    TZorvUserLibComAsset *com = FLib->AddCom({QStringLiteral("Card"), Sheet({Picture(QStringLiteral("p.png"))}), Thumb()});
    QString sheet = QString::fromUtf8(ReadAll(com->GetFileName()));
    sheet.replace(QStringLiteral("</ComponentLib>"),
                  QStringLiteral("<control><URL>..\\..\\secret.png</URL></control></ComponentLib>"));
    WriteAll(com->GetFileName(), sheet.toUtf8());
    const QString data = com->Data();
    // References to the library's pictures now point at copies in the program's temporary folder,
    // so no relative "images\" path is left. The "..\..\" text is no library picture and stays as
    // written.
    EXPECT_TRUE(data.contains(GetAppTempDir())) << data.toStdString();
    EXPECT_TRUE(data.contains(QStringLiteral("..\\..\\secret.png"))) << data.toStdString();
    EXPECT_FALSE(data.contains(QStringLiteral("images\\"))) << data.toStdString();
}

TEST_F(UserLibTest, PictureImportTakesAtMostAHundredAndStopsAtFiveHundredComponents)
{
    struct TRun
    {
        QStringList Alerts, Toasts, Imported;
        int Rebuilds = 0;
    };
    // Runs one import with callbacks that record instead of showing windows, and returns the count
    // ImportPictures reports.
    auto run = [&](const QStringList &AFiles, TRun &ARun) {
        TImportPicturesUI ui;
        ui.PickFiles = [&] { return AFiles; };
        ui.Alert = [&](const QString &t) { ARun.Alerts << t; };
        ui.Toast = [&](const QString &t) { ARun.Toasts << t; };
        ui.Rebuild = [&] { ++ARun.Rebuilds; };
        // Each accepted file really adds a component, so the library's count rises during the run
        // and can reach the limit.
        return FLib->ImportPictures([&](const QString &f) {
            ARun.Imported << f;
            FLib->AddCom({f, Sheet(), Thumb()});
            return true;
        }, ui);
    };
    QStringList many;
    for (int i = 0; i < 101; ++i)
        many << QStringLiteral("/p%1.png").arg(i);
    TRun tooMany;
    // 101 files are one over the limit for a single import, so the whole selection is refused with
    // one alert rather than cut to a hundred.
    EXPECT_EQ(run(many, tooMany), 0);
    EXPECT_TRUE(tooMany.Imported.isEmpty());
    EXPECT_EQ(tooMany.Alerts.size(), 1);

    // 499 components written straight into the library.
    pugi::xml_document index;
    ASSERT_TRUE(UserLibStore::LoadXml(index, FLib->GetIndexPath()));
    for (int i = 0; i < 499; ++i) {
        const QString id = QStringLiteral("C%1").arg(i);
        pugi::xml_node el = index.document_element().append_child("component");
        el.append_attribute("id") = id.toUtf8().constData();
        el.append_attribute("name") = id.toUtf8().constData();
        el.append_attribute("isdeleted") = "False";
        // Each index entry needs its file as well, since a load drops entries whose file is
        // absent.
        WriteAll(FLib->GetPath() + QLatin1Char('/') + id + QStringLiteral(".xml"), Sheet().toUtf8());
    }
    ASSERT_TRUE(UserLibStore::SaveXml(index, FLib->GetIndexPath()));
    // The entries were written behind the library's back, so its list must be read again.
    FLib->ReLoad();
    ASSERT_EQ(FLib->GetAvailableComCount(), 499);
    TRun three;
    // 499 plus the first file makes 500, so /b.png meets the limit: one imported, one alert, and
    // still one rebuild and one toast for the file that got in.
    EXPECT_EQ(run({QStringLiteral("/a.png"), QStringLiteral("/b.png"), QStringLiteral("/c.png")}, three), 1);
    EXPECT_EQ(three.Imported, QStringList{QStringLiteral("/a.png")});
    EXPECT_EQ(three.Alerts.size(), 1);
    EXPECT_EQ(three.Rebuilds, 1);
    EXPECT_EQ(three.Toasts.size(), 1);
    EXPECT_EQ(FLib->GetAvailableComCount(), 500);
}

TEST_F(UserLibTest, EditInfoRewritesTheLibraryIndexRoot)
{
    ASSERT_TRUE(FGroup->EditLibInfo(FLib->Info().ID, QStringLiteral("New & name"), true, QStringLiteral("d")));
    pugi::xml_document doc;
    ASSERT_TRUE(UserLibStore::LoadXml(doc, FLib->GetIndexPath()));
    // The index holds the encoded form of the name; an object built anew for the same ID must give
    // back "New & name".
    EXPECT_STREQ(doc.document_element().attribute("name").value(), "New+%26+name");
    TZorvUserLibAsset again(FLib->Info().ID, FGroup.get());
    EXPECT_EQ(again.Info().Name, QStringLiteral("New & name"));
    EXPECT_TRUE(again.Info().IsThumbMotified);
}
