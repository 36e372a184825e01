/*
 * Installs one static snapshot exporter, so the registered pointer outlives the call.
 */
#include "ZvExportRegistration.h"

#include "UZorvPageworkerExportBitmapUtil.h"

void ZvRegisterExport()
{
    static TExportSnapshotExporter exporter;
    SetPageSnapshotExporter(&exporter);
}
