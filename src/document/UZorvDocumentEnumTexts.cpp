/*
 * Ties display texts to the document library's enumerations, with one RegisterEnumTexts call for
 * each enumeration type. A call passes only the type and a bare list of texts, so a text's place
 * in its list is all that links it to an enumerator. The function keeps no state of its own and
 * must run before the texts are looked up.
 */
#include "UZorvDocumentEnumTexts.h"

#include "UZorvArrowHeads.h"
#include "UZorvBackup.h"
#include "UZorvInteractiveTypes.h"
#include "UZorvShapePath.h"

#include <foundation/UZorvStrArrays.h>

void RegisterDocumentEnumTexts()
{
    RegisterEnumTexts<TBackupMode>({msgBackupNormalMode, msgBackupProjectConvertMode, msgBackupProjectAdjustment,
                                    msgBackupProjectSynchronize, msgBackupReplacedFileMode, msgBackupBeforeRestoreMode,
                                    msgBackupSessionEndMode});
    RegisterEnumTexts<TArrowPointShowModes>({msgPropArrowShowModeStartArrow, msgPropArrowShowModeEndArrow});
    RegisterEnumTexts<TShapeType>({msgPropCircle, msgPropRectangle, msgPropDiamond, msgPropStar, msgPropParallelogram,
                                   msgPropTriangle});
    // The angles go up in quarter turns from 0 to 270. Swapping two entries would still compile
    // but would show one rotation under another's angle.
    RegisterEnumTexts<TRotationAngle>({msgPropRotationAngle0, msgPropRotationAngle90, msgPropRotationAngle180,
                                       msgPropRotationAngle270});
    RegisterEnumTexts<TPageLinkEventType>({msgEventClick, msgEventRightClick, msgEventDoubleClick});
    RegisterEnumTexts<TCommandMoveMode>({msgInteractionMoveBy, msgInteractionMoveTo, msgInteractionMovePlaceHori,
                                         msgInteractionMovePlaceVert});
    RegisterEnumTexts<TAniInterpolationType>({msgNone, msgInteractionLinear, msgInteractionAccelerative,
                                              msgInteractionBack, msgInteractionElastic, msgInteractionBounce});
    RegisterEnumTexts<TPopupPanelAniType_Mobile>({msgNone, msgInteractionFadeIn, msgInteractionZoomIn,
                                                  msgInteractionPopupUp, msgInteractionPopupDown,
                                                  msgInteractionPopupLeft, msgInteractionPopupRight,
                                                  msgInteractionExpandDown, msgInteractionExpandRight});
    // Equal to the first three entries of the mobile list above, but a separate enumeration with
    // its own registration, so a change to one list does not reach the other.
    RegisterEnumTexts<TPopupPanelAniType>({msgNone, msgInteractionFadeIn, msgInteractionZoomIn});
    RegisterEnumTexts<TCommandRotateDirection>({msgInteractionRotateClockwize, msgInteractionRotateCounterClockwize});
    RegisterEnumTexts<TScrollPosition>({msgInteractionScrollToTop, msgInteractionScrollToCenter,
                                        msgInteractionScrollToBottom});
}
