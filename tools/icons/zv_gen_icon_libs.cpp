// Builds the program's icon libraries (".zvi2" archives) from the pinned icon
// sets that configuration installed, as manifest.tsv lists them:
//
//   zv-gen-icon-libs --sources NODE_MODULES --root SOURCE_DIR --out DIR
//   zv-gen-icon-libs --sources NODE_MODULES --root SOURCE_DIR --check
//
// Every run first checks the manifest against the installed packages (version
// and SHA-256 of every source file), so a changed package never slips a
// different drawing under a code point that stored pages already use. --check
// stops there. Nothing is written unless every library builds; the folder is
// replaced as a whole.
#include <document/ZipFileEx.h>
#include <foundation/HalvikError.h>
#include <foundation/USysUtils.h>

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

// One line of manifest.tsv. Package is either "zorvane", for a drawing kept in this source tree,
// or a package name and its version joined by "@"; SourcePath and CheckManifest both branch on
// that.
struct TRow
{
    // main fills these by position from columns 0 to 8, so the order here must stay the column
    // order of the manifest.
    QString Library, Entry, Code, Package, Source, Sha, Group, En, Zh;
};

// One archive to build. File is matched against the Library column of the manifest and is also the
// path of the archive below the output folder, without ".zvi2". Png decides whether the entries
// are stored as rendered pictures or as SVG text.
struct TLibrary
{
    QString File;
    QString Name; // glyph family; empty for picture libraries
    QString Charge, Sort;
    bool Png = false;
};

// Every library declares the same groups, in this order (key = English title).
const struct {
    // Written twice for each group, as its name attribute and as its enUS title, so changing a key
    // changes both.
    const char *Key;
    int Priority;
    const char *Zh;
} KGroups[] = {
    {"Symbol", 0, "符号"},       {"Direction/Arrow", 5, "方向/箭头"}, {"People/Body", 3, "人/身体"},
    {"Life", 2, "生活"},         {"Edit", 4, "编辑"},                 {"Office", 3, "办公"},
    {"Sport", 1, "体育"},        {"Shape", 5, "形状"},                {"Gesture", 5, "手势"},
    {"Business", 3, "商业"},     {"Nature", 2, "自然"},               {"Computer/Hardware", 4, "电脑/硬件"},
    {"Multi-media", 4, "多媒体"}, {"Network/App", 3, "网络/软件"},     {"Logo", 4, "Logo"},
    {"File", 4, "文件"},         {"Emotion", 5, "表情"},              {"Number", 6, "数字"},
    {"Letter", 6, "字母"},
};

// Each library here needs at least one manifest row, or Generate fails. svg/zvLine and
// svg/zvLineMore carry the same glyph family, zvLine, and so are two archives of one family that
// differ in their sort type.
const TLibrary KLibraries[] = {
    {"wireframe/free", "", "CtFree", "StMostTop", true},
    {"wireframe/charge", "", "CtCharge", "StTop", true},
    {"svg/hkiconfontB", "hkiconfontB", "CtFree", "StMostTop", false},
    {"svg/zvLine", "zvLine", "CtFree", "StMostTop", false},
    {"svg/zvLineMore", "zvLine", "CtFree", "StTop", false},
    {"svg/zvFill", "zvFill", "CtFree", "StMostTop", false},
    {"svg/zvSharp", "zvSharp", "CtFree", "StTop", false},
    {"svg/zvSharpFill", "zvSharpFill", "CtFree", "StTop", false},
    {"svg/zvRound", "zvRound", "CtFree", "StTop", false},
    {"svg/zvRoundLine", "zvRoundLine", "CtFree", "StTop", false},
};

// The licence of each icon set, as the package ships it.
const struct {
    // Package is the name without a version, File is the path inside the package and Target is the
    // name below LICENSES. The targets must differ, because QFile::copy does not overwrite.
    const char *Package, *File, *Target;
} KLicences[] = {
    {"@tabler/icons", "LICENSE", "tabler-icons.LICENSE.txt"},
    {"bootstrap-icons", "LICENSE", "bootstrap-icons.LICENSE.txt"},
    {"@mdi/svg", "LICENSE", "mdi-svg.LICENSE.txt"},
};

