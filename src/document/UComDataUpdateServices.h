#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class IIconManager;

/**
 * Everything the format upgrades need from outside the page they convert:
 * new identifiers, the user's language, an option, the temporary folder, the
 * built-in help-button picture, the icon library and the log. Kept behind one
 * interface so the converters stay pure DOM code and tests can make every
 * outside value deterministic.
 */
class IComDataUpdateServices
{
public:
    virtual ~IComDataUpdateServices() = default;

    /** A new GUID in upper case without braces. */
    virtual QString NewGuidString() = 0;
    /** True when the user interface runs in Chinese (default captions differ). */
    virtual bool IsChineseLocale() = 0;
    /** The localised "Unknown" text that names new popup content panels. */
    virtual QString UnknownText() = 0;
    /** Background given to old pages that stored none (worker option). */
    virtual quint32 OldPageWorkerBackground() = 0;
    /** Folder for pictures that converted pages refer to until they are saved. */
    virtual QString TempDir() = 0;
    /** PNG bytes of the built-in picture that replaces old help buttons. */
    virtual QByteArray HelpButtonPicture() = 0;
    /** The icon libraries, or nullptr when none is available. */
    virtual IIconManager *Icons() = 0;
    /** One line into the program log. */
    virtual void Log(const QString &line) = 0;
};

/** The services in use: the program's own unless a test replaced them. */
IComDataUpdateServices &ComDataUpdateServices();

/** Replaces the services (not owned); nullptr restores the program's own. */
void SetComDataUpdateServices(IComDataUpdateServices *services);
