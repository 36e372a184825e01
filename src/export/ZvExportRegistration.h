#pragma once

/** The export library's process-wide set-up: the page editor's screenshots are painted by its renderer. */
void ZvRegisterExport();
