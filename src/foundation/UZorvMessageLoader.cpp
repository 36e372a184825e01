#include "UZorvMessageLoader.h"

#include "HalvikError.h"
#include "HalvikFileReader.h"
#include "HalvikLogger.h"
#include "HalvikMemIniFile.h"
#include "HalvikSystemUtils.h"
#include "UMessageTable.h"
#include "UXmlNodeHelper.h"
#include "UZorvDataDirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QResource>
#include <QSaveFile>
#include <QTimer>

#include <cstdio>

namespace {

const QString IgnoreDataValue = QStringLiteral("__IgnoreDataValue__");

QString ConvertEscapes(QString text)
{
    return text.replace(QLatin1String("\\r\\n"), QLatin1String("\r\n"));
}

// Line breaks inside a value would end the line in the file.
QString EscapeLineBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\\r\\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\r\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r\\n"));
    return text;
}

QByteArray ReadAllOrThrow(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileNotFoundError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    return f.readAll();
}

} // namespace

QList<TZorvLanguageID> BuiltInLanguages()
{
    return {{QStringLiteral("English"), QStringLiteral("English")},
            {QStringLiteral("Chinese"), QStringLiteral("简体中文")},
            {QStringLiteral("ChineseTraditional"), QStringLiteral("繁體中文")}};
}

bool IsValidLanguageKey(const QString &AKey)
{
    static const QRegularExpression rx(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return rx.match(AKey).hasMatch();
}

QString GetLanguageErrorText(TZorvLanguageLocale ALocale, int AIndex)
{
    static const char *const english[] = {
        "Error loading default language.",
        "Error loading language type.",
        "Language file not found.",
        "String resource is missing",
        "Failed to load Zorvane string resource as the following resource is missing:",
        "Keyword: %s is missing",
    };
    static const char *const chinese[] = {
        "加载默认语言出错",
        "获取语言类型出错",
        "语言文件未找到",
        "字符串资源缺失",
        "获取Zorvane所需要的字符串资源失败，以下字符串资源缺失：",
        "关键字:  %s 缺失",
    };
    if (AIndex < 0 || AIndex > 5)
        RaiseUnknownError();
    return QString::fromUtf8(ALocale == mslChinese ? chinese[AIndex] : english[AIndex]);
}

QString GetLanguageErrorText(int AIndex)
{
    return GetLanguageErrorText(mslChinese, AIndex);
}

// ---- TLanguageListLoader ----------------------------------------------------------

TLanguageListLoader::TLanguageListLoader(ILanguageDefaultLocale *ADefaultLocale) : FDefaultLocale(ADefaultLocale)
{
    CheckTrue(ADefaultLocale != nullptr);
}

QString TLanguageListLoader::GetFileName() const
{
    return GetLanguageDir() + QStringLiteral("/language.xml");
}

QList<TZorvLanguageID> TLanguageListLoader::GetApplyLanguages()
{
    if (FLoaded)
        return FLanguages;
    const QList<TZorvLanguageID> builtIn = BuiltInLanguages();
    try {
        QList<TZorvLanguageID> list = builtIn;
        const QString path = GetFileName();
        if (QFileInfo::exists(path)) {
            pugi::xml_document doc;
            QString error;
            if (!XmlLoadFromBytes(doc, ReadAllOrThrow(path), &error))
                throw EHalvikError(QStringLiteral("Invalid language list \"%1\": %2").arg(path, error));
            for (pugi::xml_node n : doc.document_element().children()) {
                if (n.type() != pugi::node_element)
                    continue;
                const QString key = XmlGetAttrStr(n, "langKey").trimmed();
                // Keys become file names: anything else could never load.
                if (!IsValidLanguageKey(key))
                    continue;
                const bool known = std::any_of(list.begin(), list.end(),
                                               [&](const TZorvLanguageID &l) { return l.LangKey == key; });
                if (!known)
                    list.append({key, XmlGetAttrStr(n, "langDisplay").trimmed()});
            }
        }
        FLanguages = list;
        FLoaded = true;
        return FLanguages;
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TLanguageIDLoader.GetLanguages ") + ExceptionMessage(e));
    } catch (...) {
        WriteLog(QStringLiteral("TLanguageIDLoader.GetLanguages error."));
    }
    // The built-in languages stay usable; the file is read again next time.
    FLanguages = builtIn;
    return builtIn;
}

void TLanguageListLoader::SaveLanguageTypes(const QList<TZorvLanguageID> &ALanguageTypes)
{
    try {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("languages");
        for (const TZorvLanguageID &l : ALanguageTypes) {
            if (!l.LangKey.isEmpty() && FDefaultLocale->IsDefaultLanguage(l.LangKey))
                continue;
            pugi::xml_node n = root.append_child("language");
            XmlSetAttrStr(n, "langKey", l.LangKey);
            XmlSetAttrStr(n, "langDisplay", l.LangDisplay);
        }
        const QString path = GetFileName();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile f(path);
        const QByteArray data = XmlSaveToBytes(doc, true);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !CommitSaveFile(f))
            throw EHalvikError(QStringLiteral("Cannot write \"%1\". %2").arg(path, f.errorString()));
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TLanguageIDLoader.SaveLanguageTypes ") + ExceptionMessage(e));
    }
}

