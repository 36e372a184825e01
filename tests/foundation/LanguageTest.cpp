/*
 * Exercises the language system from the bytes of a table up to an announced switch: reading
 * key=value rows, filling the program's one message table, listing languages, keeping the chosen
 * one and telling listeners. Most tests run on a fixture that moves the data folder to a temporary
 * one and serves generated tables whose texts are a language prefix plus the key, so a looked-up
 * text shows which table it came from. The message table and a choice still waiting to be written
 * are shared by the whole program, which is why the order of set-up and clean-up matters.
 */
#include <foundation/HalvikError.h>
#include <foundation/HalvikFileReader.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikMemIniFile.h>
#include <foundation/UMessageTable.h>
#include <foundation/UMessageTableGeneration.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvMessageLoader.h>

#include "ScriptedAlerts.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

// Writes now a language choice still waiting for the next turn of the event loop.
void FlushLanguageChoice();

namespace {

// ---- helpers ------------------------------------------------------------------------

class ScopedDataDir
{
public:
    // The old value is captured before the body replaces it, so scopes can be nested. On the way
    // out the destructor's body puts the variable back first, and only then does FDir remove its
    // folder, so the variable never names a folder that this scope has already deleted.
    ScopedDataDir() : FOld(qgetenv("ZORVANE_DATA_DIR")) { qputenv("ZORVANE_DATA_DIR", FDir.path().toUtf8()); }
    ~ScopedDataDir() { qputenv("ZORVANE_DATA_DIR", FOld); }
    QString Path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
    QByteArray FOld;
};

// The byte forms a test file can have. Utf8 carries no signature, Utf8Bom starts with EF BB BF,
// and Utf16Bom is little-endian behind FF FE.
enum class Enc { Utf8, Utf8Bom, Utf16Bom };

// Makes the parent folders first, because QFile does not create them. The ASSERT leaves only this
// helper: after a failed open the test is marked as failed, but its caller runs on.
void WriteText(const QString &path, const QString &text, Enc enc)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (enc == Enc::Utf16Bom) {
        QStringEncoder e(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        f.write(e(text));
    } else {
        if (enc == Enc::Utf8Bom)
            f.write("\xEF\xBB\xBF");
        f.write(text.toUtf8());
    }
}

/** A table with every key: prefix + key; entries of `overrides` replace or
 *  (with an empty QString()) drop keys. */
QString FullTable(const QString &prefix, const std::map<QString, QString> &overrides = {})
{
    QString text = QStringLiteral("[Messages]\r\n");
    for (int i = 0; i < ZorvMessageCount; ++i) {
        const QString key = QString::fromLatin1(ZorvMessageKeys[i]);
        // Only a null QString drops the row; isNull, not isEmpty, makes the difference. An
        // override of two blanks still writes a row with a blank value, which is how a key that is
        // there but has no text is tested.
        auto it = overrides.find(key);
        if (it == overrides.end())
            text += key + QLatin1Char('=') + prefix + key + QStringLiteral("\r\n");
        else if (!it->second.isNull())
            text += key + QLatin1Char('=') + it->second + QStringLiteral("\r\n");
    }
    return text;
}

// Changes only the place the built-in tables are read from. Parsing, escapes and the check for
// missing keys stay those of the base class, so the tests run the real loader.
class TTestMessageLoader : public TLanguageMessageLoader
{
public:
    TTestMessageLoader(ILanguageDefaultLocale *l, IMessageLoaderErrorCallback *c, QString dir)
        : TLanguageMessageLoader(l, c), FDir(std::move(dir)) {}

protected:
    QString GetLanguageResourceName(const QString &key) const override
    {
        // Same naming rule as the built-in resources, in a folder of the test's own.
        const QString res = TLanguageMessageLoader::GetLanguageResourceName(key);
        // Keeps what follows the last slash: :/language/LANGUAGE_ENGLISH becomes LANGUAGE_ENGLISH
        // inside FDir. The files written in SetUp must carry exactly these names. Without a slash,
        // lastIndexOf gives -1 and mid(0) keeps the whole name.
        return FDir + QLatin1Char('/') + res.mid(res.lastIndexOf(QLatin1Char('/')) + 1);
    }

private:
    QString FDir;
};

// Hands the manager the redirected loader and inherits everything else, so the list and the saved
// choice work as they do in the program.
class TTestFactory : public TLanguageFactory
{
public:
    explicit TTestFactory(QString dir) : FDir(std::move(dir)) {}
    std::unique_ptr<ILanguageMessageLoader> CreateMessageLoader(ILanguageDefaultLocale *l,
                                                                IMessageLoaderErrorCallback *c) override
    {
        return std::make_unique<TTestMessageLoader>(l, c, FDir);
    }

private:
    QString FDir;
};

/** Every switch fills the program's one message table: it is put back as it
 *  was when the test ends, so later tests read the texts they expect. */
class TSavedMessageTable
{
public:
    TSavedMessageTable() : FTexts(MessageTable.Strings()) {}
    ~TSavedMessageTable() { MessageTable.Assign(FTexts); }
    // A copy would put the texts back a second time when it ends, possibly over a table filled in
    // the meantime.
    TSavedMessageTable(const TSavedMessageTable &) = delete;
    TSavedMessageTable &operator=(const TSavedMessageTable &) = delete;

private:
    const QStringList FTexts;
};

/** Sets up a private data folder with the three built-in tables and a
 *  manager over them; records every box and window. */
class LanguageFixture : public ::testing::Test
{
protected:
    // Runs before each test and writes the tables in the same byte forms as the compiled-in ones:
    // UTF-16 with a signature for English and Chinese, plain UTF-8 for Traditional Chinese. No
    // manager is made yet, so a test can still change a table, the list or the saved choice before
    // it calls NewManager.
    void SetUp() override
    {
        ResDir = Data.Path() + QStringLiteral("/res");
        WriteText(ResDir + "/LANGUAGE_ENGLISH", FullTable("en:"), Enc::Utf16Bom);
        WriteText(ResDir + "/LANGUAGE_CHINESE", FullTable(QStringLiteral("中:")), Enc::Utf16Bom);
        WriteText(ResDir + "/LANGUAGE_CHINESETRADITIONAL", FullTable(QStringLiteral("繁:")), Enc::Utf8);
        SubId = TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
            [this](const void *, TLanguageChangedMessage &) { ++Broadcasts; });
    }
    // The subscription captures this fixture and sits in the program-wide message manager, so it
    // has to go before the fixture does. The observer is taken off only if there is one, as some
    // tests build a manager of their own and never call NewManager.
    void TearDown() override
    {
        TMessageManager::DefaultManager().Unsubscribe(SubId);
        if (Manager && Observer)
            Manager->Observable()->UnRegObserver(Observer.get());
    }
    // Calling this again within a test plays a new program start over the same data folder.
    // References from an earlier call are dead afterwards, since the old manager is destroyed. The
    // manager is replaced before the observer, so the old manager is gone before the observer
    // registered with it.
    TLanguageManager &NewManager()
    {
        Manager = std::make_unique<TLanguageManager>(std::make_unique<TTestFactory>(ResDir));
        Observer = std::make_unique<TFuncObserver>([this](TMessage *m) {
            // Messages of other kinds may come through the same observable; they must not be
            // counted as a language change.
            if (dynamic_cast<TLanguageChangedMessage *>(m))
                ++Observed;
        });
        Manager->Observable()->RegObserver(Observer.get());
        return *Manager;
    }
    void WriteList(const QString &xml) { WriteText(GetLanguageDir() + "/language.xml", xml, Enc::Utf8); }
    // Writes the file directly, as an earlier run would have left it, and so bypasses
    // TLanguageConfig and its delayed writing.
    void SaveDefault(const QString &key)
    {
        WriteText(GetConfigDir() + "/language.ini", "[Default]\r\nlangKey=" + key + "\r\nlangDisplay=x\r\n", Enc::Utf8);
    }
    QStringList Keys(const QList<TZorvLanguageID> &l)
    {
        QStringList k;
        for (const auto &i : l)
            k << i.LangKey;
        return k;
    }

