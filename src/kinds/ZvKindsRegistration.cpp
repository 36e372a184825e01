#include "ZvKindsRegistration.h"

#include "UZorvComChoiceKinds.h"
#include "UZorvComDataGrid.h"
#include "UZorvComInputKinds.h"
#include "UZorvComListKinds.h"
#include "UZorvComNavKinds.h"
#include "UZorvComTextArea.h"
#include "UZorvComTextKinds.h"
#include "UZorvStaticComs.h"
#include "UZorvComPanelKinds.h"
#include "UZorvComScrollView.h"
#include "UZorvComStackPanel.h"
#include "UZorvComDeviceKinds.h"
#include "UZorvComDeviceFrames.h"
#include "UZorvComContentPanel.h"
#include "UZorvComImageSlider.h"

void ZvRegisterKinds()
{
    ZvRegisterTextKinds();
    ZvRegisterInputKinds();
    ZvRegisterTextAreaKind();
    ZvRegisterStaticKinds();
    ZvRegisterChoiceKinds();
    ZvRegisterListKinds();
    ZvRegisterDataGrid();
    ZvRegisterPanelKinds();
    ZvRegisterScrollViewKinds();
    ZvRegisterStackPanelKind();
    ZvRegisterNavigationKinds();
    ZvRegisterDeviceKinds();
    ZvRegisterDeviceFrames();
    ZvRegisterContentPanelKinds();
    ZvRegisterImageSliderKind();
}
