/*
 * Gathers the start-up registration of the kinds library in one explicit call chain.
 * ZvRegisterKinds runs the register function of each group of kinds in turn, then hands over to
 * RegisterKindEnumTexts, which supplies the display texts for enumerations those kinds declare.
 * Neither function keeps state here or returns a result, so a new group of kinds is reached
 * through this hook only once its call is added to the chain.
 */
#include "ZvKindsRegistration.h"

#include "UZorvComChoiceKinds.h"
#include "UZorvComDataGrid.h"
#include "UZorvComInputKinds.h"
#include "UZorvComListKinds.h"
#include "UZorvComNavKinds.h"
#include "UZorvComTextArea.h"
#include "UZorvComTextKinds.h"
#include "UZorvStaticComs.h"
#include "UZorvComRangeKinds.h"
#include "UZorvComWidgetKinds.h"
#include "UZorvComChartKinds.h"
#include "UZorvComPanelKinds.h"
#include "UZorvComScrollView.h"
#include "UZorvComStackPanel.h"
#include "UZorvComDeviceKinds.h"
#include "UZorvComDeviceFrames.h"
#include "UZorvComAnnotationKinds.h"
#include "UZorvComMarkKinds.h"
#include "UZorvComAlert.h"
#include "UZorvComWindowKinds.h"
#include "UZorvComGraffiti.h"
#include "UZorvComContentPanel.h"
#include "UZorvComImageSlider.h"
#include "UZorvComIconButtonKinds.h"
#include "UZorvComToolbarKinds.h"
#include "UZorvComImageCarousel.h"
#include "UZorvComComboKinds.h"

#include <foundation/UZorvStrArrays.h>

// Each call names an enumeration as the template argument and passes only message IDs, with no
// enumerator values beside them. The link between text and value therefore rests on the place in
// the list, so a change to the order or length of an enumeration has to be made here as well.
void RegisterKindEnumTexts()
{
    RegisterEnumTexts<TZorvProgressBar::TZorvProgressStyle>({msgPropProgressBarBar, msgPropProgressBarStripe});
    RegisterEnumTexts<TZorvIconButton::TZorvIconButtonStyle>({msgPropCircle, msgPropRectangle, msgPropRoundRectangle});
    // Unlike the style list above, this one begins with msgNone, so the circle text stands at
    // index 1 here and at index 0 there.
    RegisterEnumTexts<TZorvIconButtonBase::TZorvIconButtonStyle2>({msgNone, msgPropCircle, msgPropRectangle});
    RegisterEnumTexts<TZorvIconLabel::TZorvIconLabelDirection>(
        {msgPropIconLabelTextBottom, msgPropIconLabelTextLeft, msgPropIconLabelTextRight});
    // The same three texts are given again because this direction enumeration is nested in another
    // class and is a separate type to the template.
    RegisterEnumTexts<TZorvIconButtonBase::TZorvIconLabelDirection>(
        {msgPropIconLabelTextBottom, msgPropIconLabelTextLeft, msgPropIconLabelTextRight});
    RegisterEnumTexts<TZorvImageSlider::TImageSliderIndicatorType>(
        {msgComImageSliderIndicatorTypeRectangle, msgComImageSliderIndicatorTypeDot, msgComImageSliderIndicatorTypeNumber});
    RegisterEnumTexts<TZorvImageSlider::TImageSliderIndicatorDirection>(
        {msgComImageSliderIndicatorDirectionTop, msgComImageSliderIndicatorDirectionBottom,
         msgComImageSliderIndicatorDirectionLeft, msgComImageSliderIndicatorDirectionRight});
    RegisterEnumTexts<TZorvHCurly::TZorvHCurlyDir>({msgTop, msgBottom});
    RegisterEnumTexts<TZorvVCurly::TZorvVCurlyDir>({msgLeft, msgRight});
    RegisterEnumTexts<TZorvSliderEx::TSliderShapeType>(
        {msgPropSliderShapeCircle, msgPropSliderShapeIncisive, msgPropSliderShapeSquare});
}

void ZvRegisterKinds()
{
    ZvRegisterTextKinds();
    ZvRegisterInputKinds();
    ZvRegisterTextAreaKind();
    ZvRegisterStaticKinds();
    ZvRegisterChoiceKinds();
    ZvRegisterListKinds();
    ZvRegisterDataGrid();
    ZvRegisterRangeKinds();
    ZvRegisterWidgetKinds();
    ZvRegisterChartKinds();
    ZvRegisterPanelKinds();
    ZvRegisterScrollViewKinds();
    ZvRegisterStackPanelKind();
    ZvRegisterNavigationKinds();
    ZvRegisterDeviceKinds();
    ZvRegisterDeviceFrames();
    ZvRegisterAnnotationKinds();
    ZvRegisterMarkKinds();
    ZvRegisterAlertKind();
    ZvRegisterWindowKinds();
    ZvRegisterGraffitiKind();
    ZvRegisterContentPanelKinds();
    ZvRegisterImageSliderKind();
    ZvRegisterIconButtonKinds();
    ZvRegisterToolbarKinds();
    ZvRegisterImageCarouselKinds();
    ZvRegisterComboKinds();
    RegisterKindEnumTexts();
}
