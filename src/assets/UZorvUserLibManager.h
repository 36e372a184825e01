#pragma once

#include "UZorvUserLibGroup.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TZorvUserLibSync;

/** The library panel as the manager drives it (the panel itself is built elsewhere). */
class IUserLibDisplay
{
public:
    virtual ~IUserLibDisplay() = default;
    /** Rebuilds the panel; opens the drawer of @p ALibID when given. */
    virtual void BuildLibrary(bool ARefreshDrawer, const QString &ALibID) = 0;
    virtual void SetSearchFocus() = 0;
};

/** One account a library is shared with. */
struct TUserLibShareUserInfo
{
    QString UserID;
    QString Email;
    QString NickName;
};

enum class TPublicLibItemChangeState { pcGetLibList, pcDownload, pcRemove };

/** What the library panel and dialogs tell the rest of the program; each event runs only when set. */
class TZorvUserLibEvent
{
public:
    std::function<void(TZorvUserLibComAsset *ACom)> OnComSearchEvent;
    std::function<void(TZorvUserLibComAsset *ACom)> OnComClickEvent;
    std::function<void(TZorvUserLibComAsset *ACom)> OnComDbClickEvent;
    std::function<void(QObject *ASender, TZorvUserLibComAsset *ACom)> OnComStartDragEvent;
    std::function<void(QObject *ASender, TZorvUserLibComAsset *ACom)> OnComEndDragEvent;
    std::function<void(TZorvUserLibAsset *ALib, const QString &AComName)> OnAddComToLibEvent;
    std::function<void(QObject *ASender)> OnLibManagerChangeEvent;
    std::function<void(const QList<TUserLibShareUserInfo> &AUsers)> OnGetShareUsersEvent;
    std::function<void(const TUserLibShareUserInfo &AUser)> OnShareToUserEvent;
    std::function<void(const TUserLibShareUserInfo &AUser)> OnUnshareUserEvent;
    std::function<void(const QString &ALibID, TPublicLibItemChangeState AState)> OnPublicLibChangeEvent;
    std::function<void(TZorvUserLibAsset *ALib)> OnImportImageToLibEvent;

    void DispatchSearchEvent(TZorvUserLibComAsset *ACom) const { if (OnComSearchEvent) OnComSearchEvent(ACom); }
    void DispatchClickEvent(TZorvUserLibComAsset *ACom) const { if (OnComClickEvent) OnComClickEvent(ACom); }
    void DispatchDbClickEvent(TZorvUserLibComAsset *ACom) const { if (OnComDbClickEvent) OnComDbClickEvent(ACom); }
    void DispatchStartDragEvent(QObject *ASender, TZorvUserLibComAsset *ACom) const
    {
        if (OnComStartDragEvent)
            OnComStartDragEvent(ASender, ACom);
    }
    void DispatchEndDragEvent(QObject *ASender, TZorvUserLibComAsset *ACom) const
    {
        if (OnComEndDragEvent)
            OnComEndDragEvent(ASender, ACom);
    }
    void DispatchAddComToLibEvent(TZorvUserLibAsset *ALib, const QString &AComName) const
    {
        if (OnAddComToLibEvent)
            OnAddComToLibEvent(ALib, AComName);
    }
    void DispatchLibManagerChangeEvent(QObject *ASender) const
    {
        if (OnLibManagerChangeEvent)
            OnLibManagerChangeEvent(ASender);
    }
    void DispatchGetShareUsersEvent(const QList<TUserLibShareUserInfo> &AUsers) const
    {
        if (OnGetShareUsersEvent)
            OnGetShareUsersEvent(AUsers);
    }
    void DispatchShareToUserEvent(const TUserLibShareUserInfo &AUser) const
    {
        if (OnShareToUserEvent)
            OnShareToUserEvent(AUser);
    }
    void DispatchUnshareUserEvent(const TUserLibShareUserInfo &AUser) const
    {
        if (OnUnshareUserEvent)
            OnUnshareUserEvent(AUser);
    }
    void DispatchPublicLibChangeEvent(const QString &ALibID, TPublicLibItemChangeState AState) const
    {
        if (OnPublicLibChangeEvent)
            OnPublicLibChangeEvent(ALibID, AState);
    }
    void DispatchImportImageToLibEvent(TZorvUserLibAsset *ALib) const
    {
        if (OnImportImageToLibEvent)
            OnImportImageToLibEvent(ALib);
    }
};

/** Library ids the panel keeps track of; nothing else reads it. */
class TUserLibUIManager : public TCommonInterfaced
{
public:
    void Add(const QString &AID)
    {
        if (!FLibGuidList.contains(AID))
            FLibGuidList.append(AID);
    }
    void Remove(const QString &AID) { FLibGuidList.removeAll(AID); }
    void Clear() { FLibGuidList.clear(); }
    const QStringList &LibGuidList() const { return FLibGuidList; }

private:
    QStringList FLibGuidList;
};

/** The add-components dialog's answer. */
struct TAddComToLibChoice
{
    /** True when the user typed a new library name (NewLibName) instead of choosing LibGuid. */
    bool NewLibrary = false;
    QString NewLibName;
    QString LibGuid;
    QString ComName;
};

