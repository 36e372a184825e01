#pragma once

class TZorvPage;

/** Whether BuildZizazeXml makes nothing of the page but its own controls, numbered:
 *  it includes no page, holds no master instance and has no clip area to scroll. A
 *  page that plays as stored is built for the preview from its own XML. */
bool PreviewPlaysPageAsStored(TZorvPage *APage);