    // Members go in reverse order of declaration: observer and manager first, then the alerts,
    // then the data folder, and the saved texts are put back last. Keep SavedTable first and
    // Manager below Data and Display, so that the manager never outlives what it works with.
    TSavedMessageTable SavedTable;
    ScopedDataDir Data;
    QString ResDir;
    zvtest::TScriptedAlerts Display;
    std::unique_ptr<TLanguageManager> Manager;
    std::unique_ptr<TFuncObserver> Observer;
    int SubId = 0;
    // Broadcasts counts announcements that arrive through the program-wide message manager,
    // Observed those from the manager's own observable. A real switch has to reach both, once
    // each.
    int Broadcasts = 0;
    int Observed = 0;
};

} // namespace

// ---- reader and identifiers -------------------------------------------------------------

TEST(PropertyFileReader, TableRules)
{
    TPropertyFileReader r;
    r.LoadFromFile(zvtest::DataPath("language/rules.ini"));
    EXPECT_EQ(r.Values("OK"), QStringLiteral("Second"));            // later value wins
    EXPECT_EQ(r.Names(0), QStringLiteral("OK"));                    // ... at its first position
    EXPECT_EQ(r.Values(";x"), QStringLiteral("1"));                 // blanks then ";" is no comment
    EXPECT_FALSE(r.Contains("; Cancel"));
    EXPECT_FALSE(r.Contains("Cancel"));
    EXPECT_EQ(r.Values("Key"), QStringLiteral("a = b"));            // split at the first "="
    EXPECT_EQ(r.Values("No"), QString());
    EXPECT_EQ(r.Values("Help"), QStringLiteral("lone feed"));       // CR alone ends a line
    EXPECT_EQ(r.Values("Exit"), QStringLiteral("lone return"));
    EXPECT_EQ(r.Values("ok"), QString());                           // keys are case-sensitive
    EXPECT_EQ(r.Values("absent"), QString());
    // Names follow the order of first appearance. The reader knows nothing of message identifiers:
    // unknownKey is kept like every other row.
    QStringList names;
    for (int i = 0; i < r.Count(); ++i)
        names << r.Names(i);
    EXPECT_EQ(names, QStringList({"OK", ";x", "Key", "Yes", "No", "TransToImageTips", "Help", "Exit", "unknownKey"}));
    // Valid indexes end at Count() - 1, so Count() itself is the first one that raises.
    EXPECT_THROW(r.Names(r.Count()), EHalvikError);
    EXPECT_THROW(r.SaveToFile("x"), EZvException);
    EXPECT_THROW(r.LoadFromFile(zvtest::DataPath("language/none.ini")), EHalvikError);
}

