#pragma once

// What a publish answers, as the release alert and the share options take it.

#include <foundation/UZorvEnums.h>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>

/** One published prototype: personal cloud project or team project. */
struct TPublishProjectParam {
    /** The cloud ID, or the team project's sync ID. */
    QString ID;
    /** The view code for the phone viewer; shown for phone and tablet projects only. */
    QString Key;
    /** The download address. */
    QString URL;
    /** The address of the browsable prototype. */
    QString ShareURL;
    QString Password;
    bool IsTeamProject = false;
    TZorvPlatform Platform = MtMobile;
};

/** Fills AParam; IsTeamProject becomes false (team publishing sets it afterwards). */
void MakePublishParam(const QString &AID, const QString &AKey, const QString &AURL, TPublishProjectParam &AParam,
                      TZorvPlatform APlatform, const QString &APassword, const QString &AShareURL);

/** The publish reply's "Key", "URL", "ShareURL" and "Password" for the project AID.
 *  Values of another JSON type read as their text, or empty; never raises. */
TPublishProjectParam ReadPublishReply(const QJsonObject &AReply, const QString &AID, TZorvPlatform APlatform);
/** The same from the reply's bytes; false (and an empty result) when they hold no JSON object. */
bool ReadPublishReply(const QByteArray &AReply, const QString &AID, TZorvPlatform APlatform,
                      TPublishProjectParam &AParam);

struct THtmlOptions;

/** The preview settings of the options (background, links, remarks, comments) into AOptions. */
void ReadPreviewHtmlOptions(THtmlOptions &AOptions);

/** Submits the settings and the share password of a published prototype: (options, ID,
 *  password, success, failure with the service's message, empty when none came). */
using TPublishSubmitProc =
    std::function<void(const THtmlOptions &AOptions, const QString &AID, const QString &APassword,
                       std::function<void()> ASuccess, std::function<void(const QString &AMessage)> AFail)>;
