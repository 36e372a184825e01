/*
 * Checks the in-memory INI class by feeding it text and comparing what its read methods and
 * GetStrings give back. FromText supplies already decoded text, so parsing, lookup, typed values
 * and section listing are tested without any file. The last test goes through a real file and a
 * buffer, because byte signatures and decoding matter only there.
 */
#include <foundation/HalvikError.h>
#include <foundation/HalvikMemIniFile.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Splits the text into lines and hands them to SetStrings, so encoding detection plays no part.
TMemoryIniFile FromText(const QString &text)
{
    TMemoryIniFile ini;
    ini.SetStrings(ZvSplitLines(text));
    return ini;
}

} // namespace

TEST(MemIniFile, ParsingRules)
{
    // Mixes CR LF, LF and CR endings on purpose; each of them has to end a line. Names and values
    // are expected back without their surrounding spaces.
    TMemoryIniFile ini = FromText(QStringLiteral(
        "orphan=1\r\n"
        "[ Messages ]\r\n"
        "  key  =  some value  \r\n"
        "; comment=1\r\n"
        "\t\r\n"
        "bare line\n"
        "Eq=a=b\r"
        "[other]\r\n"
        "x=1\r\n"
        "[messages]\r\n"
        "key=hidden\r\n"));
    QStringList sections;
    ini.ReadSections(sections);
    // Both spellings are listed, although a lookup that ignores case only reaches the first.
    EXPECT_EQ(sections, QStringList({"Messages", "other", "messages"}));
    EXPECT_EQ(ini.ReadString("MESSAGES", "KEY", "d"), QStringLiteral("some value")); // first section wins
    // Only the first equals sign separates key from value.
    EXPECT_EQ(ini.ReadString("Messages", "Eq", "d"), QStringLiteral("a=b"));
    EXPECT_EQ(ini.ReadString("Messages", "orphan", "d"), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString("Messages", "comment", "d"), QStringLiteral("d"));
    QStringList keys;
    ini.ReadSection("Messages", keys);
    // A line without an equals sign has no key, so it is missing here but kept by
    // ReadSectionValues below.
    EXPECT_EQ(keys, QStringList({"key", "Eq"}));
    QStringList values;
    ini.ReadSectionValues("Messages", values);
    EXPECT_EQ(values, QStringList({"key=some value", "bare line", "Eq=a=b"}));

    EXPECT_TRUE(FromText(QStringLiteral("only=line")).CaseSensitive() == false);
    QStringList none;
    FromText(QStringLiteral("only=line")).ReadSections(none);
    EXPECT_TRUE(none.isEmpty()); // no header: no sections
}

TEST(MemIniFile, CaseSensitivity)
{
    TMemoryIniFile ini = FromText(QStringLiteral("[S]\nKey=1\n"));
    EXPECT_EQ(ini.ReadString("s", "key", "d"), QStringLiteral("1"));
    // Takes effect on content that is already loaded. From here on the section name and the key
    // must both match exactly, as the two failing lookups show.
    ini.SetCaseSensitive(true);
    EXPECT_EQ(ini.ReadString("s", "Key", "d"), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString("S", "key", "d"), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString("S", "Key", "d"), QStringLiteral("1"));
}

TEST(MemIniFile, WriteEraseDeleteAndSave)
{
    TMemoryIniFile ini;
    ini.WriteString("A", "k", "1");
    ini.WriteString("B", "k", "2");
    ini.WriteString("a", "K", "3"); // replaces in place
    ini.WriteString("A", "n", "4");
    QStringList lines;
    ini.GetStrings(lines);
    // The overwritten key keeps its position but takes the new spelling K, while the section
    // header stays as first written. An empty line follows each section.
    EXPECT_EQ(lines, QStringList({"[A]", "K=3", "n=4", "", "[B]", "k=2", ""}));
    ini.DeleteKey("A", "k");
    ini.DeleteKey("A", "missing");
    ini.EraseSection("b");
    ini.EraseSection("missing");
    // The list is reused: GetStrings replaces its old content and does not append.
    ini.GetStrings(lines);
    EXPECT_EQ(lines, QStringList({"[A]", "n=4", ""}));

    // Header only: the section does not count as existing.
    TMemoryIniFile empty = FromText(QStringLiteral("[Empty]\n[Full]\nx=1\n"));
    EXPECT_FALSE(empty.SectionExists("Empty"));
    EXPECT_TRUE(empty.SectionExists("full"));
    EXPECT_TRUE(empty.ValueExists("Full", "X"));
    EXPECT_FALSE(empty.ValueExists("Full", "y"));
}

