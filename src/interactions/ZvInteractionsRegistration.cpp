/*
 * Hooks the command parsers and frames up at start and publishes the one shared manager as a
 * service.
 */
#include "ZvInteractionsRegistration.h"

#include "FrameCmdParams.h"
#include "UZorvInteractiveCmdParse.h"
#include "UZorvInteractiveWorker.h"

#include <foundation/UZorvServices.h>

TInteractiveManager &TheInteractiveManager()
{
    static TInteractiveManager manager;
    return manager;
}

void ZvRegisterInteractions()
{
    RegisterInteractiveCmdParsers();
    RegisterInteractiveCmdFrames();
    TInteractiveManager &manager = TheInteractiveManager();
    // A repeated call finds this manager registered and skips the step.
    if (TZorvServices::Get<IInteractiveManager>() != &manager)
        TZorvServices::RegisterService(&manager);
}
