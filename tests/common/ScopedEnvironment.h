#pragma once

#include <QByteArray>

/** An environment variable set (or, for a null value, unset) while it lives, then put back
 *  as it was. */
class TScopedEnvironment
{
public:
    TScopedEnvironment(const char *AName, const char *AValue)
        : FName(AName), FHad(qEnvironmentVariableIsSet(AName)), FOld(qgetenv(AName))
    {
        if (AValue)
            qputenv(AName, AValue);
        else
            qunsetenv(AName);
    }
    ~TScopedEnvironment()
    {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }
    TScopedEnvironment(const TScopedEnvironment &) = delete;
    TScopedEnvironment &operator=(const TScopedEnvironment &) = delete;

private:
    const char *FName;
    bool FHad;
    QByteArray FOld;
};
