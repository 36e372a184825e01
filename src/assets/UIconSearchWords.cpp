/*
 * Widens an icon search and ranks its hits. One function turns a typed key into further icon words
 * through two tables, the interface's own words and fixed synonyms; the other scores how closely
 * one icon's word list holds a key. Both compare case-sensitively and so rely on text lower-cased
 * beforehand. They keep no state between calls.
 */
#include "UIconSearchWords.h"

#include <foundation/ComSearchInterface.h>
#include <foundation/UMessageTable.h>

#include <QStringView>

#include <algorithm>

namespace {

/** Words of the interface and the icon word each stands for; their texts are read from the
 *  table in use at every search, so a language switch needs nothing here. */
struct TInterfaceWord {
    TZorvMessageID Text;
    const char *Icon;
};

// Several messages may lead to one icon word, as msgSet and msgOption do; the result still holds
// it once.
constexpr TInterfaceWord InterfaceWords[] = {
    {msgHome, "home"},         {msgSearch, "search"},      {msgSet, "settings"},      {msgOption, "settings"},
    {msgDelete, "trash"},      {msgAccount, "user"},       {msgUserInfo, "user"},     {msgRefresh, "refresh"},
    {msgDownload, "download"}, {msgUpload, "upload"},      {msgLock, "lock"},         {msgUnlock, "lock open"},
    {msgEmail, "mail"},        {msgPassword, "key"},       {msgHelp, "help"},         {msgCopy, "copy"},
    {msgCut, "scissors"},      {msgPaste, "clipboard"},    {msgUndo, "undo"},         {msgRedo, "redo"},
    {msgPrint, "printer"},     {msgSave, "save"},          {msgClose, "x"},           {msgEdit, "edit"},
    {msgAdd, "plus"},          {msgFavorite, "star"},      {msgLogin, "login"},       {msgLogout, "logout"},
    {msgReturn, "arrow back"}, {msgBack, "arrow back"},    {msgForward, "arrow forward"},
    {msgPlayback, "play"},     {msgStop, "stop"},          {msgPreview, "eye"},       {msgImage, "photo"},
    {msgLink, "link"},         {msgLanguage, "language"},
};

/** Everyday words for what the libraries name otherwise, in English and Chinese. */
struct TSynonym {
    const char *Word;
    const char *Icon;
};

// These words are compared as written, so a Latin entry must be in lower case or it can never
// match a key.
constexpr TSynonym Synonyms[] = {
    {"profile", "user"},         {"avatar", "user"},          {"person", "user"},         {"member", "user"},
    {"contact", "user"},         {"个人资料", "user"},        {"头像", "user"},           {"个人", "user"},
    {"magnifier", "search"},     {"magnifying glass", "search"}, {"find", "search"},      {"lookup", "search"},
    {"放大镜", "search"},        {"查找", "search"},          {"cog", "settings"},        {"gear", "settings"},
    {"preferences", "settings"}, {"options", "settings"},     {"configuration", "settings"},
    {"齿轮", "settings"},        {"house", "home"},           {"homepage", "home"},       {"首页", "home"},
    {"主页", "home"},            {"bin", "trash"},            {"garbage", "trash"},       {"rubbish", "trash"},
    {"recycle bin", "trash"},    {"垃圾桶", "trash"},         {"回收站", "trash"},        {"modify", "edit"},
    {"修改", "edit"},            {"envelope", "mail"},        {"email", "mail"},          {"e-mail", "mail"},
    {"邮件", "mail"},            {"notification", "bell"},    {"notifications", "bell"},  {"通知", "bell"},
    {"like", "heart"},           {"love", "heart"},           {"favourite", "star"},      {"favorite", "star"},
    {"close", "x"},              {"cancel", "x"},             {"new", "plus"},            {"picture", "photo"},
    {"image", "photo"},          {"图像", "photo"},           {"sign in", "login"},       {"sign out", "logout"},
    {"log out", "logout"},       {"reload", "refresh"},       {"shopping", "cart"},       {"password", "key"},
};

// Limited to ASCII on purpose: QChar::isLetter also accepts Chinese characters, which would end
// the search for the English name too early.
bool IsLatinLetter(QChar AChar)
{
    return (AChar >= QLatin1Char('a') && AChar <= QLatin1Char('z')) ||
           (AChar >= QLatin1Char('A') && AChar <= QLatin1Char('Z'));
}

bool Applies(const QString &AWord, const QString &AKey)
{
    // "prof" has four characters and begins "profile", so it applies; "pro" does not, while "bin"
    // does as a whole word. Chinese keys follow the same count, so "首页" has to match in full.
    return AWord == AKey || (AKey.size() >= 4 && AWord.startsWith(AKey));
}

} // namespace

QStringList IconSearchAlternatives(const QString &ALowerKey)
{
    QStringList icons;
    const auto add = [&icons, &ALowerKey](const QString &AWord, const char *AIcon) {
        const QString icon = QString::fromUtf8(AIcon);
        // An icon word equal to the key adds nothing to the search and is left out. The empty test
        // keeps a blank message from matching an empty key.
        if (!AWord.isEmpty() && icon != ALowerKey && Applies(AWord, ALowerKey) && !icons.contains(icon))
            icons << icon;
    };
    for (const TInterfaceWord &w : InterfaceWords)
        if (MessageTable.HasText(w.Text))
            add(SearchLowerCase(MessageTable[w.Text].trimmed()), w.Icon);
    // Synonyms come after the interface's words, and the result keeps that order. For "favo" both
    // spellings of "favourite" lead to "star", which is added once.
    for (const TSynonym &s : Synonyms)
        add(QString::fromUtf8(s.Word), s.Icon);
    return icons;
}

TIconWordsMatch MatchIconWords(const QString &ALowerWords, const QString &ALowerKey)
{
    // Rank starts at 3 and stays there when the key occurs nowhere, so Rank alone does not tell a
    // hit inside a word from no hit.
    TIconWordsMatch match;
    bool named = false;
    for (const QStringView part : QStringView(ALowerWords).split(QLatin1Char(','))) {
        if (!named && std::any_of(part.begin(), part.end(), IsLatinLetter)) {
            named = true;
            // In "房子,齿轮,house gear,house" the third keyword is the first with a Latin letter; its
            // one space makes two words.
            match.NameWords = int(part.count(QLatin1Char(' '))) + 1;
        }
        if (part == ALowerKey) {
            match.Rank = 0;
            // Goes on instead of returning, because the English name may still follow, as it does
            // when the key is "齿轮".
            continue;
        }
        const qsizetype at = part.indexOf(ALowerKey);
        if (at < 0)
            continue;
        const bool starts = at == 0 || part[at - 1] == QLatin1Char(' ');
        const qsizetype end = at + ALowerKey.size();
        const bool ends = end == part.size() || part[end] == QLatin1Char(' ');
        // For "house gear" the key "gear" stands between a space and the end and gives 1, "ge"
        // only starts a word and gives 2, "ear" gives 3. The minimum keeps the best keyword's
        // rank.
        match.Rank = std::min(match.Rank, starts && ends ? 1 : starts ? 2 : 3);
    }
    return match;
}