// Archives carry a fixed time, so the same manifest always gives the same bytes.
constexpr quint32 KDosTime = (quint32(2024 - 1980) << 25) | (1u << 21) | (1u << 16);
// Width and height in pixels of the pictures stored in the Png libraries.
constexpr int KPngSide = 64;

// Ends the run by way of the catch in main, which prints the text and returns 1. Being noreturn,
// it may stand as the last statement of a function that returns a value, as in Draw.
[[noreturn]] void Fail(const QString &AText)
{
    throw EZvException(AText);
}

QByteArray ReadFile(const QString &APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1").arg(APath));
    return f.readAll();
}

// Reads a tab-separated table, leaving out empty lines and lines that start with "#". A line with
// another number of columns stops the run, so callers may index every column without checking.
QList<QStringList> ReadTable(const QString &APath, int AColumns)
{
    QList<QStringList> rows;
    const QList<QByteArray> lines = ReadFile(APath).split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Empty parts are kept, so a blank cell still counts as a column: nine columns always mean
        // eight tabs.
        const QStringList cols = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (cols.size() != AColumns)
            Fail(QStringLiteral("%1: %2 columns expected: %3").arg(APath).arg(AColumns).arg(QString::fromUtf8(line)));
        rows.append(cols);
    }
    return rows;
}

// Double quotes are escaped along with the angle brackets and the ampersand, so the result fits
// both between tags and inside the double-quoted attributes that Index writes.
QString Escape(const QString &AText)
{
    return AText.toHtmlEscaped();
}

/** The word in pinyin: each Chinese character's syllable, every other character lower-cased. */
QString CharacterPinyin(const QString &AWord)
{
    QString pinyin;
    // Goes by whole code points, so a character that takes two UTF-16 units is looked up once and
    // not as two halves.
    for (const char32_t c : AWord.toUcs4()) {
        const QLatin1String syllable = GetPinyinSyllable(c);
        pinyin += syllable.isEmpty() ? QString::fromUcs4(&c, 1).toLower() : QString(syllable);
    }
    return pinyin;
}

/** The words whose characters' own syllables read them wrongly (地图 is "ditu", though 地 alone
 *  reads "de"): words.tsv's third column, a reading per Chinese word, empty where the
 *  characters read the word rightly. A reading the characters give already is refused, so the
 *  column never copies the syllable table. */
QHash<QString, QString> ReadReadings(const QString &APath)
{
    // Keyed by the Chinese word alone, not by its line: when a word has readings on several lines,
    // the last one read counts for every icon that uses the word.
    QHash<QString, QString> readings;
    const QList<QByteArray> lines = ReadFile(APath).split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList c = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (c.size() != 2 && c.size() != 3)
            Fail(QStringLiteral("%1: 2 or 3 columns expected: %2").arg(APath, QString::fromUtf8(line)));
        // The third column is optional as a whole; without it, each word of the line is spelled by
        // CharacterPinyin when Index asks for it.
        if (c.size() == 2 || c[2].isEmpty())
            continue;
        const QStringList zh = c[1].split(QLatin1Char(','));
        const QStringList py = c[2].split(QLatin1Char(','));
        // Words and readings are paired by position, and empty parts count. For two words of which
        // only the first needs a reading, the column is "ditu,": it splits into "ditu" and an
        // empty part, two against two.
        if (zh.size() != py.size())
            Fail(QStringLiteral("words.tsv: %1 has %2 Chinese words but %3 readings").arg(c[0]).arg(zh.size()).arg(py.size()));
        for (int i = 0; i < zh.size(); ++i) {
            if (py[i].isEmpty())
                continue;
            // For 地图 the characters give "de" and then the syllable of 图, which differs from
            // "ditu", so that reading is accepted.
            if (py[i] == CharacterPinyin(zh[i]))
                Fail(QStringLiteral("words.tsv: the reading %1 of %2 is what its characters give: leave it out").arg(py[i], zh[i]));
            readings.insert(zh[i], py[i]);
        }
    }
    return readings;
}

QString SourcePath(const TRow &ARow, const QString &ASources, const QString &ARoot)
{
    if (ARow.Package == QLatin1String("zorvane"))
        return QDir(ARoot).filePath(ARow.Source);
    const QString package = ARow.Package.left(ARow.Package.lastIndexOf(QLatin1Char('@')));
    return QDir(ASources).filePath(package + QLatin1Char('/') + ARow.Source);
}

