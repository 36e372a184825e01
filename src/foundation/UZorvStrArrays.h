#pragma once

#include "UMessageID.h"

#include <platform/ZvMessaging.h>

#include <QHash>
#include <QList>
#include <QMetaEnum>
#include <QString>

#include <optional>

/** The display text of one enumeration value: a message of the language
 *  table, or a fixed word that is the same in every language. */
struct TEnumText
{
    TEnumText(TZorvMessageID AID) : ID(AID) {}
    TEnumText(const char *AFixed) : Fixed(QString::fromUtf8(AFixed)) {}
    std::optional<TZorvMessageID> ID;
    QString Fixed;
};

/** One registered enumeration: its texts in the order of its values. */
struct TEnumTextRegistration
{
    QMetaEnum Enum;
    QList<TEnumText> Texts;
};

/** Registers an enumeration's texts (each library from its registration function);
 *  a type registered again replaces its texts. */
void RegisterEnumTexts(const QMetaEnum &AEnum, QList<TEnumText> ATexts);
template <typename E>
void RegisterEnumTexts(QList<TEnumText> ATexts)
{
    RegisterEnumTexts(QMetaEnum::fromType<E>(), std::move(ATexts));
}
/** Forgets a registration (tests). */
void UnregisterEnumTexts(const QMetaEnum &AEnum);
/** Every registration, in registration order. */
const QList<TEnumTextRegistration> &EnumTextRegistrations();

/**
 * The display texts of enumeration values in the user-interface language,
 * keyed "TypeName.ValueName". Empty until the first language is loaded, then
 * rebuilt on every TLanguageChangedMessage from the registrations; a registered
 * value whose text is empty makes the rebuild raise, and a lookup of a key that
 * has no text raises. Main thread only.
 */
class TEnumStrManager
{
public:
    TEnumStrManager();
    ~TEnumStrManager();
    TEnumStrManager(const TEnumStrManager &) = delete;
    TEnumStrManager &operator=(const TEnumStrManager &) = delete;

    /** The text of value AIndex of the enumeration; raises for a key not in the table. */
    QString GetEnumNameStr(const QMetaEnum &AEnum, int AIndex) const;
    template <typename E>
    QString GetEnumNameStr(E AValue) const
    {
        return GetEnumNameStr(QMetaEnum::fromType<E>(), static_cast<int>(AValue));
    }

    /** Rebuilds the table from the registrations and the active language table. */
    void LoadEnumTexts();
    int Count() const { return int(FTexts.size()); }

    /** "TypeName.ValueName" of value AIndex. */
    static QString GetKey(const QMetaEnum &AEnum, int AIndex);

private:
    /** The slot of a key, made when the key is new. */
    qsizetype SlotOf(const QString &AKey);

    // Keys and texts are kept apart: a switch only replaces the texts, value by value in
    // registration order, and the keys (which never change) are made and looked up once.
    QHash<QString, qsizetype> FSlotOfKey;
    QList<QString> FTexts;
    QList<qsizetype> FSlots;
    quint64 FSlotsFor = ~quint64(0);
    int FMessageID = 0;
};

/** The program's one manager, created on first use (it then listens for the language). */
TEnumStrManager &EnumStrManager();
/** Whether it exists, without creating it. */
bool HasEnumStrManager();
/** Frees it (process end). */
void ReleaseEnumStrManager();

/** The program manager's text of value AIndex of the enumeration. */
QString GetEnumNameStrOf(const QMetaEnum &AEnum, int AIndex);
template <typename E>
QString GetEnumNameStr(E AValue)
{
    return EnumStrManager().GetEnumNameStr(AValue);
}

/** Registers the texts of the enumerations of this library. */
void RegisterFoundationEnumTexts();
