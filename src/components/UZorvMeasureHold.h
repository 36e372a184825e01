#pragma once

/**
 * While one lives on a thread, text components on that thread only note that
 * they need measuring; when the last one goes, each noted component still
 * alive measures once. A page's reader holds one around building and reading
 * each element: the kind's constructor and every setter of its reading would
 * otherwise each measure the text again, and only the size after the whole
 * element is read counts.
 *
 * Left by an exception, nothing is measured there: the noted components keep
 * their pending flag and measure before they are first drawn.
 */
class TZorvMeasureHold
{
public:
    TZorvMeasureHold();
    ~TZorvMeasureHold();
    TZorvMeasureHold(const TZorvMeasureHold &) = delete;
    TZorvMeasureHold &operator=(const TZorvMeasureHold &) = delete;

private:
    int FUncaught;
};

/**
 * While one lives on a thread, text components there measure on one painter
 * it keeps open rather than on a painter started for each measure; a page's
 * reader keeps one over the whole build.
 */
class TZorvMeasureCanvas
{
public:
    TZorvMeasureCanvas();
    ~TZorvMeasureCanvas();
    TZorvMeasureCanvas(const TZorvMeasureCanvas &) = delete;
    TZorvMeasureCanvas &operator=(const TZorvMeasureCanvas &) = delete;
};
