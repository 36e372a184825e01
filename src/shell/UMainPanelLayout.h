#pragma once

// The side panels' visibility as it was last remembered (a splitter's double
// click remembers it; the preview puts it back when it ends).

class TFrm_Main;

struct TPanelLayoutRecord
{
    bool LeftVisible = true;
    bool RightVisible = true;
};

/** Remembers the two side panels' current visibility. */
void SavePanelLayout(TFrm_Main &AWindow);
/** What was remembered last (both shown before anything was). */
TPanelLayoutRecord PanelLayout(const TFrm_Main &AWindow);
