/*
 * Turns JSON text into a tree of TZvJsonValue nodes and writes such a tree back as compact ASCII.
 * Parse decodes the bytes and hands them to a recursive-descent parser, whose methods share one
 * read position: each starts at the first character of its element and leaves the position just
 * past the last. A syntax error is thrown as a QString and caught in Run, which returns null.
 * Numbers stay as the text that was read and members keep their order, so writing a parsed tree
 * gives back the same digits and sequence.
 */
#include "HalvikJsonText.h"

namespace {

// Bounds the recursion, and so the stack used. The outermost value has depth 0, so 513 arrays
// inside one another still parse if the innermost is empty; a value inside that one has depth 513
// and fails.
constexpr int MaxDepth = 512;

// Made for one text and one Run, since the position is not reset.
class TParser
{
public:
    explicit TParser(const QString &text) : FText(text) {}

    std::unique_ptr<TZvJsonValue> Run(QString *error)
    {
        try {
            SkipBlanks();
            auto value = ParseValue(0);
            SkipBlanks();
            // Only blanks may follow the value. For "1 2" the position is 2 after the blank and
            // the size is 3, so the message ends in "at offset 2".
            if (FPos != FText.size())
                Fail(QStringLiteral("unexpected text after the JSON value"));
            return value;
        } catch (const QString &message) {
            // The offset counts UTF-16 units of the decoded text, not bytes of the input. On
            // success the error string is left as it was.
            if (error)
                *error = QStringLiteral("%1 at offset %2").arg(message).arg(FPos);
            return nullptr;
        }
    }

private:
    // The thrown type is QString, not a std::exception, so a handler for the latter would miss it;
    // Run has the matching catch.
    [[noreturn]] void Fail(const QString &message) { throw message; }

    void SkipBlanks()
    {
        while (FPos < FText.size()) {
            const QChar c = FText.at(FPos);
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
                ++FPos;
            else
                break;
        }
    }

    // False at the end of the text, so callers need no bounds check of their own.
    bool Peek(QChar c) const { return FPos < FText.size() && FText.at(FPos) == c; }

    void Expect(QChar c)
    {
        if (!Peek(c))
            Fail(QStringLiteral("'%1' expected").arg(c));
        ++FPos;
    }

    std::unique_ptr<TZvJsonValue> ParseValue(int depth)
    {
        if (depth > MaxDepth)
            Fail(QStringLiteral("nesting too deep"));
        if (FPos >= FText.size())
            Fail(QStringLiteral("value expected"));
        const QChar c = FText.at(FPos);
        if (c == u'{')
            return ParseObject(depth);
        if (c == u'[')
            return ParseArray(depth);
        if (c == u'"')
            return TZvJsonValue::MakeString(ParseString());
        if (c == u'-' || (c >= u'0' && c <= u'9'))
            return ParseNumber();
        // mid() returns a shorter string near the end, which simply does not match. In "trueX" the
        // word is accepted here and the caller then fails on the X.
        if (FText.mid(FPos, 4) == QLatin1String("true")) {
            FPos += 4;
            return TZvJsonValue::MakeBoolean(true);
        }
        if (FText.mid(FPos, 5) == QLatin1String("false")) {
            FPos += 5;
            return TZvJsonValue::MakeBoolean(false);
        }
        if (FText.mid(FPos, 4) == QLatin1String("null")) {
            FPos += 4;
            return std::make_unique<TZvJsonValue>();
        }
        Fail(QStringLiteral("value expected"));
    }

    std::unique_ptr<TZvJsonValue> ParseObject(int depth)
    {
        auto obj = std::make_unique<TZvJsonValue>(TZvJsonValue::TKind::Object);
        Expect(u'{');
        SkipBlanks();
        if (Peek(u'}')) {
            ++FPos;
            return obj;
        }
        for (;;) {
            SkipBlanks();
            if (!Peek(u'"'))
                Fail(QStringLiteral("member name expected"));
            QString key = ParseString();
            SkipBlanks();
            Expect(u':');
            SkipBlanks();
            // A repeated name is not an error: both members are stored, and Find returns the
            // first.
            obj->Add(key, ParseValue(depth + 1));
            SkipBlanks();
            if (Peek(u',')) {
                // After a comma the loop demands another name, so {"a":1,} fails with "member name
                // expected".
                ++FPos;
                continue;
            }
            Expect(u'}');
            return obj;
        }
    }

