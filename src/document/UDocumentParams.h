#pragma once

#include "UEnterpriseTypes.h"
#include "UZorvTypes.h"

#include <foundation/UGlobalTypes.h>

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

/**
 * The project-wide settings of an open project, owned by the document: plain
 * value holders filled from and written to the project index and its
 * configuration entries. Each offers Assign (copy from another instance) and
 * IsEqual (value comparison, used to tell whether an edited copy changed).
 * A new object holds empty strings, zeros, False and first enumeration values.
 */
class TZorvParamBase
{
public:
    virtual ~TZorvParamBase() = default;
};

/** Page format versions of the project's pages. */
class TZorvPageParam : public TZorvParamBase
{
public:
    QString Version;
    QString MinAllowVersion;

    void Assign(const TZorvPageParam &APageParam);
    bool IsEqual(const TZorvPageParam &APageParam) const;
};

/** The project's identity and screen settings. */
class TZorvProjectParam : public TZorvParamBase
{
public:
    QString ID;
    QString Title;
    QString Version;
    QString MinAllowVersion;
    TZorvProjectType ProjectType = ptPersonalProject;
    TZorvProjectParams Params;
    /** The file name older versions recorded with the project. */
    QString Filename_2_2_8_version;

    void Assign(const TZorvProjectParam &AParam);
    bool IsEqual(const TZorvProjectParam &AProjectParam) const;
};

/** What the preview shows. Setters report a real change through OnChange. */
class TZorvPreviewParam : public TZorvParamBase
{
public:
    using TChangeEvent = std::function<void(TZorvPreviewParam *Sender)>;

    TChangeEvent OnChange;
    QString Version;

    bool IsDisplayComment() const { return FIsDisplayComment; }
    bool IsDisplayLink() const { return FIsDisplayLink; }
    bool IsDisplayRemark() const { return FIsDisplayRemark; }
    bool IsDisplayHoverLink() const { return FIsDisplayHoverLink; }
    TShellDrawMode ShellDrawMode() const { return FShellDrawMode; }
    quint32 BackgroundColor() const { return FBackgroundColor; }
    bool IsShowControllerPanel() const { return FIsShowControllerPanel; }
    TShellOS ShellOS() const { return FShellOS; }

    void SetIsDisplayComment(bool v) { Change(FIsDisplayComment, v); }
    void SetIsDisplayLink(bool v) { Change(FIsDisplayLink, v); }
    void SetIsDisplayRemark(bool v) { Change(FIsDisplayRemark, v); }
    void SetIsDisplayHoverLink(bool v) { Change(FIsDisplayHoverLink, v); }
    void SetShellDrawMode(TShellDrawMode v) { Change(FShellDrawMode, v); }
    void SetBackgroundColor(quint32 v) { Change(FBackgroundColor, v); }
    void SetIsShowControllerPanel(bool v) { Change(FIsShowControllerPanel, v); }
    void SetShellOS(TShellOS v) { Change(FShellOS, v); }

    /** Copies the eight display values without calling OnChange; Version and
     *  OnChange stay. */
    void Assign(const TZorvPreviewParam &AParam);
    bool IsEqual(const TZorvPreviewParam &APreviewParam) const;

private:
    template <typename T>
    void Change(T &field, T value)
    {
        if (field == value)
            return;
        field = value;
        if (OnChange)
            OnChange(this);
    }

    bool FIsDisplayComment = false;
    bool FIsDisplayLink = false;
    bool FIsDisplayRemark = false;
    bool FIsDisplayHoverLink = false;
    TShellDrawMode FShellDrawMode = SmNormal;
    quint32 FBackgroundColor = 0;
    bool FIsShowControllerPanel = false;
    TShellOS FShellOS = SoIOS;
};

/** The project's favourite colours. */
class TZorvColorParams : public TZorvParamBase
{
public:
    TZorvColorParams() = default;
    TZorvColorParams(const TZorvColorParams &) = delete;
    TZorvColorParams &operator=(const TZorvColorParams &) = delete;

    QString Version;
    /** Owned entries, in order. */
    std::vector<std::unique_ptr<TColorValue>> &FavoriteColors() { return FFavoriteColors; }
    const std::vector<std::unique_ptr<TColorValue>> &FavoriteColors() const { return FFavoriteColors; }

    /** Becomes a copy of AParams: Version and clones of its colours in order
     *  (the colours held before are dropped). */
    void Assign(const TZorvColorParams &AParams);
    bool IsEqual(const TZorvColorParams &AColorParams) const;

private:
    std::vector<std::unique_ptr<TColorValue>> FFavoriteColors;
};

/** Team-project information of the project. */
class TZorvEnterpriseParam : public TZorvParamBase
{
public:
    QString SyncID;
    qint32 SyncVersion = 0;
    bool IsModified = false;
    qint32 Author = 0;
    /** Not read or written by the document itself. */
    qint32 TeamID = 0;
    QDateTime CreateTime;
    QList<TEnterpriseMemberInfo> MemberList;

    /** Name of the first member with that ID, or "未知" (unknown). */
    QString GetAuthorName(qint64 AMemberID) const;
    bool HasMember(qint64 AMemberID) const;
};
