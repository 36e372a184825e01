/*
 * Checks how TZorvColorsManager holds recent colours, favourites and expand modes and carries them
 * to XML and back. The tests fill a manager through its list accessors, save it, and then look at
 * the text itself or load it into a second manager, so writer and reader are checked separately.
 * Loading adds to the lists already held, so reading back starts from an empty manager. The
 * failing saves first put a known file in place and compare its bytes afterwards.
 */
#include <controls/UZorvColorsManager.h>

#include <foundation/UXmlNodeHelper.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

// The caller owns the entry until it is moved into one of the manager's lists.
std::unique_ptr<TColorValue> Entry(quint32 AColor, TColorFillKind AKind = FtSolid)
{
    auto e = std::make_unique<TColorValue>();
    e->Color = AColor;
    e->FillKind = AKind;
    return e;
}

bool WriteFile(const QString &APath, const QByteArray &AData)
{
    // The file closes when the function returns, so callers can read it at once. A failed open
    // gives false, which the read-only test uses to probe its folder.
    QFile f(APath);
    return f.open(QIODevice::WriteOnly) && f.write(AData) == AData.size();
}

} // namespace

TEST(ColorsManager, EmptyStateWritesRootAndThreeEmptyLists)
{
    TZorvColorsManager m;
    const QByteArray text = m.SaveToBytes();
    pugi::xml_document doc;
    // Parsing has to succeed before the root is looked at, so this is an ASSERT, which leaves the
    // test on failure.
    ASSERT_TRUE(XmlLoadFromBytes(doc, text));
    pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "Zorvane");
    EXPECT_STREQ(root.attribute("version").value(), "1.0");
    QStringList names;
    for (pugi::xml_node c : root.children())
        names << XmlNodeName(c);
    // The order of the three lists is part of the format, and they are written even when empty.
    EXPECT_EQ(names, QStringList({"recentColors", "favoriteColors", "expandModes"}));
    EXPECT_FALSE(text.startsWith("<?xml"));
}