/** Every mismatch between the manifest and the installed packages, one line each. */
QStringList CheckManifest(const QList<TRow> &ARows, const QString &ASources, const QString &ARoot)
{
    // Mismatches are collected and not thrown, so one run reports them all.
    QStringList problems;
    // Installed version by package name, so each package.json is read once however many icons the
    // package supplies.
    QHash<QString, QString> versions;
    for (const TRow &r : ARows) {
        if (r.Package != QLatin1String("zorvane")) {
            const int at = r.Package.lastIndexOf(QLatin1Char('@'));
            const QString package = r.Package.left(at);
            if (!versions.contains(package)) {
                // A package.json that cannot be opened, or that has no version, is remembered as
                // an empty version. It then fails the comparison below like any other wrong
                // version.
                QFile f(QDir(ASources).filePath(package + QStringLiteral("/package.json")));
                versions.insert(package, f.open(QIODevice::ReadOnly)
                                             ? QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("version")).toString()
                                             : QString());
            }
            if (versions.value(package) != r.Package.mid(at + 1)) {
                // The text names only the package, so every row of that package yields the same
                // line and removeDuplicates leaves one. The files of such a package are not
                // hashed, which keeps the report from listing each icon as well.
                problems << QStringLiteral("%1: %2 is installed as version \"%3\"").arg(r.Package, package, versions.value(package));
                continue;
            }
        }
        QFile f(SourcePath(r, ASources, ARoot));
        if (!f.open(QIODevice::ReadOnly)) {
            problems << QStringLiteral("%1 %2: %3 is missing").arg(r.Library, r.Entry, f.fileName());
            continue;
        }
        // toHex gives lower-case digits and the comparison is case-sensitive, so the manifest must
        // hold its hashes in lower case.
        const QString sha = QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
        if (sha != r.Sha)
            problems << QStringLiteral("%1 %2: %3 changed").arg(r.Library, r.Entry, r.Source);
    }
    problems.removeDuplicates();
    return problems;
}

/** Glyphs draw in black: the program colours them itself. */
QByteArray GlyphSvg(const QByteArray &ASource)
{
    QByteArray svg = ASource;
    svg.replace("currentColor", "#000000");
    return svg;
}

// Renders the SVG into a transparent square and returns it as soon as one pixel is not fully
// transparent. A file that cannot be parsed, or that leaves the square empty, stops the run; AWhat
// names the icon in the message.
QImage Draw(const QByteArray &ASvg, int ASide, const QString &AWhat)
{
    QSvgRenderer renderer(ASvg);
    if (!renderer.isValid())
        Fail(QStringLiteral("%1 is no drawable SVG").arg(AWhat));
    QImage img(ASide, ASide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill, leftovers could show in the picture
    // or pass for a drawing in the scan below.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
    // Ends painting before the pixels are read and the image is returned.
    p.end();
    // Only alpha is tested, so a white drawing counts as a drawing too.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0)
                return img;
    Fail(QStringLiteral("%1 draws nothing").arg(AWhat));
}

QByteArray Png(const QImage &AImage)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    AImage.save(&b, "PNG");
    return bytes;
}

