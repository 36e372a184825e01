// What the shell keeps for the whole process, read before and after every test
// by the state guard.
#include "StateGuard.h"

#include <shell/FormMain.h>
#include <shell/UHistoryProjectManager.h>
#include <shell/UMainStartHooks.h>
#include <shell/FrameHelp.h>
#include <shell/UMainSmallCommands.h>
#include <shell/UMainWindowHooks.h>
#include <shell/UStartApplication.h>
#include <shell/UZorvErrorFeedBack.h>

#include <assets/UZorvUserLibManager.h>
#include <document/UZorvComModels.h>
#include <document/UZorvTypes.h>

namespace {

// The registration is the initializer of a constant, so it runs during static initialization and
// needs no call from a test. The probe returns its state as text, so two readings compare as plain
// strings.
const bool GRecent = zvtest::AddStateProbe("the recent projects", [] {
    // The manager is fetched only once it is known to exist. "none" also stays distinct from a
    // manager with an empty list, which reads " current " and the current file name.
    if (!HasHistoryProjectManager())
        return std::string("none");
    const THistoryProjectManager *m = HistoryProjectManager();
    return m->HistoryList().join(QLatin1Char('|')).toStdString() + " current " +
        m->CurrentProjectFileName().toStdString();
});

const bool GCatalogue = zvtest::AddStateProbe("the catalogue's platform", [] {
    return std::to_string(int(ComModelManager().Platforms()));
});

// The resource goes in by address, so a replaced object shows up but a change inside the same
// object does not.
const bool GViewer = zvtest::AddStateProbe("the viewer flag", [] {
    return std::string(IsPreviewApp ? "viewer" : "editor") + ", restored " +
        AppRestoreParams().ProjectPath.toStdString() + ", resource " + zvtest::AddressText(&ExportAppResource());
});

const bool GMainHooks = zvtest::AddStateProbe("the main window's player, start services and file dialogs", [] {
    // The dialogs are read by swapping: setting null hands back what was installed, and the next
    // line must put it back, or the probe itself would change the state it reads.
    IShellFileDialogs *dialogs = SetShellFileDialogs(nullptr);
    SetShellFileDialogs(dialogs);
    return zvtest::AddressText(MainPreview()) + " " + zvtest::AddressText(MainStartServices()) + " " +
        zvtest::AddressText(dialogs);
});

const bool GAccount = zvtest::AddStateProbe("the main window's account service", [] {
    IMainAccount *account = SetMainAccount(nullptr);
    SetMainAccount(account);
    return zvtest::AddressText(account);
});

// The seven handlers become one digit each, in the order listed: with only the search handler set
// the text holds 0010000. A handler swapped for another one reads the same.
const bool GUserLibs = zvtest::AddStateProbe("the user libraries' widgets, events, panel and account", [] {
    TZorvUserLibManager &m = UserLibManager();
    const TZorvUserLibEvent &e = *m.Event();
    std::string events;
    for (const bool set : {bool(e.OnAddComToLibEvent), bool(e.OnImportImageToLibEvent), bool(e.OnComSearchEvent),
                           bool(e.OnComDbClickEvent), bool(e.OnComStartDragEvent), bool(e.OnComEndDragEvent),
                           bool(e.OnComClickEvent)})
        events += set ? '1' : '0';
    return zvtest::AddressText(UserLibWidgets()) + " events " + events + " panel " + zvtest::AddressText(m.Display()) +
        " account " + m.CurrentEmail().toStdString();
});

const bool GSmallCommands = zvtest::AddStateProbe("the sync engine factory, the new-window starter and the promotion date", [] {
    TSyncManagerFactory factory = SetSyncManagerFactory(nullptr);
    // Whether the function is set must be read before it is moved back, because a moved-from
    // function has no defined content. The starter and the date below follow the same order.
    const bool hasFactory = bool(factory);
    SetSyncManagerFactory(std::move(factory));
    auto starter = TMainSmallCommands::SetNewWindowStarter(nullptr);
    const bool hasStarter = bool(starter);
    TMainSmallCommands::SetNewWindowStarter(std::move(starter));
    auto today = SetPromotionToday(nullptr);
    const bool hasToday = bool(today);
    SetPromotionToday(std::move(today));
    return std::string(hasFactory ? "factory" : "no factory") + (hasStarter ? ", starter" : ", no starter") +
        (hasToday ? ", promotion date" : ", no promotion date");
});

// A warm-up returns no text to compare; it calls the accessor whose address the viewer flag's
// probe prints.
const bool GResource = zvtest::AddWarmUp([] { ExportAppResource(); });

} // namespace
