#pragma once

#include <document/UZorvInteractiveData.h>

#include <QString>
#include <QVariant>

class TZorvComponent;

/**
 * Finishes a link drop on a target component once the user chose the event
 * and the command: checks the target may be used (the reason is shown when
 * not), reuses the command already aimed at a content panel, or adds a new
 * one. A command is added only once its parameter (@p AParamName, when given)
 * took @p AValue: when that fails nothing is added and the user is told.
 * True when a command is in place and @p AResult describes it.
 */
bool ApplyInteractiveTargetChoice(TZorvComponent *ASelCom, TInteractiveEntry *AEntry, TZorvComponent *ATarget,
                                  const QString &AEventType, const QString &ACommandName, const QString &AParamName,
                                  const QVariant &AValue, TInteractiveRecord &AResult);