bool TLanguageListLoader::CheckLanguageExist(const QString &ALanguageKey) const
{
    return std::any_of(FLanguages.begin(), FLanguages.end(),
                       [&](const TZorvLanguageID &l) { return l.LangKey == ALanguageKey; });
}

TZorvLanguageID TLanguageListLoader::GetLanguageID(const QString &ALanguageKey) const
{
    for (const TZorvLanguageID &l : FLanguages)
        if (l.LangKey == ALanguageKey)
            return l;
    RaiseUnknownError();
}

// ---- TLanguageConfig ----------------------------------------------------------------

QString TLanguageConfig::GetFileName() const
{
    return GetConfigDir() + QStringLiteral("/language.ini");
}

namespace {

/** Writes the choice into the file, keeping the file's other settings. It replaces the old
 *  file through a rename (never half written) but does not wait for the disk. */
void WriteDefaultLanguage(const QString &APath, const TZorvLanguageID &ALanguageID)
{
    TMemoryIniFile ini;
    if (QFileInfo::exists(APath)) {
        try {
            ini.LoadFromFile(APath);
        } catch (...) {
            ini.Clear(); // an unreadable old file is simply replaced
        }
    }
    ini.WriteString(QStringLiteral("Default"), QStringLiteral("langKey"), ALanguageID.LangKey);
    ini.WriteString(QStringLiteral("Default"), QStringLiteral("langDisplay"), ALanguageID.LangDisplay);
    const QString temp = APath + QStringLiteral(".new");
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EHalvikError(QStringLiteral("Cannot create file \"%1\". %2").arg(temp, f.errorString()));
    try {
        ini.SaveToStream(f);
    } catch (...) {
        f.close();
        f.remove();
        throw;
    }
    f.close();
    if (f.error() != QFileDevice::NoError ||
        std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(APath).constData()) != 0) {
        QFile::remove(temp);
        throw EHalvikError(QStringLiteral("Cannot write file \"%1\".").arg(APath));
    }
}

/** The nearest folder on the way to APath that exists now. */
QString NearestExistingFolder(const QString &APath)
{
    QString folder = QFileInfo(APath).absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            break;
        folder = up;
    }
    return folder;
}

/** The choice not yet written: one for the whole program. A switch only records it; it is
 *  written at the next turn of the event loop (several switches in one turn write once),
 *  before any reading of the saved choice, and at the program's end. */
struct TPendingLanguageSave
{
    QString Path;
    /** The folder of Path's that existed at the switch: the write makes what lies below
     *  it, never it again. A data folder removed since (a portable copy taken away, a
     *  test's own) gets no new file, least of all at the program's end. */
    QString Existing;
    TZorvLanguageID ID;
    bool Pending = false;
    bool Scheduled = false;
    ~TPendingLanguageSave() { Flush(); }
    void Flush()
    {
        if (!Pending)
            return;
        Pending = false;
        if (!QFileInfo(Existing).isDir())
            return;
        try {
            // The folder is made here, when the choice is written, not at each switch.
            QDir().mkpath(QFileInfo(Path).absolutePath());
            WriteDefaultLanguage(Path, ID);
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("TLanguageConfig.SaveDefaultLanguage ") + ExceptionMessage(e));
        }
    }
};

