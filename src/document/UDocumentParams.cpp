/*
 * Copies, compares and searches the settings objects of an open project. In each class that has
 * both, Assign and IsEqual must cover the same fields: one missing from IsEqual lets an edit pass
 * as unchanged, one missing from Assign makes a fresh copy differ from its source. A field added
 * to a class therefore has to go into both.
 */
#include "UDocumentParams.h"

void TZorvPageParam::Assign(const TZorvPageParam &APageParam)
{
    Version = APageParam.Version;
    MinAllowVersion = APageParam.MinAllowVersion;
}

bool TZorvPageParam::IsEqual(const TZorvPageParam &APageParam) const
{
    return Version == APageParam.Version && MinAllowVersion == APageParam.MinAllowVersion;
}

void TZorvProjectParam::Assign(const TZorvProjectParam &AParam)
{
    ID = AParam.ID;
    Title = AParam.Title;
    Version = AParam.Version;
    MinAllowVersion = AParam.MinAllowVersion;
    ProjectType = AParam.ProjectType;
    Params = AParam.Params; // the whole record, title and font family included
    Filename_2_2_8_version = AParam.Filename_2_2_8_version;
}

bool TZorvProjectParam::IsEqual(const TZorvProjectParam &AProjectParam) const
{
    return Version == AProjectParam.Version && MinAllowVersion == AProjectParam.MinAllowVersion &&
           Title == AProjectParam.Title && ID == AProjectParam.ID && ProjectType == AProjectParam.ProjectType &&
           Params.IsEqual(AProjectParam.Params) && Filename_2_2_8_version == AProjectParam.Filename_2_2_8_version;
}

// Writes the fields directly instead of through the setters, which is what keeps OnChange silent.
void TZorvPreviewParam::Assign(const TZorvPreviewParam &AParam)
{
    FIsDisplayComment = AParam.FIsDisplayComment;
    FIsDisplayLink = AParam.FIsDisplayLink;
    FIsDisplayRemark = AParam.FIsDisplayRemark;
    FIsDisplayHoverLink = AParam.FIsDisplayHoverLink;
    FShellDrawMode = AParam.FShellDrawMode;
    FBackgroundColor = AParam.FBackgroundColor;
    FIsShowControllerPanel = AParam.FIsShowControllerPanel;
    FShellOS = AParam.FShellOS;
}

// Version takes no part, as in Assign: two objects that differ only there count as equal.
bool TZorvPreviewParam::IsEqual(const TZorvPreviewParam &APreviewParam) const
{
    return FIsDisplayComment == APreviewParam.FIsDisplayComment && FIsDisplayLink == APreviewParam.FIsDisplayLink &&
           FIsDisplayRemark == APreviewParam.FIsDisplayRemark &&
           FIsDisplayHoverLink == APreviewParam.FIsDisplayHoverLink &&
           FShellDrawMode == APreviewParam.FShellDrawMode && FBackgroundColor == APreviewParam.FBackgroundColor &&
           FIsShowControllerPanel == APreviewParam.FIsShowControllerPanel && FShellOS == APreviewParam.FShellOS;
}

void TZorvColorParams::Assign(const TZorvColorParams &AParams)
{
    // Without this check a self-assignment would clear the source's colours before they could be
    // cloned.
    if (&AParams == this)
        return;
    Version = AParams.Version;
    FFavoriteColors.clear();
    // Each entry is cloned because the list owns its colours; a later edit of this copy leaves the
    // source alone. Entries must not be null here or in IsEqual.
    for (const auto &c : AParams.FFavoriteColors)
        FFavoriteColors.emplace_back(c->Clone());
}

bool TZorvColorParams::IsEqual(const TZorvColorParams &AColorParams) const
{
    // Equal sizes are required first, since the loop below uses one index for both lists.
    if (Version != AColorParams.Version || FFavoriteColors.size() != AColorParams.FFavoriteColors.size())
        return false;
    // Compared by position, so the same colours in another order count as different.
    for (size_t i = 0; i < FFavoriteColors.size(); ++i)
        if (!FFavoriteColors[i]->IsEqual(*AColorParams.FFavoriteColors[i]))
            return false;
    return true;
}

QString TZorvEnterpriseParam::GetAuthorName(qint64 AMemberID) const
{
    // A linear search; with duplicate IDs the first member in the list gives the name.
    for (const TEnterpriseMemberInfo &m : MemberList)
        if (m.FID == AMemberID)
            return m.FName;
    return QStringLiteral("未知");
}

bool TZorvEnterpriseParam::HasMember(qint64 AMemberID) const
{
    for (const TEnterpriseMemberInfo &m : MemberList)
        if (m.FID == AMemberID)
            return true;
    return false;
}
