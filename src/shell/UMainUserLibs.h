#pragma once

// What the main window needs of the user's component libraries: the library
// manager's events (add the selection to a library, import pictures into it,
// place an entry found by search or double-clicked, drag an entry to the page)
// and the two calls it makes back. The manager itself lives with the user
// libraries; until it is built, none is installed and nothing fires.

#include <editor/UUserLibTransfer.h>

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

/** One component entry of a user library. */
class IUserLibComAsset
{
public:
    virtual ~IUserLibComAsset() = default;
    /** Whether the entry's component file exists. */
    virtual bool CheckAsset() const = 0;
    /** The entry's component XML. */
    virtual QString GetData() const = 0;
};

/** A user library, as the window's handlers see it. */
class IUserLibAsset : public IZorvUserLibAsset
{
public:
    /** True when the library's owner is the signed-in user. */
    virtual bool CheckPermission() const = 0;
    virtual QString LibraryID() const = 0;
    /** Whether the library is shown in the libraries panel. */
    virtual bool IsShown() const = 0;
    /** Asks the user for pictures; the files chosen (none: cancelled). */
    virtual QStringList ImportPictures() = 0;
};

/** The library manager's events (assigned by the window). */
struct TUserLibEvents
{
    std::function<void(IUserLibAsset *ALib, const QString &AComName)> OnAddComToLib;
    std::function<void(IUserLibAsset *ALib)> OnImportImageToLib;
    std::function<void(IUserLibComAsset *AAsset)> OnUserLibComSearch;
    std::function<void(IUserLibComAsset *AAsset)> OnUserLibComDbClick;
    std::function<void(QObject *AList, IUserLibComAsset *AAsset)> OnUserLibComStartDrag;
    std::function<void(QObject *AList, IUserLibComAsset *AAsset)> OnUserLibComEndDrag;
    std::function<void(IUserLibComAsset *AAsset)> OnUserlibComClick;
};

class IUserLibManager
{
public:
    virtual ~IUserLibManager() = default;
    virtual TUserLibEvents &Events() = 0;
    /** Rebuilds the panel's drawer (ARefresh) or one library (by ID). */
    virtual void BuildLibrary(bool ARefresh, const QString &ALibID) = 0;
};

/** Installs the manager (null: none); returns the previous one. */
IUserLibManager *SetShellUserLibManager(IUserLibManager *AManager);
IUserLibManager *ShellUserLibManager();
