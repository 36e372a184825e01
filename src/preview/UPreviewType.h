#pragma once

/** How the preview moves between pages apart from links. */
enum TNavigateType { stHome, stBack, stForward, stPlayback };