TEST(MemIniFile, TypedValues)
{
    TMemoryIniFile ini = FromText(QStringLiteral(
        "[T]\nhex=0x1F\nHEX=0X1f\nbare=0x\nbad=12abc\nneg=-5\nb1=1\nb2=True\nb0=0\nf=2.5\nfc=2,5\nt=13:45:07\n"));
    // 0x1F is 16 + 15 = 31. A prefix without digits and a number with trailing letters yield the
    // default, not a partial result such as 12.
    struct { const char *key; int def; int expected; } ints[] = {
        {"hex", 0, 31}, {"bare", 7, 7}, {"bad", 7, 7}, {"neg", 0, -5}, {"missing", 9, 9},
    };
    for (const auto &c : ints)
        EXPECT_EQ(ini.ReadInteger("T", c.key, c.def), c.expected) << c.key;
    EXPECT_TRUE(ini.ReadBool("T", "b1", false));
    EXPECT_FALSE(ini.ReadBool("T", "b2", false)); // only numbers count
    EXPECT_TRUE(ini.ReadBool("T", "b2", true));
    EXPECT_FALSE(ini.ReadBool("T", "b0", true));
    EXPECT_EQ(ini.ReadFloat("T", "f", 0), 2.5);
    // The decimal separator is a point; "2,5" does not parse, so the default -1 comes back.
    EXPECT_EQ(ini.ReadFloat("T", "fc", -1), -1);
    EXPECT_EQ(ini.ReadTime("T", "t", QTime()), QTime(13, 45, 7));
    EXPECT_EQ(ini.ReadTime("T", "bad", QTime(1, 2, 3)), QTime(1, 2, 3));

    ini.WriteBool("W", "b", true);
    ini.WriteInteger("W", "i", -7);
    ini.WriteFloat("W", "f", static_cast<double>(0.1f));
    ini.WriteTime("W", "t", QTime(9, 5, 0));
    QStringList values;
    ini.ReadSectionValues("W", values);
    // Booleans are stored as 1, doubles with 15 significant digits and times with two digits per
    // part.
    EXPECT_EQ(values, QStringList({"b=1", "i=-7", "f=0.100000001490116", "t=09:05:00"}));
}

TEST(MemIniFile, SectionNamesAndSubSections)
{
    TMemoryIniFile ini = FromText(QStringLiteral(
        "[Root]\na=1\n[Root\\One]\na=1\n[Root\\One\\Deep]\na=1\n[root\\Two]\na=1\n[Other]\na=1\n"));
    QStringList names;
    // Lists the named section itself and everything below it, at any depth. The match ignores
    // case, but names come back in their stored spelling.
    ini.ReadSections(QStringLiteral("root"), names);
    EXPECT_EQ(names, QStringList({"Root", "Root\\One", "Root\\One\\Deep", "root\\Two"}));
    // Names are relative to the parent, and without the third argument only direct children
    // appear, so One\Deep is left out.
    ini.ReadSubSections(QStringLiteral("Root"), names);
    EXPECT_EQ(names, QStringList({"One", "Two"}));
    ini.ReadSubSections(QStringLiteral("Root"), names, true);
    EXPECT_EQ(names, QStringList({"One", "One\\Deep", "Two"}));
    // An empty parent stands for the top level, so only names without a backslash remain.
    ini.ReadSubSections(QString(), names);
    EXPECT_EQ(names, QStringList({"Root", "Other"}));
}

TEST(MemIniFile, Utf16RoundTripKeepsChinese)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lang.ini");
    TMemoryIniFile out(TIniEncoding::Utf16LE);
    out.WriteString("Messages", "OK", QStringLiteral("确定"));
    out.WriteString("Messages", "Cancel", QStringLiteral("取消 ü"));
    out.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The signature FF FE is followed by two-byte units, low byte first. The explicit length 6 is
    // needed because the literal contains zero bytes.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE[\0M\0", 6))) << bytes.left(8).toHex().toStdString();

    TMemoryIniFile in; // detects the signature
    in.LoadFromFile(path);
    EXPECT_EQ(in.ReadString("Messages", "OK", ""), QStringLiteral("确定"));
    EXPECT_EQ(in.ReadString("Messages", "Cancel", ""), QStringLiteral("取消 ü"));

    // Without a signature the text is UTF-8.
    QBuffer buf;
    buf.setData(QStringLiteral("[S]\nk=中\n").toUtf8());
    buf.open(QIODevice::ReadOnly);
    TMemoryIniFile plain;
    plain.LoadFromStream(buf);
    EXPECT_EQ(plain.ReadString("S", "k", ""), QStringLiteral("中"));

    // A missing file is reported by an exception, not treated as an empty INI.
    EXPECT_THROW(plain.LoadFromFile(dir.filePath("missing.ini")), EHalvikError);
}
