#pragma once

#include <QString>
#include <QValidator>

/** Keeps out of an edit every character not in a fixed set, as the number,
 *  hex and opacity fields type-filter their keys. */
class TCharSetValidator : public QValidator
{
public:
    TCharSetValidator(QObject *AParent, QString AChars) : QValidator(AParent), FChars(std::move(AChars)) {}

    State validate(QString &input, int &) const override
    {
        for (QChar c : input)
            if (!FChars.contains(c))
                return Invalid;
        return Acceptable;
    }

private:
    QString FChars;
};