TEST(ColorsManager, RoundTripsEntriesGradientsAndModes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config/GlobalColors.xml"); // folder missing: created
    TZorvColorsManager a;
    a.RecentColors().push_back(Entry(0xFFED5555));
    a.RecentColors().push_back(Entry(0xFFFFFFFF));
    auto fav = Entry(0x80112233, FtGradient);
    // The values are first colour, second colour, their two ratios and the angle. They all differ
    // from zero except the first ratio, so a field lost on the way shows up.
    fav->Gradient = {0xFF000000, 0xFFFFFFFF, 0.0f, 1.0f, 45};
    a.FavoriteColors().push_back(std::move(fav));
    // Added in reverse on purpose, so that the order in the text can only come from the writer.
    a.SetExpandModes({emGlobalFavorite, emAdvance});
    ASSERT_TRUE(a.SaveToFile(path));
    EXPECT_TRUE(QFile::exists(path));
    // The lambda closes the file on return, before the second manager opens it.
    const QByteArray text = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Colours are stored as unsigned decimal ARGB: 0xFFED5555 is 4293743957, which does not fit a
    // signed 32-bit number.
    EXPECT_TRUE(text.contains("color=\"4293743957\"")) << text.constData();
    // Modes in enumeration order whatever order they were added in.
    EXPECT_LT(text.indexOf("emAdvance"), text.indexOf("emGlobalFavorite"));

    TZorvColorsManager b;
    b.LoadFromFile(path);
    // Sizes are asserted before indexing, since reading past the end of a list would be undefined.
    ASSERT_EQ(b.RecentColors().size(), 2u);
    EXPECT_EQ(b.RecentColors()[0]->Color, 0xFFED5555u);
    EXPECT_EQ(b.RecentColors()[1]->Color, 0xFFFFFFFFu);
    ASSERT_EQ(b.FavoriteColors().size(), 1u);
    const TColorValue &f = *b.FavoriteColors()[0];
    EXPECT_EQ(f.FillKind, FtGradient);
    EXPECT_EQ(f.Color, 0x80112233u);
    EXPECT_EQ(f.Gradient.Color1, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(f.Gradient.ColorRatio, 0.0f);
    EXPECT_FLOAT_EQ(f.Gradient.ColorRatio1, 1.0f);
    EXPECT_EQ(f.Gradient.Angle, 45);
    EXPECT_TRUE(b.ExpandModes() == TVaskColorBoxExpandModes({emAdvance, emGlobalFavorite}));

    // Loading again appends.
    b.LoadFromFile(path);
    EXPECT_EQ(b.RecentColors().size(), 4u);
}

TEST(ColorsManager, ReaderIsLenientAboutNamesWhitespaceAndValues)
{
    TZorvColorsManager m;
    // The entries use an unexpected element name, an unknown fill kind, single quotes and line
    // breaks between attributes. The mode has spaces around its name, and one more element holds
    // no known mode.
    const QByteArray text = "<Zorvane>\n  <recentColors>\n"
                            "    <other color=\"4294967295\" fillKind=\"Bogus\"/>\n"
                            "    <recentColors\n\tcolor = '255'   fillKind='FtGradient' />\n"
                            "  </recentColors>\n"
                            "  <expandModes><expandMode> emFavorite </expandMode><x>nothing</x></expandModes>\n"
                            "</Zorvane>";
    ASSERT_TRUE(m.LoadFromBytes(text));
    ASSERT_EQ(m.RecentColors().size(), 2u);
    EXPECT_EQ(m.RecentColors()[0]->Color, 0xFFFFFFFFu);
    // An unknown kind falls back to solid, and the entry is still kept with its colour.
    EXPECT_EQ(m.RecentColors()[0]->FillKind, FtSolid);
    EXPECT_EQ(m.RecentColors()[0]->Gradient.ColorRatio1, 0.0f);
    EXPECT_EQ(m.RecentColors()[1]->FillKind, FtGradient);
    EXPECT_TRUE(m.FavoriteColors().empty());
    // The name is trimmed before it is compared, and the unknown one is skipped without spoiling
    // the rest.
    EXPECT_TRUE(m.ExpandModes() == TVaskColorBoxExpandModes({emFavorite}));
}

TEST(ColorsManager, MalformedFileEmptiesEverythingAndMissingFileChangesNothing)
{
    QTemporaryDir dir;
    TZorvColorsManager m;
    m.RecentColors().push_back(Entry(1));
    m.SetExpandModes({emAdvance});
    // The missing file comes first, while the manager still holds data, so that "unchanged" and
    // "emptied" can be told apart.
    m.LoadFromFile(dir.filePath("none.xml"));
    EXPECT_EQ(m.RecentColors().size(), 1u);

    const QString bad = dir.filePath("bad.xml");
    // The inner element is never closed, so the parser fails after a readable colour. Neither that
    // colour nor the earlier content may remain.
    ASSERT_TRUE(WriteFile(bad, "<Zorvane><recentColors><recentColors color=\"1\"></Zorvane>"));
    m.LoadFromFile(bad);
    EXPECT_TRUE(m.RecentColors().empty());
    EXPECT_TRUE(m.FavoriteColors().empty());
    EXPECT_TRUE(m.ExpandModes().IsEmpty());
}

TEST(ColorsManager, SaveIntoReadOnlyFolderKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("config");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/GlobalColors.xml";
    const QByteArray old = "<Zorvane version=\"1.0\"/>";
    ASSERT_TRUE(WriteFile(path, old));
    const auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Read and enter stay allowed but not write, so no file can be created in or renamed into the
    // folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root ignores permissions; an immutable folder stops it as well.
    bool immutable = false;
    if (WriteFile(folder + "/probe", "x")) {
        // The probe got through, so permissions do not bind this user. It is removed before the
        // stronger lock is tried.
        QFile::remove(folder + "/probe");
        immutable = zvtest::HaveTool("chattr") && zvtest::RunTool("chattr", {"+i", folder}) == 0 &&
                    !WriteFile(folder + "/probe", "x");
        if (!immutable) {
            QFile::setPermissions(folder, rw);
            GTEST_SKIP() << "no way to make a folder read-only here";
        }
    }
    TZorvColorsManager m;
    m.RecentColors().push_back(Entry(0xFF0000FF));
    const bool saved = m.SaveToFile(path);
    // The folder is unlocked before the checks, in this order: an immutable folder refuses a
    // permission change, and a locked one could not be cleaned up by QTemporaryDir.
    if (immutable)
        zvtest::RunTool("chattr", {"-i", folder});
    QFile::setPermissions(folder, rw);
    EXPECT_FALSE(saved);
    EXPECT_EQ(zvtest::ReadAll(path), old);
}

TEST(ColorsManager, SaveOnAFullDiskKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("GlobalColors.xml");
    const QByteArray old = "<Zorvane version=\"1.0\"/>";
    ASSERT_TRUE(WriteFile(path, old));
    TZorvColorsManager m;
    // The colour attributes alone take 18 characters an entry, about 3600 for 200, far above the
    // cap of 512 bytes.
    for (int i = 0; i < 200; ++i)
        m.RecentColors().push_back(Entry(0xFF000000u + i));
    bool saved = true;
    {
        // The cap lives only in this block, so it covers the save and not the reading and
        // reporting after it.
        zvtest::FileSizeCap cap(512);
        saved = m.SaveToFile(path);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(zvtest::ReadAll(path), old);
}

TEST(ColorsManager, FillKindNamesAndSharedInstance)
{
    EXPECT_EQ(ColorFillKindFromName("FtGradient"), FtGradient);
    // Names are matched with case, and whatever does not match counts as solid.
    EXPECT_EQ(ColorFillKindFromName("ftgradient"), FtSolid);
    EXPECT_EQ(ColorFillKindFromName(""), FtSolid);
    EXPECT_TRUE(GetGlobalColorsFileName().endsWith("/config/GlobalColors.xml"));

    // Another test in the process may have created the shared instance already. It is freed only
    // if it was made here, so that no pointer held elsewhere is left dangling.
    const bool existed = ColorsManagerIfExists() != nullptr;
    TZorvColorsManager *shared = ColorsManager();
    EXPECT_EQ(ColorsManager(), shared);
    EXPECT_FALSE(shared->IsPopup());
    if (!existed) {
        FreeColorsManager();
        EXPECT_EQ(ColorsManagerIfExists(), nullptr);
    }
}