/**
 * The windows the user libraries open, supplied by the widget layers (the panel and the
 * dialogs live there). Without one installed, nothing is shown: the panel is not made, the
 * dialog answers cancel and messages go to the log.
 */
class IUserLibWidgets
{
public:
    virtual ~IUserLibWidgets() = default;
    /** Makes the library panel inside @p AParent (a QWidget), filling it. */
    virtual IUserLibDisplay *CreateUserLibPanel(QObject *AParent, TZorvUserLibGroup *AGroup) = 0;
    /** Shows the add-components dialog modally; false when cancelled. */
    virtual bool ShowAddComToLibDialog(QObject *AParent, TZorvUserLibGroup *AGroup, const QString &AProposedName,
                                       TAddComToLibChoice &AChoice) = 0;
    virtual void Toast(const QString &AText) = 0;
    virtual void Alert(const QString &AText) = 0;
    /** The ".zvl"/".zvb" to import; empty when cancelled. */
    virtual QString PickLibraryFile() = 0;
    /** Pictures to import; empty when cancelled. */
    virtual QStringList PickPictureFiles() = 0;
    /** Shows or updates the full-screen progress overlay, and closes it. */
    virtual void ShowProgress(const QString &ATitle, const QString &ADetail) = 0;
    virtual void CloseProgress() = 0;
};

/** Installs the widgets (not owned; null: none); returns the previous ones. */
IUserLibWidgets *SetUserLibWidgets(IUserLibWidgets *AWidgets);
IUserLibWidgets *UserLibWidgets();

/** The user libraries' single entry point: the group, the events and the panel. */
class TZorvUserLibManager : public TCommonInterfaced
{
public:
    /** @p ALibRoot replaces GetUserLibsDir() (tests). */
    explicit TZorvUserLibManager(const QString &ALibRoot = QString());
    ~TZorvUserLibManager() override;

    /** Loads the libraries of @p AEmail; false when nobody is signed in or it is loaded already. */
    bool Load(const QString &AEmail);
    void Clear();
    /** Clear without touching the options: the account's scope ends. */
    void Forget();
    bool CheckUserLibsAvailable() const;
    void CreateUserLibPanel(QObject *AParent);
    void BuildLibrary(bool ARefreshDrawer, const QString &ALibID);
    void SetSearchFocus();
    /** Asks for a library and a name, then raises OnAddComToLibEvent. */
    void ShowAddComToMyLibDlg(QObject *AParent, const QString &AProposedName);
    /** Imports a library file the user picks; rebuilds the panel when one was imported. */
    TZorvUserLibAsset *ImportLib();
    /** The panel's picture import into @p ALib, each file through @p AImportOne. */
    int ImportPictures(TZorvUserLibAsset *ALib, const std::function<bool(const QString &)> &AImportOne);

    TZorvUserLibGroup *UserLibGroup() const { return FGroup.get(); }
    /** The cloud client, made with the manager and given its group. */
    TZorvUserLibSync *UserLibSync() const { return FSync.get(); }
    TZorvUserLibEvent *Event() const { return FEvent.get(); }
    TUserLibUIManager *UIManager() const { return FUIManager.get(); }
    IUserLibDisplay *Display() const { return FDisplay; }
    /** Forgets the panel (it is being destroyed). */
    void DropDisplay() { FDisplay = nullptr; FIsCreatedPanel = false; }
    QString CurrentEmail() const { return FCurrentEmail; }
    /** "publicthumb" of this manager's library root (shared by every account). */
    QString PublicLibThumbDir() const;

    bool IsShowManagerDlg() const { return FIsShowManagerDlg; }
    void SetIsShowManagerDlg(bool AValue) { FIsShowManagerDlg = AValue; FIsNeedBuildLibrary = false; }
    bool IsNeedBuildLibrary() const { return FIsNeedBuildLibrary; }
    void SetIsNeedBuildLibrary(bool AValue) { FIsNeedBuildLibrary = AValue; }
    bool IsShowPublicDlg() const { return FIsShowPublicDlg; }
    void SetIsShowPublicDlg(bool AValue) { FIsShowPublicDlg = AValue; }
    bool IsCreatedPanel() const { return FIsCreatedPanel; }

private:
    std::unique_ptr<TZorvUserLibGroup> FGroup;
    std::unique_ptr<TZorvUserLibEvent> FEvent;
    QObject *FParent = nullptr;
    IUserLibDisplay *FDisplay = nullptr;
    QString FCurrentEmail;
    bool FIsShowAddDlg = false;
    bool FIsShowManagerDlg = false;
    bool FIsNeedBuildLibrary = false;
    bool FIsShowPublicDlg = false;
    bool FIsCreatedPanel = false;
    std::unique_ptr<TUserLibUIManager> FUIManager;
    QString FLibRoot;
    std::unique_ptr<TZorvUserLibSync> FSync;
};

/** The program's manager, made on first use. */
TZorvUserLibManager &UserLibManager();

/** The "publicthumb" folder of the library root. */
QString GetPublicLibThumbDir();

/** Pinyin of @p AText: whole syllables (@p AFull) or their first letters; letters from the
 *  tables upper-cased when @p AUpper; other single characters upper-cased always. */
QString ChineseToPinyin(const QString &AText, bool AFull, bool AUpper);
