#pragma once

#include <document/UZorvInteractiveCommandFactory.h>
#include <foundation/UMessageTable.h>

#include <QFile>
#include <QStringList>

/** The English texts for the time of a test (the built-in table, read as the
 *  program reads it); the table and the command titles are put back after. */
struct TEnglishMessageTexts
{
    QStringList Saved = MessageTable.Strings();
    TEnglishMessageTexts()
    {
        QFile f(QStringLiteral(":/language/LANGUAGE_ENGLISH"));
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QString all = QString::fromUtf16(reinterpret_cast<const char16_t *>(f.readAll().constData() + 2),
                                               qsizetype(f.size() / 2 - 1));
        QStringList texts = Saved;
        for (const QString &line : all.split(QStringLiteral("\r\n"))) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq <= 0)
                continue;
            if (auto id = MessageIDFromKey(line.left(eq)); id && int(*id) < texts.size())
                texts[int(*id)] = line.mid(eq + 1);
        }
        MessageTable.Assign(texts);
        InteractiveCommandFactory().Rebuild();
    }
    ~TEnglishMessageTexts()
    {
        MessageTable.Assign(Saved);
        InteractiveCommandFactory().Rebuild();
    }
    TEnglishMessageTexts(const TEnglishMessageTexts &) = delete;
    TEnglishMessageTexts &operator=(const TEnglishMessageTexts &) = delete;
};