// Builds index.xml, which describes the library, the groups and the search words of each icon. An
// item's id is the manifest's Entry, the same name under which WriteLibrary stores the drawing,
// and that ties the two together.
QByteArray Index(const TLibrary &ALib, const QList<const TRow *> &ARows, const QHash<QString, QString> &APinyin)
{
    // The text starts with U+FEFF, which toUtf8 turns into the three-byte UTF-8 byte order mark at
    // the head of the file.
    QString xml = QStringLiteral("\xFEFF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Assets>\n  <params");
    if (!ALib.Name.isEmpty())
        xml += QStringLiteral(" Name=\"%1\"").arg(Escape(ALib.Name));
    xml += QStringLiteral(" LibType=\"LtIcon\" Charge=\"%1\" OwnerType=\"CtSystem\" SortType=\"%2\" SkinType=\"%3\"/>\n  <groups>\n")
               .arg(ALib.Charge, ALib.Sort, ALib.Png ? QStringLiteral("McWireframe") : QStringLiteral("ptSvg"));
    for (const auto &g : KGroups)
        xml += QStringLiteral("    <group name=\"%1\" priority=\"%2\"><zhCN>%3</zhCN><enUS>%1</enUS></group>\n")
                   .arg(Escape(QString::fromUtf8(g.Key)))
                   .arg(g.Priority)
                   .arg(QString::fromUtf8(g.Zh));
    xml += QStringLiteral("  </groups>\n  <items>\n");
    for (const TRow *r : ARows) {
        // Pinyin spellings of the Chinese search words: the reading from words.tsv where there is
        // one, otherwise the one put together from the characters. A row without Chinese words
        // gets an empty zhSpell.
        QStringList spell;
        for (const QString &zh : r->Zh.split(QLatin1Char(','), Qt::SkipEmptyParts))
            spell << APinyin.value(zh, CharacterPinyin(zh));
        // Different words can sound alike; their common spelling is listed once.
        spell.removeDuplicates();
        // All five values go into one arg call, which replaces them in a single pass. In chained
        // calls, a "%1" inside a search word would be taken for a placeholder.
        xml += QStringLiteral("    <item id=\"%1\"><group>%2</group><searchKey><zhCN>%3</zhCN><enUS>%4</enUS>"
                              "<zhSpell>%5</zhSpell></searchKey></item>\n")
                   .arg(Escape(r->Entry), Escape(r->Group), Escape(r->Zh), Escape(r->En), Escape(spell.join(QLatin1Char(','))));
    }
    xml += QStringLiteral("  </items>\n</Assets>\n");
    return xml.toUtf8();
}

// Writes one archive: a drawing per row in manifest order, then index.xml. Any Fail on the way
// leaves it unfinished, which is why it is written in the ".new" folder.
void WriteLibrary(const QString &APath, const TLibrary &ALib, const QList<const TRow *> &ARows, const QString &ASources,
                  const QString &ARoot, const QHash<QString, QString> &APinyin)
{
    TZipFileEx zip;
    zip.SetUTF8Support(true);
    zip.Open(APath, zmWrite);
    for (const TRow *r : ARows) {
        const QByteArray source = ReadFile(SourcePath(*r, ASources, ARoot));
        const QByteArray glyph = GlyphSvg(source);
        const QString what = r->Library + QLatin1Char(' ') + r->Entry;
        // Glyph libraries store the SVG text and not this image, but each glyph is still drawn, at
        // 32 pixels, so that a broken or blank one stops the run.
        const QImage drawn = Draw(glyph, ALib.Png ? KPngSide : 32, what);
        // KDosTime has the DOS layout of year since 1980, month and day in its upper half: 44, 1
        // and 1 stand for 1 January 2024, and the zero lower half for midnight.
        zip.AddWithTime(ALib.Png ? Png(drawn) : glyph, r->Entry, zcDeflate, KDosTime);
    }
    zip.AddWithTime(Index(ALib, ARows, APinyin), QStringLiteral("index.xml"), zcDeflate, KDosTime);
    zip.Close();
}

