#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

/**
 * A small ordered JSON tree with the exact text form the options file uses.
 *
 * QJsonDocument reorders keys, drops the digits of numbers and cannot write
 * the compact ASCII form (every character outside 0x20..0x7F as \uXXXX and the
 * solidus escaped), so the serializer keeps its documents in this tree. Numbers
 * keep their source text so that an integer member can refuse "1.5" rather than
 * silently truncating it.
 */
class TZvJsonValue
{
public:
    enum class TKind { Null, Boolean, Number, String, Object, Array };

    explicit TZvJsonValue(TKind kind = TKind::Null) : FKind(kind) {}

    static std::unique_ptr<TZvJsonValue> MakeString(const QString &text);
    static std::unique_ptr<TZvJsonValue> MakeNumber(const QString &digits);
    static std::unique_ptr<TZvJsonValue> MakeBoolean(bool value);

    TKind Kind() const { return FKind; }
    bool IsObject() const { return FKind == TKind::Object; }
    bool IsArray() const { return FKind == TKind::Array; }

    /** A string's unescaped text, a number's digits, "true"/"false", or empty. */
    const QString &Text() const { return FText; }

    /** Members of an object (in document order) or elements of an array (keys empty). */
    int Count() const { return static_cast<int>(FItems.size()); }
    TZvJsonValue *Item(int index) const;
    const QString &Key(int index) const { return FItems.at(static_cast<size_t>(index)).first; }
    /** The value of the first pair whose key equals name exactly, or nullptr. */
    TZvJsonValue *Find(const QString &name) const;

    /** Appends a pair to an object, or an element to an array (the name dropped). */
    TZvJsonValue *Add(const QString &name, std::unique_ptr<TZvJsonValue> value);

    /** Compact text: no blanks, pure ASCII, "\/" for the solidus. */
    QByteArray ToCompactAscii() const;

    /** Parses UTF-8 JSON text (a leading byte-order mark is skipped). Nesting
     *  deeper than a few hundred levels is refused so hostile input cannot
     *  exhaust the stack. Returns nullptr and sets error on bad text. */
    static std::unique_ptr<TZvJsonValue> Parse(const QByteArray &utf8, QString *error = nullptr);

private:
    void WriteTo(QByteArray &out) const;

    TKind FKind;
    QString FText;
    std::vector<std::pair<QString, std::unique_ptr<TZvJsonValue>>> FItems;
};

/** The escaped, quoted ASCII form of a JSON string as the options file writes it. */
QByteArray JsonQuoteAscii(const QString &text);