    std::unique_ptr<TZvJsonValue> ParseArray(int depth)
    {
        auto arr = std::make_unique<TZvJsonValue>(TZvJsonValue::TKind::Array);
        Expect(u'[');
        SkipBlanks();
        if (Peek(u']')) {
            ++FPos;
            return arr;
        }
        for (;;) {
            SkipBlanks();
            arr->Add(QString(), ParseValue(depth + 1));
            SkipBlanks();
            if (Peek(u',')) {
                // Likewise [1,] fails, because ParseValue meets the bracket where a value must
                // start.
                ++FPos;
                continue;
            }
            Expect(u']');
            return arr;
        }
    }

    // Checks the form but converts nothing: "-1.50e+3" is stored exactly so, and long numbers lose
    // no precision.
    std::unique_ptr<TZvJsonValue> ParseNumber()
    {
        const qsizetype start = FPos;
        auto digits = [this] {
            const qsizetype s = FPos;
            while (FPos < FText.size() && FText.at(FPos) >= u'0' && FText.at(FPos) <= u'9')
                ++FPos;
            // At least one digit is needed in each part, which rejects "-", "1." and "2e".
            if (FPos == s)
                Fail(QStringLiteral("digit expected"));
        };
        if (Peek(u'-'))
            ++FPos;
        digits();
        if (Peek(u'.')) {
            ++FPos;
            digits();
        }
        if (Peek(u'e') || Peek(u'E')) {
            ++FPos;
            if (Peek(u'+') || Peek(u'-'))
                ++FPos;
            digits();
        }
        return TZvJsonValue::MakeNumber(FText.mid(start, FPos - start));
    }

    QString ParseString()
    {
        Expect(u'"');
        QString out;
        for (;;) {
            if (FPos >= FText.size())
                Fail(QStringLiteral("unterminated string"));
            const QChar c = FText.at(FPos++);
            if (c == u'"')
                return out;
            // Raw control characters, line breaks and tabs included, are refused; they have to
            // come as escapes.
            if (c.unicode() < 0x20)
                Fail(QStringLiteral("control character in string"));
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            if (FPos >= FText.size())
                Fail(QStringLiteral("unterminated escape"));
            const QChar e = FText.at(FPos++);
            switch (e.unicode()) {
            case '"': out.append(u'"'); break;
            case '\\': out.append(u'\\'); break;
            case '/': out.append(u'/'); break;
            case 'b': out.append(QChar(0x08)); break;
            case 'f': out.append(QChar(0x0C)); break;
            case 'n': out.append(QChar(0x0A)); break;
            case 'r': out.append(QChar(0x0D)); break;
            case 't': out.append(QChar(0x09)); break;
            case 'u': {
                // Checked first because mid() would return fewer characters at the end of the
                // text, and toUInt would accept them as a shorter number.
                if (FPos + 4 > FText.size())
                    Fail(QStringLiteral("bad \\u escape"));
                bool ok = false;
                const uint code = FText.mid(FPos, 4).toUInt(&ok, 16);
                if (!ok)
                    Fail(QStringLiteral("bad \\u escape"));
                FPos += 4;
                out.append(QChar(static_cast<char16_t>(code)));
                break;
            }
            default:
                Fail(QStringLiteral("bad escape"));
            }
        }
    }

    QString FText;
    qsizetype FPos = 0;
};

} // namespace

std::unique_ptr<TZvJsonValue> TZvJsonValue::MakeString(const QString &text)
{
    auto v = std::make_unique<TZvJsonValue>(TKind::String);
    v->FText = text;
    return v;
}

