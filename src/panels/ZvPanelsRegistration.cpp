#include "ZvPanelsRegistration.h"

#include "FormImportImage.h"
#include "FrameIconPanel.h"
#include "UZorvSimpleProject.h"

void ZvRegisterPanels()
{
    // The factory is made once, now, on the main thread.
    (void)ZvProjectTreeFactory();
    ZvRegisterIconPanel();
    ZvRegisterImportImageDialog();
}
