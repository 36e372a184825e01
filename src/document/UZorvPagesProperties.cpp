// Page properties applied to the open page or to every page of the project.

#include "UZorvPages.h"

#include "UDocumentParams.h"
#include "UZorvDocument.h"
#include "UZorvPageDocument_new.h"

#include <foundation/HalvikError.h>
#include <foundation/ZvValueForms.h>

#include <QFont>

#include <cmath>

namespace {

/** The font size as the editor means it: points, or pixels for a font that
 *  was given a pixel size. */
double FontSizeOf(const QFont &AFont)
{
    if (AFont.pointSizeF() > 0)
        return AFont.pointSizeF();
    return AFont.pixelSize() > 0 ? AFont.pixelSize() : 0;
}

/** The family the editor chose; empty when none was set (a default-made font
 *  still names the system's family, which must never be written). */
QString FontFamilyOf(const QFont &AFont)
{
    if (!(AFont.resolveMask() & (QFont::FamilyResolved | QFont::FamiliesResolved)))
        return QString();
    return AFont.family();
}

// Drops the fraction, so 10.5 becomes 10. SetPagePropertites compares the untruncated size, so
// 10.5 against a default of 10 still counts as a change.
qint32 TruncatedFontSize(const QFont &AFont)
{
    return qint32(std::trunc(FontSizeOf(AFont)));
}

/** In a team project a page is changed only when it is there and the
 *  signed-in user holds its edit lock. */
bool MayChangeTeamPage(const TZorvPage *APage)
{
    if (CurrentProjectType != ptTeamProject)
        return true;
    return !APage->IsDeleted() && !APage->IsParentDeleted() && APage->IsLockedEditor();
}

// Holds Props and Rec by reference, so it must not outlive the call that built it. Current is null
// when no page is open, and then no page is forced.
struct TApplyContext
{
    const TPageProperties &Props;
    bool IsApplyAllPages;
    const TApplyRec &Rec;
    bool Web;
    TZorvPage *Current;
};

void ApplyToPage(const TApplyContext &C, TZorvPage *APage)
{
    // The open page takes the settings whatever the flags say; only an empty font family is still
    // held back.
    const bool forced = APage == C.Current;
    TZorvPageDocument *content = APage->PageDocument();

    // Without the size flag, the other pages of a web project take the width alone: with 1200x800
    // chosen, a 1000x3000 page becomes 1200x3000. Outside web projects they keep their size.
    if (forced || C.Rec.ApplyPageSize)
        content->SetPageSize(C.Props.PageSize);
    else if (C.Web)
        content->SetPageSize(QSize(C.Props.PageSize.width(), content->PageSize().height()));

    auto selected = [&](bool AFlag) { return !C.IsApplyAllPages || AFlag || forced; };
    if (selected(C.Rec.ApplyBackground))
        content->SetBackgroundColor(C.Props.BackgroundColor);
    if (selected(C.Rec.ApplyFontSize))
        content->SetFontSize(TruncatedFontSize(C.Props.Font));
    const QString family = FontFamilyOf(C.Props.Font);
    if (selected(C.Rec.ApplyFontFamily) && !family.isEmpty())
        content->SetFontFamily(family);

    // The default size follows the flag alone, not forced, so the open web page can take the full
    // chosen size while its default size takes only the new width.
    if (C.Web) {
        if (C.Rec.ApplyPageSize)
            content->SetDefaultPageSize(C.Props.PageSize);
        else
            content->SetDefaultPageSize(QSize(C.Props.PageSize.width(), content->DefaultPageSize().height()));
    }
    APage->SetIsModified(true);
    APage->SetIsSpecialModified(true);
}

} // namespace

TProjectPropertities::TProjectPropertities(IProjectPagesHost *AManager) : FManager(AManager)
{
    CheckTrue(AManager != nullptr);
}

// Returns false when there is nothing to apply, and true after a run even if pages were left out;
// those are listed in FSkippedPages. A failure on the way is rethrown, and pages already changed
// stay changed.
bool TProjectPropertities::SetPagePropertites(const TPageProperties *APagePropertites, bool IsApplyAllPages,
                                              const TApplyRec &ApplyRecToAll, bool IsApplyDefault)
{
    Q_UNUSED(IsApplyDefault);
    FSkippedPages.clear();
    TZorvDocument *doc = FManager->PagesDocument();
    if (!APagePropertites || !doc)
        return false;
    const TPageProperties &props = *APagePropertites;
    TZorvProjectParams &defaults = doc->ProjectParam().Params;
    const QString family = FontFamilyOf(props.Font);
    // The chosen values are compared with the project defaults, not with the open page. An unset
    // family counts as equal.
    if (props.BackgroundColor == defaults.FBackgroundColor && props.PageSize == defaults.FDefaultPageSize
        && FontSizeOf(props.Font) == double(defaults.FDefaultFontSize)
        && (family.isEmpty() || family == defaults.FDefaultFontFamily))
        return false;

    IProjectDisplay *display = FManager->PagesDisplay();
    TProjectEventAdapter *events = FManager->PagesEvents();
    TZorvPage *current = display ? display->GetCurrentOpenPage() : nullptr;
    // The listener gets PmOnlySave before the first page is touched and PmReload after the last,
    // so this call must stay ahead of the loop.
    if (events)
        events->DoProjectPageChangeEvent(current, PmOnlySave);

    auto reload = [&] {
        if (events)
            events->DoProjectPageChangeEvent(current, PmReload);
    };
    try {
        const bool web = defaults.ZorvPlatform == MtWeb;
        const TApplyContext context{props, IsApplyAllPages, ApplyRecToAll, web, current};
        QList<TZorvPage *> pages;
        if (IsApplyAllPages) {
            FManager->ForcePagesBackup();
            for (TZorvAbstractNode *node : doc->MainModule()->GetAllNodes(false, TNodeDataTypes{ndtPageData}))
                if (auto *page = dynamic_cast<TZorvPage *>(node))
                    pages.append(page);
        } else if (current) {
            pages.append(current);
        }
        for (TZorvPage *page : pages) {
            if (!MayChangeTeamPage(page)) {
                // The QPointer turns null if the page is destroyed later, so readers of the list
                // must check each entry.
                FSkippedPages.append(QPointer<TZorvPage>(page));
                continue;
            }
            ApplyToPage(context, page);
        }

        // The defaults follow the flags alone: a change to just the open page with no flag set
        // leaves them as they are, apart from the width in a web project.
        if (ApplyRecToAll.ApplyBackground)
            defaults.FBackgroundColor = props.BackgroundColor;
        if (ApplyRecToAll.ApplyFontSize)
            defaults.FDefaultFontSize = TruncatedFontSize(props.Font);
        if (ApplyRecToAll.ApplyPageSize)
            defaults.FDefaultPageSize = props.PageSize;
        else if (web)
            defaults.FDefaultPageSize.setWidth(props.PageSize.width());
        if (ApplyRecToAll.ApplyFontFamily && !family.isEmpty())
            defaults.FDefaultFontFamily = family;
        doc->MainModule()->SetIsModified(true);
    } catch (...) {
        try {
            reload();
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
    // Stands outside the try, so a failure in this reload does not start a second one.
    reload();
    return true;
}