TPendingLanguageSave &PendingLanguageSave()
{
    static TPendingLanguageSave pending;
    return pending;
}

} // namespace

void FlushLanguageChoice()
{
    PendingLanguageSave().Flush();
}

TZorvLanguageID TLanguageConfig::GetDefaultLanguageID() const
{
    PendingLanguageSave().Flush();
    try {
        const QString path = GetFileName();
        if (!QFileInfo::exists(path))
            return {};
        TMemoryIniFile ini;
        ini.LoadFromFile(path);
        return {ini.ReadString(QStringLiteral("Default"), QStringLiteral("langKey"), QString()),
                ini.ReadString(QStringLiteral("Default"), QStringLiteral("langDisplay"), QString())};
    } catch (...) {
        return {};
    }
}

void TLanguageConfig::SaveDefaultLanguage(const TZorvLanguageID &ALanguageID)
{
    // A switch waited for the file to be written, which made it several times slower than
    // loading the language's table; the write now follows at the next turn of the event loop.
    TPendingLanguageSave &pending = PendingLanguageSave();
    const QString path = GetFileName();
    if (pending.Pending && pending.Path != path)
        pending.Flush();
    pending.Path = path;
    pending.Existing = NearestExistingFolder(path);
    pending.ID = ALanguageID;
    pending.Pending = true;
    if (!QCoreApplication::instance()) {
        pending.Flush();
        return;
    }
    if (!pending.Scheduled) {
        pending.Scheduled = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            PendingLanguageSave().Scheduled = false;
            PendingLanguageSave().Flush();
        });
    }
}

// ---- TLanguageMessageLoader ---------------------------------------------------------

TLanguageMessageLoader::TLanguageMessageLoader(ILanguageDefaultLocale *ADefaultLocale,
                                               IMessageLoaderErrorCallback *AErrorCallback)
    : FDefaultLocale(ADefaultLocale), FErrorCallback(AErrorCallback)
{
    CheckTrue(ADefaultLocale != nullptr);
    CheckTrue(AErrorCallback != nullptr);
}

QString TLanguageMessageLoader::GetLanguageFileName(const QString &ALanguageKey) const
{
    if (!IsValidLanguageKey(ALanguageKey))
        throw EHalvikError(GetLanguageErrorText(2));
    return GetLanguageDir() + QLatin1Char('/') + ALanguageKey + QStringLiteral(".ini");
}

QString TLanguageMessageLoader::GetLanguageResourceName(const QString &ALanguageKey) const
{
    return QStringLiteral(":/language/") + (QStringLiteral("LANGUAGE_") + ALanguageKey).toUpper();
}

QByteArray TLanguageMessageLoader::OpenTable(const QString &ALanguageKey) const
{
    if (FDefaultLocale->IsDefaultLanguage(ALanguageKey)) {
        const QString name = GetLanguageResourceName(ALanguageKey);
        // The built-in tables are stored uncompressed in the program and read where they lie:
        // a switch then copies, inflates and frees no whole table (a fresh block of that size
        // cost a switch more than the rest of the table's load).
        const QResource res(name);
        if (res.isValid() && res.data()) {
            if (res.compressionAlgorithm() == QResource::NoCompression)
                return QByteArray::fromRawData(reinterpret_cast<const char *>(res.data()), res.size());
            return res.uncompressedData();
        }
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            throw EHalvikError(QStringLiteral("Resource %1 not found").arg(name));
        return file.readAll();
    }
    const QString path = GetLanguageFileName(ALanguageKey);
    if (!QFileInfo::exists(path))
        throw EHalvikError(GetLanguageErrorText(2));
    return ReadAllOrThrow(path);
}

