#pragma once

/** The demo package export ("Act_ExportApp"): a folder, the whole project, this
 *  platform's package, the folder shown. */
void RegisterExportAppCommand();
void UnregisterExportAppCommand();