TEST(PropertyFileReader, EncodingsBySignature)
{
    const QString text = QStringLiteral("OK=确定\r\n");
    // The first three rows carry a signature, which must win over a default encoding that does not
    // fit. The last has none, so there the default decides.
    struct { QByteArray data; QStringConverter::Encoding def; } cases[] = {
        {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), QStringConverter::Latin1},
        {QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(text), QStringConverter::Utf8},
        {QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)(text), QStringConverter::Utf8},
        {text.toUtf8(), QStringConverter::Utf8},
    };
    for (const auto &c : cases) {
        TPropertyFileReader r;
        r.SetDefaultEncoding(c.def);
        r.LoadFromBytes(c.data);
        EXPECT_EQ(r.Values("OK"), QStringLiteral("确定"));
    }
}

TEST(PropertyFileReader, Utf16InTheMachinesOrderReadsLikeDecodedAndKeepsNoHoldOnTheBytes)
{
    // Such bytes are read where they lie when they can be; the texts must be what the
    // decoder gives, whatever the bytes' place in memory, and must outlive the bytes.
    const auto utf16 = [](const QString &AText) {
        // The length is given in bytes, two for each UTF-16 unit: "OK=b" has four units, so eight
        // bytes follow the two of the signature.
        return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(AText.utf16()), AText.size() * 2);
    };
    const QString pair = QString::fromUcs4(U"\U0001F600");
    // In the last two rows, a second U+FEFF behind the signature must not become part of the first
    // key, and a single byte left over at the end, half a unit, must not spoil the rows before it.
    struct
    {
        QByteArray data;
        QString ok;
    } cases[] = {
        {utf16(QStringLiteral("OK=确定") + pair + QStringLiteral("\r\nNo=x\r\n")), QStringLiteral("确定") + pair},
        // Lone halves are given as they are.
        {utf16(QStringLiteral("OK=a") + QChar(0xD800) + QStringLiteral("b\r\nNo=x\r\n")), QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")},
        {utf16(QStringLiteral("OK=a") + QChar(0xDC00) + QStringLiteral("b\r\nNo=x\r\n")), QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b")},
        {utf16(QStringLiteral("No=x\r\nOK=ab") + QChar(0xD800)), QStringLiteral("ab") + QChar(0xD800)},
        {utf16(QChar(0xFEFF) + QStringLiteral("OK=b\r\nNo=x\r\n")), QStringLiteral("b")},
        {utf16(QStringLiteral("OK=b\r\nNo=x\r\n")) + 'z', QStringLiteral("b")},
    };
    for (const auto &c : cases) {
        // Of two neighbouring addresses one is odd, so whatever place the buffer gets, one of the
        // two passes hands over bytes that are not aligned for 16-bit reads.
        for (int offset : {0, 1}) {
            std::vector<char> buffer(c.data.size() + 2, 'X');
            std::copy(c.data.begin(), c.data.end(), buffer.begin() + offset);
            TPropertyFileReader r;
            r.LoadFromBytes(QByteArray::fromRawData(buffer.data() + offset, c.data.size()));
            // fromRawData does not copy, so a text that still pointed into the buffer would now
            // read as X characters.
            std::fill(buffer.begin(), buffer.end(), 'X');
            EXPECT_EQ(r.Values("OK"), c.ok) << "offset " << offset;
            EXPECT_EQ(r.Values("No"), QStringLiteral("x")) << "offset " << offset;
        }
    }
}

TEST(MessageIDs, KeysAndTable)
{
    EXPECT_GE(ZorvMessageCount, 1764); // the exact count is the tables test's, against messages.tsv
    EXPECT_EQ(GetMessageKey(msgOK), QStringLiteral("OK"));
    EXPECT_EQ(GetMessageKey(msgProjectTypePersonal), QStringLiteral("ProjectTypePersonal"));
    EXPECT_EQ(MessageIDFromKey("FileIsBeingUsed"), msgFileIsBeingUsed);
    EXPECT_FALSE(MessageIDFromKey("fileisbeingused").has_value());
    // Every key is unique, so a file key names one identifier.
    QSet<QString> seen;
    // The comma expression inserts the key and yields true, so the condition only asks whether the
    // key was new. For a repeated key the && stops before the insert and the check fails.
    for (int i = 0; i < ZorvMessageCount; ++i)
        EXPECT_TRUE(Q_LIKELY(!seen.contains(ZorvMessageKeys[i])) && (seen.insert(ZorvMessageKeys[i]), true));
    // %% gives one percent sign and uses up no value. When the values run out, as for the second
    // placeholder in the next line, it stays in the text as written.
    EXPECT_EQ(ZvFormat("%s file is being occupied, %d%%", {"a.zv", 3}), QStringLiteral("a.zv file is being occupied, 3%"));
    EXPECT_EQ(ZvFormat("Importing the %dth image %s", {7}), QStringLiteral("Importing the 7th image %s"));
}

TEST(MessageIDs, WithoutALanguageALookupGivesTheKeyAndALoadedTableItsOwnTexts)
{
    const QStringList saved = MessageTable.Strings();
    struct Case
    {
        const char *Name;
        QStringList Texts;
        bool Loaded;
        QString OK, ActivityTips; // what a lookup gives
        bool HasOK;
    };
    QStringList partial(ZorvMessageCount);
    partial[msgOK] = QStringLiteral("确定"); // every other text empty, as a text that is empty on purpose
    const Case cases[] = {
        {"no language", QStringList(ZorvMessageCount), false, QStringLiteral("OK"), QStringLiteral("ActivityTips"), false},
        {"a language", partial, true, QStringLiteral("确定"), QString(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Every assignment is a new table for the texts derived from it, even the same texts.
        const quint64 generation = MessageTableGeneration();
        MessageTable.Assign(c.Texts);
        EXPECT_EQ(MessageTableGeneration(), generation + 1);
        // A table whose texts are all empty counts as no language, and then a lookup falls back to
        // the key. One filled text is enough to count as loaded; from then on an empty text is
        // returned as empty and its key is no longer shown.
        EXPECT_EQ(MessageTable.Loaded(), c.Loaded);
        EXPECT_EQ(MessageTable[msgOK], c.OK);
        EXPECT_EQ(MessageTable[msgActivityTips], c.ActivityTips);
        EXPECT_EQ(MessageTable.HasText(msgOK), c.HasOK);
        EXPECT_FALSE(MessageTable.HasText(msgActivityTips));
        // The texts as assigned come back, so a saved table is put back as it was.
        EXPECT_EQ(MessageTable.Strings(), c.Texts);
        // Without a language the format string is the key itself, which has no placeholder, so the
        // value a.zv appears nowhere. In the loaded table this text is empty, and so is the
        // result.
        EXPECT_EQ(FormatMsg(msgFileIsBeingUsed, {"a.zv"}), c.Loaded ? QString() : QStringLiteral("FileIsBeingUsed"));
    }
    // This test runs without the fixture, so it has to put the shared table back itself.
    MessageTable.Assign(saved);
}

// ---- list, config and loader ------------------------------------------------------------

TEST_F(LanguageFixture, ListFromFile)
{
    auto &m = NewManager();
    auto *list = m.ListLoader();
    EXPECT_FALSE(list->CheckLanguageExist("English")); // nothing loaded yet
    EXPECT_EQ(Keys(list->GetApplyLanguages()), QStringList({"English", "Chinese", "ChineseTraditional"}));
    EXPECT_TRUE(list->CheckLanguageExist("English"));
    EXPECT_THROW(list->GetLanguageID("Deutsch"), EZvException);

    // Of these four rows only Deutsch adds a language, even though its element is called lang. "
    // Chinese " is trimmed, matches a built-in key and loses to it, display name included. The
    // empty key is dropped, and so is ../evil: a key becomes a file name in the language folder,
    // so it may not lead out of it.
    WriteList(R"(<languages><language langKey=" Chinese " langDisplay="dup"/><lang langKey="Deutsch" langDisplay=" Deutsch "/>
                 <language langKey="../evil" langDisplay="x"/><language langKey="" langDisplay="empty"/></languages>)");
    TLanguageManager &fresh = NewManager();
    const auto langs = fresh.LanguageList();
    EXPECT_EQ(Keys(langs), QStringList({"English", "Chinese", "ChineseTraditional", "Deutsch"}));
    EXPECT_EQ(langs[1].LangDisplay, QStringLiteral("简体中文"));
    EXPECT_EQ(langs[3].LangDisplay, QStringLiteral("Deutsch"));
    // English is in the full list but not in this one.
    EXPECT_EQ(Keys(fresh.ApplyLanugageList()), QStringList({"Chinese", "ChineseTraditional", "Deutsch"}));
}

TEST_F(LanguageFixture, MalformedListGivesBuiltInsAndRetries)
{
    WriteList("<languages><language langKey='X'>");
    auto &m = NewManager();
    EXPECT_EQ(Keys(m.LanguageList()), QStringList({"English", "Chinese", "ChineseTraditional"}));
    EXPECT_TRUE(zvtest::ReadAll(CurrentLogFileName()).contains("TLanguageIDLoader.GetLanguages "));
    // The fallback to the built-in languages is not kept as a final result: the same manager reads
    // the file again at the next call, so a mended list is seen without a new start.
    WriteList("<languages><language langKey='Deutsch' langDisplay='D'/></languages>");
    EXPECT_EQ(Keys(m.LanguageList()).last(), QStringLiteral("Deutsch"));
}

TEST_F(LanguageFixture, SaveListWritesOnlyAddedLanguages)
{
    auto &m = NewManager();
    // Built-in languages are left out by their key, whatever display name comes with them, as "c"
    // for Chinese shows. The loader supplies them itself even when there is no file.
    m.ListLoader()->SaveLanguageTypes({{"English", "English"}, {"Deutsch", "Deutsch"}, {"Chinese", "c"}});
    const QByteArray xml = zvtest::ReadAll(GetLanguageDir() + "/language.xml");
    EXPECT_TRUE(xml.contains("<languages>"));
    EXPECT_TRUE(xml.contains(R"(<language langKey="Deutsch" langDisplay="Deutsch" />)")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("English"));
    EXPECT_FALSE(xml.contains("Chinese"));
}

TEST_F(LanguageFixture, ConfigRoundTripAndErrors)
{
    TLanguageConfig config;
    EXPECT_EQ(config.GetDefaultLanguageID(), TZorvLanguageID());
    config.SaveDefaultLanguage({"Deutsch", QStringLiteral("Deutsch ü")});
    EXPECT_EQ(config.GetDefaultLanguageID(), (TZorvLanguageID{"Deutsch", QStringLiteral("Deutsch ü")}));
    // A folder where the file should be: nothing raises, the failure is logged.
    QFile::remove(GetConfigDir() + "/language.ini");
    QDir().mkpath(GetConfigDir() + "/language.ini");
    config.SaveDefaultLanguage({"Chinese", "c"});
    EXPECT_EQ(config.GetDefaultLanguageID(), TZorvLanguageID());
    EXPECT_TRUE(zvtest::ReadAll(CurrentLogFileName()).contains("TLanguageConfig.SaveDefaultLanguage"));
}

TEST_F(LanguageFixture, LoaderConvertsEscapesAndIgnoreMarker)
{
    // The doubled backslashes put the four characters \r\n into the file as plain text, not a line
    // break. The blanks around the marker check that it is recognised after trimming.
    WriteText(ResDir + "/LANGUAGE_ENGLISH",
              FullTable("en:", {{"TransToImageTips", "a\\r\\nb\\r\\nc"}, {"Yes", " __IgnoreDataValue__ "}}), Enc::Utf16Bom);
    auto &m = NewManager();
    m.LanguageList();
    const TZorvLanguageID en{"English", "English"};
    const TMessageStrings t = m.MessageLoader()->LoadLanguage(en, en);
    ASSERT_EQ(t.size(), ZorvMessageCount);
    EXPECT_EQ(t[msgOK], QStringLiteral("en:OK"));
    EXPECT_EQ(t[msgTransToImageTips], QStringLiteral("a\r\nb\r\nc"));
    EXPECT_EQ(t[msgYes], QString()); // counts as present, reads empty
    // This call gives the texts as stored: the escapes stay four characters each and the marker
    // stays visible. LoadLanguage resolves both, so the two results must not be mixed up when a
    // table is written back.
    const TMessageStrings origin = m.MessageLoader()->LoadOrignLanguage(en);
    EXPECT_EQ(origin[msgTransToImageTips], QStringLiteral("a\\r\\nb\\r\\nc"));
    EXPECT_EQ(origin[msgYes], QStringLiteral("__IgnoreDataValue__"));
    // A language with neither a built-in table nor a file raises; it does not come back as a table
    // of empty texts.
    EXPECT_THROW(m.MessageLoader()->LoadOrignLanguage({"Deutsch", "D"}), EZvException);
}

TEST_F(LanguageFixture, AddedLanguageFallsBackAndListsMissingKeys)
{
    std::map<QString, QString> dropped;
    QStringList expectedMissing;
    // Drops every second key, starting with OK at index 0, and collects the report line expected
    // for each in the same order.
    for (int i = 0; i < ZorvMessageCount; i += 2) {
        dropped[ZorvMessageKeys[i]] = QString();
        expectedMissing << QStringLiteral("关键字:  %1 缺失").arg(ZorvMessageKeys[i]);
    }
    dropped["Cancel"] = "  "; // blank value counts as missing
    // The report follows the order of the identifiers. Cancel has index 1 and so stands between
    // the dropped keys 0 and 2, which makes its line the second one.
    expectedMissing.insert(1, QStringLiteral("关键字:  Cancel 缺失"));
    WriteText(GetLanguageDir() + "/Deutsch.ini", FullTable("de:", dropped), Enc::Utf8);
    WriteList("<languages><language langKey='Deutsch' langDisplay='Deutsch'/></languages>");

    auto &m = NewManager();
    ASSERT_TRUE(m.LoadDefaultLanguage()); // Chinese
    // Gaps do not stop an added language: the switch succeeds, the missing texts are filled in and
    // a window lists them. A built-in table with a gap fails instead, as the next test shows.
    ASSERT_TRUE(m.SwitchLanguage(QStringLiteral("Deutsch")));
    EXPECT_EQ(MessageTable[msgOK], QStringLiteral("中:OK"));        // dropped: from the fallback
    EXPECT_EQ(MessageTable[msgCancel], QStringLiteral("中:Cancel"));
    EXPECT_EQ(MessageTable[msgNo], QStringLiteral("de:No"));
    ASSERT_EQ(Display.Windows.size(), 1);
    // The window is recorded as one string with its parts joined by "|": the title, the message
    // and the list of missing keys.
    const QStringList parts = Display.Windows[0].split(QLatin1Char('|'));
    EXPECT_EQ(parts[0], QStringLiteral("字符串资源缺失"));
    EXPECT_EQ(parts[1], QStringLiteral("获取Zorvane所需要的字符串资源失败，以下字符串资源缺失："));
    QString expected = expectedMissing.join("\r\n") + "\r\n";
    EXPECT_EQ(parts[2], expected);
}

TEST_F(LanguageFixture, BuiltInTableWithMissingKeysFails)
{
    WriteText(ResDir + "/LANGUAGE_CHINESE", FullTable(QStringLiteral("中:"), {{"Help", QString()}}), Enc::Utf16Bom);
    auto &m = NewManager();
    EXPECT_FALSE(m.LoadDefaultLanguage());
    ASSERT_EQ(Display.Windows.size(), 1);
    EXPECT_TRUE(Display.Windows[0].endsWith(QStringLiteral("关键字:  Help 缺失\r\n")));
    // A failed load leaves the manager as it was created: no current language, the English locale
    // it starts with, and no announcement.
    EXPECT_TRUE(m.CurrentLanguageID().LangKey.isEmpty());
    EXPECT_EQ(m.CurrentLocale(), mslEnglish);
    EXPECT_EQ(Broadcasts, 0);
}

TEST_F(LanguageFixture, SaveOriginLanguageRoundTrips)
{
    auto &m = NewManager();
    m.LanguageList();
    const TZorvLanguageID cn{"Chinese", "c"};
    TMessageStrings origin = m.MessageLoader()->LoadOrignLanguage(cn);
    // A real line break inside a text has to be written as an escape, because a raw CR LF would
    // end the row and cut the value short.
    origin[msgOK] = QStringLiteral("行一\r\n行二");
    ASSERT_TRUE(m.MessageLoader()->SaveOriginLanguage({"Mine", "m"}, origin));
    const QByteArray bytes = zvtest::ReadAll(GetLanguageDir() + "/Mine.ini");
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    TPropertyFileReader r;
    r.LoadFromBytes(bytes);
    EXPECT_EQ(r.Names(0), QStringLiteral("OK"));
    EXPECT_EQ(r.Count(), ZorvMessageCount);
    // The plain reader does not resolve escapes, so this compares the text in the form it has in
    // the file.
    EXPECT_EQ(r.Values("OK"), QStringLiteral("行一\\r\\n行二"));
    EXPECT_EQ(r.Values("Cancel"), QStringLiteral("中:Cancel"));
    // A key that cannot be a file name is refused.
    EXPECT_FALSE(m.MessageLoader()->SaveOriginLanguage({"../x", "m"}, origin));
    // Joined to the language folder, ../x.ini would land one level higher, in the data folder, so
    // that is where a stray file is looked for.
    EXPECT_FALSE(QFile::exists(Data.Path() + "/x.ini"));
}

// ---- manager -------------------------------------------------------------------------------------

TEST_F(LanguageFixture, FirstStartIsChineseAndSavesIt)
{
    auto &m = NewManager();
    // English is only the starting value here; the load below sets the locale together with the
    // language.
    EXPECT_EQ(m.CurrentLocale(), mslEnglish);
    ASSERT_TRUE(m.LoadDefaultLanguage());
    EXPECT_EQ(m.CurrentLanguageID().LangKey, QStringLiteral("Chinese"));
    EXPECT_EQ(m.CurrentLocale(), mslChinese);
    EXPECT_EQ(MessageTable[msgCancel], QStringLiteral("中:Cancel"));
    EXPECT_EQ(TLanguageConfig().GetDefaultLanguageID().LangKey, QStringLiteral("Chinese"));
    EXPECT_EQ(Broadcasts, 1);
    EXPECT_EQ(Observed, 1);
    EXPECT_TRUE(Display.Texts.isEmpty());
}

TEST_F(LanguageFixture, SavedLanguageRules)
{
    // Of these saved keys only ChineseTraditional is taken up again. A saved English is not used
    // at a start, and an unlisted or empty key leads to Chinese as well.
    struct { const char *saved; const char *loaded; } cases[] = {
        {"English", "Chinese"}, {"ChineseTraditional", "ChineseTraditional"}, {"Nowhere", "Chinese"}, {"", "Chinese"},
    };
    for (const auto &c : cases) {
        SaveDefault(c.saved);
        auto &m = NewManager();
        ASSERT_TRUE(m.LoadDefaultLanguage()) << c.saved;
        EXPECT_EQ(m.CurrentLanguageID().LangKey, QString::fromLatin1(c.loaded)) << c.saved;
    }
    EXPECT_EQ(MessageTable[msgOK], QStringLiteral("中:OK"));
}

TEST_F(LanguageFixture, SwitchRules)
{
    auto &m = NewManager();
    ASSERT_TRUE(m.LoadDefaultLanguage());
    // The load has already announced its language once, so the counters are set back to see only
    // what the switches do.
    Broadcasts = Observed = 0;

    EXPECT_TRUE(m.SwitchLanguage(QStringLiteral("Chinese"))); // current: nothing announced
    EXPECT_EQ(Broadcasts, 0);
    EXPECT_EQ(Observed, 0);

    EXPECT_FALSE(m.SwitchLanguage(QStringLiteral("Klingon"))); // not listed: no message at all
    EXPECT_TRUE(Display.Texts.isEmpty());

    EXPECT_TRUE(m.SwitchLanguage(QStringLiteral("English")));
    EXPECT_EQ(MessageTable[msgOK], QStringLiteral("en:OK"));
    EXPECT_EQ(m.CurrentLocale(), mslChinese); // also for English
    EXPECT_EQ(Broadcasts, 1);
    EXPECT_EQ(Observed, 1);

    // A listed language whose file is missing: the box says so, nothing changes.
    WriteList("<languages><language langKey='Deutsch' langDisplay='D'/></languages>");
    auto &fresh = NewManager();
    // The last choice kept was English, which a start does not take up, so this manager begins
    // with Chinese and the failed switch below has to leave it there.
    ASSERT_TRUE(fresh.LoadDefaultLanguage());
    Broadcasts = 0;
    EXPECT_FALSE(fresh.SwitchLanguage(QStringLiteral("Deutsch")));
    ASSERT_EQ(Display.Texts.size(), 1);
    EXPECT_EQ(Display.Texts[0], QStringLiteral("语言文件未找到"));
    EXPECT_EQ(fresh.CurrentLanguageID().LangKey, QStringLiteral("Chinese"));
    EXPECT_EQ(MessageTable[msgOK], QStringLiteral("中:OK"));
    EXPECT_EQ(Broadcasts, 0);

    // A record not in the list raises inside and is shown.
    EXPECT_FALSE(fresh.SwitchLanguage(TZorvLanguageID{"Klingon", "K"}));
    EXPECT_EQ(Display.Texts.last(), QStringLiteral("关键字:  Klingon 缺失"));
}

TEST_F(LanguageFixture, EverySwitchIsKeptForTheNextStartWithTheFilesOtherSettings)
{
    WriteText(GetConfigDir() + "/language.ini", "[Other]\r\nkept=yes\r\n[Default]\r\nlangKey=Chinese\r\n", Enc::Utf8);
    auto &m = NewManager();
    ASSERT_TRUE(m.LoadDefaultLanguage());
    // Each step goes to a language other than the current one, beginning from Chinese, because a
    // switch to the current language does nothing and would prove nothing here.
    for (const char *key : {"English", "ChineseTraditional", "Chinese", "ChineseTraditional"}) {
        ASSERT_TRUE(m.SwitchLanguage(QString::fromLatin1(key))) << key;
        // The event loop has not run yet, so a new TLanguageConfig has to see a choice that may
        // not be in the file so far.
        EXPECT_EQ(TLanguageConfig().GetDefaultLanguageID().LangKey, QString::fromLatin1(key)) << key;
    }
    // Written at the next turn of the event loop, without anybody asking for it.
    QCoreApplication::processEvents();
    // Reads the file itself, past TLanguageConfig, to show what has really reached the disk.
    TMemoryIniFile written;
    written.LoadFromFile(GetConfigDir() + "/language.ini");
    EXPECT_EQ(written.ReadString(QStringLiteral("Default"), QStringLiteral("langKey"), QString()),
              QStringLiteral("ChineseTraditional"));
    // The next start (a new manager) reads the last choice; nothing else is left in the folder.
    auto &next = NewManager();
    ASSERT_TRUE(next.LoadDefaultLanguage());
    EXPECT_EQ(next.CurrentLanguageID().LangKey, QStringLiteral("ChineseTraditional"));
    EXPECT_EQ(MessageTable[msgOK], QStringLiteral("繁:OK"));
    EXPECT_FALSE(QFile::exists(GetConfigDir() + "/language.ini.new"));
    TMemoryIniFile ini;
    ini.LoadFromFile(GetConfigDir() + "/language.ini");
    EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("kept"), QString()), QStringLiteral("yes"));
}

TEST_F(LanguageFixture, TheChoiceIsWrittenEvenWhenItsFolderWentAwaySinceTheStart)
{
    auto &m = NewManager();
    ASSERT_TRUE(m.LoadDefaultLanguage());
    // The write comes after the switch, so it has to make the config folder again and cannot count
    // on the one the start used. The data folder around it still exists, which sets this apart
    // from the next test.
    ASSERT_TRUE(QDir(GetConfigDir()).removeRecursively());
    ASSERT_TRUE(m.SwitchLanguage(QStringLiteral("English")));
    QCoreApplication::processEvents();
    TMemoryIniFile written;
    written.LoadFromFile(GetConfigDir() + "/language.ini");
    EXPECT_EQ(written.ReadString(QStringLiteral("Default"), QStringLiteral("langKey"), QString()), QStringLiteral("English"));
}

TEST_F(LanguageFixture, AChoiceWaitingWhenItsDataFolderIsRemovedNeverMakesTheFolderAgain)
{
    auto &m = NewManager();
    ASSERT_TRUE(m.LoadDefaultLanguage());
    QString removed;
    {
        // For the length of this block the variable names a second temporary folder, so the choice
        // made in it belongs there. At the closing brace the fixture's folder is in force again
        // and the second one is deleted while the choice is still waiting.
        ScopedDataDir gone;
        removed = gone.Path();
        ASSERT_TRUE(m.SwitchLanguage(QStringLiteral("ChineseTraditional")));
    }
    ASSERT_FALSE(QFileInfo::exists(removed));
    // Neither the next turn of the event loop nor the program's end writes it.
    QCoreApplication::processEvents();
    FlushLanguageChoice();
    EXPECT_FALSE(QFileInfo::exists(removed));
    // A choice whose folder is there is written as ever.
    ASSERT_TRUE(m.SwitchLanguage(QStringLiteral("Chinese")));
    FlushLanguageChoice();
    TMemoryIniFile written;
    written.LoadFromFile(GetConfigDir() + "/language.ini");
    EXPECT_EQ(written.ReadString(QStringLiteral("Default"), QStringLiteral("langKey"), QString()), QStringLiteral("Chinese"));
}

TEST_F(LanguageFixture, LocaleQueries)
{
    auto &m = NewManager();
    EXPECT_TRUE(m.IsDefaultLanguage("ChineseTraditional"));
    // Keys are compared with their case. An empty key is an error and raises, where an unknown one
    // simply gives false.
    EXPECT_FALSE(m.IsDefaultLanguage("chinese"));
    EXPECT_THROW(m.IsDefaultLanguage(QString()), EZvException);
    // This asks for the locale of a key, not for the current one: English gives mslEnglish here,
    // while CurrentLocale stays mslChinese even after a switch to English.
    EXPECT_EQ(m.GetLanguageLocale("English"), mslEnglish);
    EXPECT_EQ(m.GetLanguageLocale("ChineseTraditional"), mslChinese);
    EXPECT_THROW(m.GetLanguageLocale("Deutsch"), EZvException);
    EXPECT_EQ(m.GetDefaultLanguageListByLocale(mslChinese), QStringList({"Chinese", "ChineseTraditional"}));
}

namespace {
// Replaces only the list loader, with one that knows no language, to reach the start-up path that
// has nothing to choose from. GetLanguageID has no record to give and raises.
class TEmptyListFactory : public TTestFactory
{
public:
    using TTestFactory::TTestFactory;
    class TEmptyList : public ILanguageListLoader
    {
    public:
        QList<TZorvLanguageID> GetApplyLanguages() override { return {}; }
        void SaveLanguageTypes(const QList<TZorvLanguageID> &) override {}
        bool CheckLanguageExist(const QString &) const override { return false; }
        TZorvLanguageID GetLanguageID(const QString &) const override { RaiseUnknownError(); }
    };
    std::unique_ptr<ILanguageListLoader> CreateListLoader(ILanguageDefaultLocale *) override
    {
        return std::make_unique<TEmptyList>();
    }
};
} // namespace

TEST_F(LanguageFixture, EmptyLanguageListFailsStartUp)
{
    // The manager is a local one, so the fixture's Manager stays null and TearDown has no observer
    // to take off.
    TLanguageManager m(std::make_unique<TEmptyListFactory>(ResDir));
    EXPECT_FALSE(m.LoadDefaultLanguage());
    ASSERT_EQ(Display.Texts.size(), 1);
    EXPECT_EQ(Display.Texts[0], QStringLiteral("获取语言类型出错"));
}

TEST_F(LanguageFixture, BuiltInResourcesLoadWithTheProgramsFactory)
{
    TLanguageManager m(std::make_unique<TLanguageFactory>());
    ASSERT_TRUE(m.LoadDefaultLanguage());
    // value(0) is an empty string when no window was opened, so the message can be built in either
    // case; left(300) keeps a long list of missing keys readable.
    EXPECT_TRUE(Display.Windows.isEmpty()) << Display.Windows.value(0).left(300).toStdString();
    EXPECT_EQ(m.CurrentLanguageID().LangKey, QStringLiteral("Chinese"));
    ASSERT_TRUE(m.SwitchLanguage(QStringLiteral("English")));
    EXPECT_EQ(MessageTable[msgOK], QStringLiteral("OK"));
    EXPECT_EQ(MessageTable[msgProjectTypePersonal], QStringLiteral("Personal project"));
    ASSERT_TRUE(m.SwitchLanguage(QStringLiteral("ChineseTraditional")));
    // A key missing from a compiled-in table would have opened a window, so an empty record after
    // all three languages means that none had a gap.
    EXPECT_TRUE(Display.Windows.isEmpty());
}