// Puts together the whole output folder: the archives, the licences and a readme. It relies on
// main having run CheckManifest first, as it does not compare versions or hashes itself.
void Generate(const QList<TRow> &ARows, const QString &ASources, const QString &ARoot, const QString &AWords, const QString &AOut)
{
    // Read before the disk is touched, so a mistake in words.tsv stops the run with nothing built.
    const QHash<QString, QString> pinyin = ReadReadings(AWords);
    // Built beside the target and swapped in whole, so a failure leaves the old folder.
    const QString building = AOut + QStringLiteral(".new");
    // Clears what an interrupted run may have left; old licence files there would also make
    // QFile::copy fail.
    QDir(building).removeRecursively();
    QDir().mkpath(building + QStringLiteral("/wireframe"));
    QDir().mkpath(building + QStringLiteral("/svg"));
    QDir().mkpath(building + QStringLiteral("/LICENSES"));
    for (const TLibrary &lib : KLibraries) {
        // Points into ARows, which is not changed while the libraries are written, so the pointers
        // stay valid.
        QList<const TRow *> rows;
        for (const TRow &r : ARows)
            if (r.Library == lib.File)
                rows.append(&r);
        if (rows.isEmpty())
            Fail(QStringLiteral("the manifest lists no icon of %1").arg(lib.File));
        WriteLibrary(building + QLatin1Char('/') + lib.File + QStringLiteral(".zvi2"), lib, rows, ASources, ARoot, pinyin);
    }
    QString readme = QStringLiteral("The icon libraries are drawn from these icon sets; each keeps its licence:\n\n");
    for (const auto &l : KLicences) {
        const QString package = QString::fromUtf8(l.Package);
        // Ends as the Package value of the last matching row, name and version together, which is
        // what the readme prints. The "@" added to the prefix keeps a package whose name merely
        // begins the same from matching.
        QString version;
        for (const TRow &r : ARows)
            if (r.Package.startsWith(package + QLatin1Char('@')))
                version = r.Package;
        if (!QFile::copy(QDir(ASources).filePath(package + QLatin1Char('/') + QString::fromUtf8(l.File)),
                         building + QStringLiteral("/LICENSES/") + QString::fromUtf8(l.Target)))
            Fail(QStringLiteral("cannot copy the licence of %1").arg(package));
        readme += QStringLiteral("- %1: %2\n").arg(version, QString::fromUtf8(l.Target));
    }
    readme += QStringLiteral("- svg/hkiconfontB.zvi2: drawings of the Zorvane project\n");
    QFile r(building + QStringLiteral("/LICENSES/README.txt"));
    if (!r.open(QIODevice::WriteOnly) || r.write(readme.toUtf8()) < 0)
        Fail(QStringLiteral("cannot write %1").arg(r.fileName()));
    // Flushes and releases the file before its folder is renamed; Windows does not move a folder
    // that has an open file in it.
    r.close();
    // The rename does not replace a folder that already has content, so the old one has to go
    // first. By now every archive, licence and the readme has been written.
    QDir(AOut).removeRecursively();
    if (!QDir().rename(building, AOut))
        Fail(QStringLiteral("cannot move %1 to %2").arg(building, AOut));
}

} // namespace

// Returns 0 on success, 1 when the manifest does not match or building fails, and 2 for a wrong
// command line.
int main(int argc, char **argv)
{
    QString sources, root, out;
    bool check = false;
    // An option that takes a value is recognised only if another argument follows, so a trailing
    // "--out" ends up as an unknown argument. If an option is repeated, the last value counts.
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--check"))
            check = true;
        else if (i + 1 < argc && a == QLatin1String("--sources"))
            sources = QString::fromLocal8Bit(argv[++i]);
        else if (i + 1 < argc && a == QLatin1String("--root"))
            root = QString::fromLocal8Bit(argv[++i]);
        else if (i + 1 < argc && a == QLatin1String("--out"))
            out = QString::fromLocal8Bit(argv[++i]);
        else {
            std::fprintf(stderr, "zv-gen-icon-libs: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    // --out is required only for building; with --check it may be left out, and is ignored if
    // given.
    if (sources.isEmpty() || root.isEmpty() || (!check && out.isEmpty())) {
        std::fprintf(stderr, "usage: zv-gen-icon-libs --sources NODE_MODULES --root SOURCE_DIR (--out DIR | --check)\n");
        return 2;
    }
    try {
        const QString icons = QDir(root).filePath(QStringLiteral("tools/icons"));
        QList<TRow> rows;
        for (const QStringList &c : ReadTable(icons + QStringLiteral("/manifest.tsv"), 9))
            rows.append({c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]});
        // Runs ahead of both modes, so nothing is generated from sources that differ from the
        // manifest.
        const QStringList problems = CheckManifest(rows, sources, root);
        if (!problems.isEmpty()) {
            for (const QString &p : problems)
                std::fprintf(stderr, "zv-gen-icon-libs: %s\n", qPrintable(p));
            std::fprintf(stderr, "zv-gen-icon-libs: the installed icon sets differ from tools/icons/manifest.tsv "
                                 "(run tools/icons/gen_manifest.py after changing tools/icons/package.json)\n");
            return 1;
        }
        if (check) {
            std::printf("zv-gen-icon-libs: %lld icons match the installed icon sets\n", static_cast<long long>(rows.size()));
            return 0;
        }
        // words.tsv is read only on this path, so --check says nothing about its readings.
        Generate(rows, sources, root, icons + QStringLiteral("/words.tsv"), out);
        // The cast gives %lld the type it expects, whatever integer type QList uses for its size.
        std::printf("zv-gen-icon-libs: %lld icons written to %s\n", static_cast<long long>(rows.size()), qPrintable(out));
    } catch (const EZvException &e) {
        std::fprintf(stderr, "zv-gen-icon-libs: %s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
