#include "ComSearchInterface.h"

QString SearchLowerCase(const QString &AText)
{
    QString r = AText;
    char16_t *p = reinterpret_cast<char16_t *>(r.data());
    for (qsizetype i = 0, n = r.size(); i < n; ++i)
        if (p[i] >= u'A' && p[i] <= u'Z')
            p[i] = char16_t(p[i] + 32);
    return r;
}