std::unique_ptr<TZvJsonValue> TZvJsonValue::MakeNumber(const QString &digits)
{
    auto v = std::make_unique<TZvJsonValue>(TKind::Number);
    v->FText = digits;
    return v;
}

std::unique_ptr<TZvJsonValue> TZvJsonValue::MakeBoolean(bool value)
{
    auto v = std::make_unique<TZvJsonValue>(TKind::Boolean);
    // Stored as its JSON word, so WriteTo can treat booleans and numbers alike.
    v->FText = value ? QStringLiteral("true") : QStringLiteral("false");
    return v;
}

// Null for an index out of range. The node returned still belongs to this one.
TZvJsonValue *TZvJsonValue::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FItems[static_cast<size_t>(index)].second.get();
}

// Searches from the front, so for {"a":1,"a":2} the name "a" gives 1. Array elements are stored
// with an empty name.
TZvJsonValue *TZvJsonValue::Find(const QString &name) const
{
    for (const auto &item : FItems)
        if (item.first == name)
            return item.second.get();
    return nullptr;
}

// Takes ownership and returns a plain pointer, which stays good as more items are added because
// the node itself does not move. The value must not be null, since WriteTo follows every item's
// pointer. Outside an object the name is dropped.
TZvJsonValue *TZvJsonValue::Add(const QString &name, std::unique_ptr<TZvJsonValue> value)
{
    TZvJsonValue *raw = value.get();
    FItems.emplace_back(FKind == TKind::Object ? name : QString(), std::move(value));
    return raw;
}

QByteArray JsonQuoteAscii(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(text.size() + 2);
    out.append('"');
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // The continue statements go on to the next character of the string; break only leaves the
        // switch, for characters without a short escape.
        switch (c) {
        case 0x08: out.append("\\b"); continue;
        case 0x09: out.append("\\t"); continue;
        case 0x0A: out.append("\\n"); continue;
        case 0x0C: out.append("\\f"); continue;
        case 0x0D: out.append("\\r"); continue;
        case u'"': out.append("\\\""); continue;
        case u'/': out.append("\\/"); continue;
        case u'\\': out.append("\\\\"); continue;
        default: break;
        }
        if (c < 0x20 || c > 0x7F) {
            out.append("\\u");
            out.append(hex[(c >> 12) & 0xF]);
            out.append(hex[(c >> 8) & 0xF]);
            out.append(hex[(c >> 4) & 0xF]);
            out.append(hex[c & 0xF]);
        } else {
            out.append(static_cast<char>(c));
        }
    }
    out.append('"');
    return out;
}

// Adds to the caller's buffer, so a nested value is written directly in its place without a string
// of its own.
void TZvJsonValue::WriteTo(QByteArray &out) const
{
    switch (FKind) {
    case TKind::Null: out.append("null"); return;
    case TKind::Boolean:
    // Text from the parser is plain ASCII here, so toLatin1 loses nothing.
    case TKind::Number: out.append(FText.toLatin1()); return;
    case TKind::String: out.append(JsonQuoteAscii(FText)); return;
    case TKind::Object:
    case TKind::Array: {
        const bool isObject = FKind == TKind::Object;
        out.append(isObject ? '{' : '[');
        bool first = true;
        for (const auto &item : FItems) {
            if (!first)
                out.append(',');
            first = false;
            if (isObject) {
                out.append(JsonQuoteAscii(item.first));
                out.append(':');
            }
            item.second->WriteTo(out);
        }
        out.append(isObject ? '}' : ']');
        return;
    }
    }
}

QByteArray TZvJsonValue::ToCompactAscii() const
{
    QByteArray out;
    WriteTo(out);
    return out;
}

std::unique_ptr<TZvJsonValue> TZvJsonValue::Parse(const QByteArray &utf8, QString *error)
{
    QByteArray bytes = utf8;
    // A leading UTF-8 byte order mark is cut from the local copy, so error offsets do not count
    // it. Bytes that are not valid UTF-8 become replacement characters instead of stopping the
    // parse.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return TParser(QString::fromUtf8(bytes)).Run(error);
}
