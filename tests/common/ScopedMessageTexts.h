#pragma once

#include <foundation/UMessageTable.h>

#include <QStringList>

#include <initializer_list>
#include <utility>

/** Gives some messages a text while it lives, then puts the whole table back,
 *  so a test that needs readable texts leaves the language as it found it. */
class TScopedMessageTexts
{
public:
    TScopedMessageTexts(std::initializer_list<std::pair<TZorvMessageID, QString>> ATexts)
        : FSaved(MessageTable.Strings())
    {
        QStringList texts = FSaved;
        for (const auto &[id, text] : ATexts) {
            while (texts.size() <= int(id))
                texts << QString();
            texts[int(id)] = text;
        }
        MessageTable.Assign(texts);
    }
    ~TScopedMessageTexts() { MessageTable.Assign(FSaved); }
    TScopedMessageTexts(const TScopedMessageTexts &) = delete;
    TScopedMessageTexts &operator=(const TScopedMessageTexts &) = delete;

private:
    QStringList FSaved;
};
