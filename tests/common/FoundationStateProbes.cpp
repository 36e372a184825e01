// What the foundation library keeps for the whole process, read before and
// after every test by the state guard.
#include "StateGuard.h"

#include <foundation/HalvikHttpUtils.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UAppStatus.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageTable.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvLoggers.h>
#include <foundation/UZorvServices.h>
#include <foundation/UZorvStrArrays.h>
#include <foundation/ZvPictureWrites.h>

#include <QHash>
#include <QtGlobal>

namespace {

// The program fills the address table at start-up; tests that set sites of
// their own put the filled table back.
const bool GSitesFilled = zvtest::AddWarmUp([] { TURLHelper::Refill(TURLHelper::IsChineseSet()); });

// The log file too is chosen at start-up, in the run's data folder; else the
// first line written would bind it to whatever folder a test had set then.
const bool GLogChosen = zvtest::AddWarmUp([] { InitLogFile(GetLogFileName()); });

// Each library registers its enumeration texts at start-up.
const bool GEnumTextsRegistered = zvtest::AddWarmUp([] { RegisterFoundationEnumTexts(); });

const bool GLanguage = zvtest::AddStateProbe("the language's message table", [] {
    const QStringList &texts = MessageTable.Strings();
    return "hash " + std::to_string(qHash(texts)) + ", OK = \"" + MessageTable[msgOK].toStdString() + '"';
});

// A picture left to the background is written before the next test: one that cannot be
// (its folder went with the test) stays pending and is told here.
const bool GPictureWrites = zvtest::AddStateProbe("pictures being written", [] {
    zvpictures::WaitForAllPictureFiles();
    return std::to_string(zvpictures::PendingPictureFiles()) + " not written";
});

const bool GAlerts = zvtest::AddStateProbe("the alert display", [] { return zvtest::AddressText(TAlert::Display()); });

const bool GShell = zvtest::AddStateProbe("the shell handler", [] {
    // Taken out and put back: the handler has no getter of its own.
    TShellOpenHandler handler = SetShellOpenHandler({});
    const std::string kind = handler ? handler.target_type().name() : "the default";
    SetShellOpenHandler(std::move(handler));
    return kind;
});

const bool GServices = zvtest::AddStateProbe("the service registry", [] {
    return std::to_string(TZorvServices::Count()) + " services, first " +
        zvtest::AddressText(TZorvServices::Get<IServiceBase>());
});

const bool GToken = zvtest::AddStateProbe("the access token", [] {
    return AccessToken().isEmpty() ? std::string("empty") : "a token of " + std::to_string(AccessToken().size());
});

const bool GSites = zvtest::AddStateProbe("the service sites", [] {
    return std::string(TURLHelper::IsChineseSet() ? "Chinese" : "international") + " set, API " +
        TURLHelper::ApiBase.toStdString() + ", demo help " + TURLHelper::DemoHelpUrl.toStdString();
});

const bool GInstances =
    zvtest::AddStateProbe("the multi-instance manager", [] { return zvtest::AddressText(MultiInstanceManager()); });

const bool GRequests = zvtest::AddStateProbe("the request settings", [] {
    const THttpRequestSetting &setting = HttpRequestSetting();
    return "signing secret hash " + std::to_string(qHash(setting.SigningSecret())) +
        (setting.ProxyParams() ? ", a proxy" : ", no proxy");
});

const bool GErrorReports =
    zvtest::AddStateProbe("the error report address", [] { return TZorvLogger::URL().toStdString(); });

const bool GLogFile = zvtest::AddStateProbe("the log file", [] { return CurrentLogFileName().toStdString(); });

const bool GDataDir =
    zvtest::AddStateProbe("ZORVANE_DATA_DIR", [] { return qgetenv("ZORVANE_DATA_DIR").toStdString(); });

const bool GAppStatus = zvtest::AddStateProbe("the application status", [] {
    // Made on first use: a fresh manager counts as none.
    if (!HasZorvAppStatusManager())
        return std::string("0 free");
    const TZorvAppStatusManager *m = ZorvAppStatusManager();
    return std::to_string(int(m->AppStatus())) + (m->IsAppStatusLocked() ? " held" : " free") +
        (m->OnChange ? ", a change handler" : "") + (m->StatusProc ? ", a parked open of " : "") +
        m->FilePath.toStdString();
});

const bool GRuntimeOptions = zvtest::AddStateProbe("the run-time options",
                                                   [] { return TAppRuntimeOptions::AsJSON().toStdString(); });

const bool GEnumTexts = zvtest::AddStateProbe("the enumeration texts", [] {
    std::string names;
    for (const TEnumTextRegistration &r : EnumTextRegistrations())
        names += std::string(r.Enum.enumName()) + ':' + std::to_string(r.Texts.size()) + ' ';
    return names + (HasEnumStrManager() ? "with the manager of " + std::to_string(EnumStrManager().Count()) + " texts"
                                        : std::string("no manager"));
});

// The windows the suites open load the icon libraries the build made, as the program
// does; a test that points elsewhere puts this back.
const bool GBuiltIconLibraries = [] {
    SetIconLibBaseDir(QStringLiteral(ZV_BINARY_DIR "/app/libs"));
    return true;
}();

const bool GIconFolders = zvtest::AddStateProbe("the icon, demo and temporary folders", [] {
    return (GetIconsDir() + QLatin1Char(' ') + GetDemoDir() + QLatin1Char(' ') + GetAppTempDir()).toStdString();
});

} // namespace
