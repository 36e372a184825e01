#pragma once

#include "UMessageID.h"

#include <QList>
#include <QString>
#include <QStringList>

/**
 * Where language tables come from: the list of languages (built-in plus those
 * a user added as files), the saved default language, and the loader that
 * turns a table into a full message table with fallback and a list of
 * missing keys.
 *
 * Built-in tables are resources ":/language/LANGUAGE_<KEY>"; an added
 * language K lives in GetLanguageDir()/K.ini and is listed in
 * GetLanguageDir()/language.xml. The saved choice is GetConfigDir()/language.ini.
 */

struct TZorvLanguageID
{
    QString LangKey;
    QString LangDisplay;
    bool operator==(const TZorvLanguageID &o) const { return LangKey == o.LangKey && LangDisplay == o.LangDisplay; }
};

enum TZorvLanguageLocale { mslEnglish, mslChinese };

/** One message table: a text per identifier, in identifier order. */
using TMessageStrings = QStringList;

/** The built-in languages, in list order: English, Chinese, ChineseTraditional. */
QList<TZorvLanguageID> BuiltInLanguages();

/** A language key may name a file only when it is made of letters, digits,
 *  "_" and "-" (keys come from a user-editable list). */
bool IsValidLanguageKey(const QString &AKey);

/** The language-error texts (0..5) in the default system language, which is
 *  always Simplified Chinese: 0 load failure, 1 empty list, 2 missing
 *  language file, 3 caption and 4 heading of the missing-strings window,
 *  5 "key %s is missing". */
QString GetLanguageErrorText(int AIndex);
/** The text of AID in every built-in language (each once, in BuiltInLanguages order):
 *  for recognising a text the program wrote into a file under whichever language was
 *  active then, and for finding a catalogue kind by any of its names. The tables are read
 *  at the first call and kept. */
QStringList BuiltInMessageTexts(TZorvMessageID AID);
QString GetLanguageErrorText(TZorvLanguageLocale ALocale, int AIndex);

class ILanguageDefaultLocale
{
public:
    virtual ~ILanguageDefaultLocale() = default;
    /** A built-in key of either locale (exact case). An empty key is a
     *  programming error. */
    virtual bool IsDefaultLanguage(const QString &ALanguageKey) const = 0;
    /** Raises "UnKnown Error." for a key that is not built in. */
    virtual TZorvLanguageLocale GetLanguageLocale(const QString &ALanguageKey) const = 0;
    virtual QStringList GetDefaultLanguageListByLocale(TZorvLanguageLocale ALocale) const = 0;
};

class IMessageLoaderErrorCallback
{
public:
    virtual ~IMessageLoaderErrorCallback() = default;
    virtual void CallbackLoadErrorInfo(bool IsDefaultLanguage, const QString &AErrorInfo) = 0;
};

class ILanguageListLoader
{
public:
    virtual ~ILanguageListLoader() = default;
    virtual QList<TZorvLanguageID> GetApplyLanguages() = 0;
    virtual void SaveLanguageTypes(const QList<TZorvLanguageID> &ALanguageTypes) = 0;
    virtual bool CheckLanguageExist(const QString &ALanguageKey) const = 0;
    virtual TZorvLanguageID GetLanguageID(const QString &ALanguageKey) const = 0;
};

class ILanguageConfig
{
public:
    virtual ~ILanguageConfig() = default;
    virtual TZorvLanguageID GetDefaultLanguageID() const = 0;
    virtual void SaveDefaultLanguage(const TZorvLanguageID &ALanguageID) = 0;
};

class ILanguageMessageLoader
{
public:
    virtual ~ILanguageMessageLoader() = default;
    virtual TMessageStrings LoadLanguage(const TZorvLanguageID &ADefaultLanguageID,
                                         const TZorvLanguageID &ALanguageID) = 0;
    virtual TMessageStrings LoadOrignLanguage(const TZorvLanguageID &ALanguageID) = 0;
    virtual bool SaveOriginLanguage(const TZorvLanguageID &ALanguageID, const TMessageStrings &AStrs) = 0;
    virtual QString GetMsgKey(TZorvMessageID AMsgID) const = 0;
};

/** The language list: built-in languages first, then the valid, new keys of
 *  the list file in file order. Read once; a failed read is logged, gives the
 *  built-in languages and is retried next time. */
class TLanguageListLoader : public ILanguageListLoader
{
public:
    /** ADefaultLocale must not be null; it is not owned. */
    explicit TLanguageListLoader(ILanguageDefaultLocale *ADefaultLocale);

    QList<TZorvLanguageID> GetApplyLanguages() override;
    /** Writes the added (non built-in) languages; errors are logged and swallowed. */
    void SaveLanguageTypes(const QList<TZorvLanguageID> &ALanguageTypes) override;
    /** Only what a GetApplyLanguages call has loaded counts. */
    bool CheckLanguageExist(const QString &ALanguageKey) const override;
    TZorvLanguageID GetLanguageID(const QString &ALanguageKey) const override;

protected:
    virtual QString GetFileName() const;

private:
    ILanguageDefaultLocale *FDefaultLocale;
    QList<TZorvLanguageID> FLanguages;
    bool FLoaded = false;
};

/** The saved default language ("Default" section of language.ini). */
class TLanguageConfig : public ILanguageConfig
{
public:
    /** Empty texts when nothing readable is saved. */
    TZorvLanguageID GetDefaultLanguageID() const override;
    /** Errors are logged and swallowed. */
    void SaveDefaultLanguage(const TZorvLanguageID &ALanguageID) override;

protected:
    virtual QString GetFileName() const;
};

class TLanguageMessageLoader : public ILanguageMessageLoader
{
public:
    /** Both must not be null; neither is owned. */
    TLanguageMessageLoader(ILanguageDefaultLocale *ADefaultLocale, IMessageLoaderErrorCallback *AErrorCallback);

    /** A full table: missing texts of an added language come from the
     *  default language; every missing key is reported through the callback
     *  (which raises for a built-in table). "__IgnoreDataValue__" gives an
     *  empty text and the escape \r\n a line break. Raises EHalvikError when
     *  an added language's file is missing. */
    TMessageStrings LoadLanguage(const TZorvLanguageID &ADefaultLanguageID, const TZorvLanguageID &ALanguageID) override;
    /** The table as its source holds it; "UnKnown Error." when it cannot be opened. */
    TMessageStrings LoadOrignLanguage(const TZorvLanguageID &ALanguageID) override;
    /** Writes the file of the key as a UTF-16 ini file, section "Messages",
     *  one key=value per identifier (line breaks written back as \r\n). */
    bool SaveOriginLanguage(const TZorvLanguageID &ALanguageID, const TMessageStrings &AStrs) override;
    QString GetMsgKey(TZorvMessageID AMsgID) const override;

protected:
    /** GetLanguageDir()/<key>.ini; raises EHalvikError for a key that cannot be a file name. */
    virtual QString GetLanguageFileName(const QString &ALanguageKey) const;
    virtual QString GetLanguageResourceName(const QString &ALanguageKey) const;

private:
    QByteArray OpenTable(const QString &ALanguageKey) const;

    ILanguageDefaultLocale *FDefaultLocale;
    IMessageLoaderErrorCallback *FErrorCallback;
};
