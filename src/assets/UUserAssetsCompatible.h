#pragma once

#include <QString>

#include <functional>

/**
 * Turns the libraries of earlier versions into libraries of one account: stage 1 copies
 * the oldest folders beside the later ones, stage 2 makes a library of every old folder
 * that has no "compatible.dat" yet. Its input is never deleted.
 */
class TUserAssetsCompatible
{
public:
    /** Library root and data folders default to the program's; tests give their own. */
    explicit TUserAssetsCompatible(const QString &ALibRoot = QString(), const QString &AOldLibsDir = QString(),
                                   const QString &AOldestLibsDir = QString());

    QString UserEmail;
    QString UserID;
    QString UserName;
    /** Called between folders so an overlay can repaint. */
    std::function<void()> ProcessMessages;

    bool CanUpdateAsset() const;
    bool ExecUpdateAsset();

    static bool DoMakeCompatible_2_2(const QString &AFolder, const QString &AIndexText);
    static bool DoMakeTemplateCompatible_2_2(const QString &AFolder);

    /** The data folder's "libs" and the oldest "libs" folder of the earlier program. */
    static QString DefaultOldLibsDir();
    static QString DefaultOldestLibsDir();

private:
    bool Stage1HasWork() const;
    bool Stage2HasWork() const;
    void RunStage1();
    void RunStage2();
    QString FLibRoot;
    QString FOldLibsDir;
    QString FOldestLibsDir;
};