TMessageStrings TLanguageMessageLoader::LoadLanguage(const TZorvLanguageID &ADefaultLanguageID,
                                                     const TZorvLanguageID &ALanguageID)
{
    const bool built = FDefaultLocale->IsDefaultLanguage(ALanguageID.LangKey);
    const QByteArray data = OpenTable(ALanguageID.LangKey);
    TMessageStrings fallback;
    if (!built) {
        // The default language is built in, so this nests once at most.
        CheckTrue(FDefaultLocale->IsDefaultLanguage(ADefaultLanguageID.LangKey));
        fallback = LoadLanguage(ADefaultLanguageID, ADefaultLanguageID);
    }
    TPropertyFileReader reader;
    reader.SetDefaultEncoding(QStringConverter::Utf8);
    reader.LoadFromBytes(data);

    TMessageStrings table;
    table.reserve(ZorvMessageCount);
    QString missing;
    const QString missingFormat = GetLanguageErrorText(5);
    for (int i = 0; i < ZorvMessageCount; ++i) {
        const QString key = QString::fromLatin1(ZorvMessageKeys[i]);
        QString value = reader.Values(key);
        if (ZvTrimControl(value).isEmpty()) {
            missing += ZvFormat(missingFormat, {key}) + QStringLiteral("\r\n");
            if (!built)
                value = fallback.value(i);
        }
        if (ZvTrimControl(value) == IgnoreDataValue)
            value.clear();
        table.append(ConvertEscapes(value));
    }
    if (!missing.isEmpty())
        FErrorCallback->CallbackLoadErrorInfo(built, missing);
    return table;
}

TMessageStrings TLanguageMessageLoader::LoadOrignLanguage(const TZorvLanguageID &ALanguageID)
{
    QByteArray data;
    try {
        data = OpenTable(ALanguageID.LangKey);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TLanguageMessageLoader.LoadOrignLanguage ") + ExceptionMessage(e));
        RaiseUnknownError();
    }
    TPropertyFileReader reader;
    reader.LoadFromBytes(data);
    TMessageStrings table;
    table.reserve(ZorvMessageCount);
    for (int i = 0; i < ZorvMessageCount; ++i)
        table.append(reader.Values(QString::fromLatin1(ZorvMessageKeys[i])));
    return table;
}

bool TLanguageMessageLoader::SaveOriginLanguage(const TZorvLanguageID &ALanguageID, const TMessageStrings &AStrs)
{
    try {
        const QString path = GetLanguageFileName(ALanguageID.LangKey);
        QDir().mkpath(QFileInfo(path).absolutePath());
        TMemoryIniFile ini(TIniEncoding::Utf16LE);
        const QString section = QStringLiteral("Messages");
        for (int i = 0; i < ZorvMessageCount; ++i)
            ini.WriteString(section, QString::fromLatin1(ZorvMessageKeys[i]), EscapeLineBreaks(AStrs.value(i)));
        ini.SaveToFile(path);
        return true;
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TLanguageMessageLoader.SaveOriginLanguage ") + ExceptionMessage(e));
        return false;
    }
}

QString TLanguageMessageLoader::GetMsgKey(TZorvMessageID AMsgID) const
{
    return GetMessageKey(AMsgID);
}

namespace {

/** The built-in tables, each read once, in BuiltInLanguages order: they are part of the
 *  program and never change, and a search over the catalogue asks for a text of each for
 *  every kind. */
const QList<TMessageStrings> &BuiltInTables()
{
    static const QList<TMessageStrings> tables = [] {
        QList<TMessageStrings> out;
        for (const TZorvLanguageID &language : BuiltInLanguages()) {
            TMessageStrings table;
            QFile file(QStringLiteral(":/language/LANGUAGE_") + language.LangKey.toUpper());
            if (file.open(QIODevice::ReadOnly)) {
                TPropertyFileReader reader;
                reader.SetDefaultEncoding(QStringConverter::Utf8);
                reader.LoadFromBytes(file.readAll());
                table.reserve(ZorvMessageCount);
                for (int i = 0; i < ZorvMessageCount; ++i) {
                    const QString value = reader.Values(QString::fromLatin1(ZorvMessageKeys[i]));
                    // A text a table leaves out on purpose is no text.
                    table.append(ZvTrimControl(value) == IgnoreDataValue ? QString() : ConvertEscapes(value));
                }
            }
            out.append(table);
        }
        return out;
    }();
    return tables;
}

} // namespace

QStringList BuiltInMessageTexts(TZorvMessageID AID)
{
    QStringList texts;
    for (const TMessageStrings &table : BuiltInTables()) {
        const QString value = table.value(int(AID));
        if (!value.isEmpty() && !texts.contains(value))
            texts.append(value);
    }
    return texts;
}
