#include "ZvKindsRegistration.h"

#include "UZorvComChoiceKinds.h"
#include "UZorvComDataGrid.h"
#include "UZorvComInputKinds.h"
#include "UZorvComListKinds.h"
#include "UZorvComTextArea.h"
#include "UZorvComTextKinds.h"
#include "UZorvStaticComs.h"
#include "UZorvComRangeKinds.h"
#include "UZorvComWidgetKinds.h"
#include "UZorvComChartKinds.h"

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
}
