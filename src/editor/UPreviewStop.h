// The page worker's side of stopping a preview and of keeping interaction
// commands in step with their target components.
#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class TZorvComponent;
class TZorvPageWorker;

/** Lets every component of the page finish its preview action; AReady runs
 *  once all of them reported (at once for an empty page). */
void BeforeStopPreviewAction(TZorvPageWorker &AWorker, std::function<void()> AReady);

/** The alias of the clip area of a tall mobile page in preview. */
QString ClipAreaAlias();
/** Whether ACom lies inside the page's clip area (false without one). */
bool ComInClipAreaInPreview(TZorvPageWorker &AWorker, TZorvComponent *ACom);

/** Sets a parameter of the named command in every interaction target that aims
 *  at ATargetCom (first behaviour of each event only). */
void UpdateComInteractiveCmdParam(TZorvPageWorker &AWorker, TZorvComponent *ATargetCom, const QString &ACommandName,
                                  const QString &AParamName, const QVariant &AValue);
