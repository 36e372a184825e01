#pragma once

// A project's pages drawn by the window's preview (F5, each page chosen from the preview's
// page list) and the same project exported from the window's Export menu as HTML; then one
// headless chromium shows every exported page (player/test/match.test.cjs) and compares it
// with the preview's picture of it, at the pictures' scale.

#include "MainWindowFixture.h"
#include "LeftBehind.h"

#include <export/pictures/FormExportSettingDlg.h>
#include <interactions/UZorvInteractiveWorker.h>

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class TZorvPreviewController;

namespace zvtest {

class TScriptedExportFolder : public IExportFileDialogs
{
public:
    QString ChooseFolder(QWidget *, const QString &, const QString &) override { return Answer; }
    QString ChooseSaveFile(QWidget *, const QString &, const QString &, const QString &) override { return SaveAnswer; }
    QString Answer;
    QString SaveAnswer;
};

/** A click on a page, made in the preview and then in the player: at a page point (page units).
 *  Afterwards the page titled ExpectTitle shows, or, without a title, the page looks as the
 *  preview drew it after the click (Picture, written by PreviewPictures). */
struct TPreviewStep
{
    QPointF At;
    QString ExpectTitle;
    QString Picture;
};

class HtmlPreviewMatchFixture : public MainWindowFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** F5 through the window's keys; each page of ATitles chosen from the preview's page list
     *  and drawn as the preview shows it first (the page's rectangle at AScale, written as
     *  "<title>.png" into APictures); then the preview's exit button. Title to picture file. */
    QHash<QString, QString> PreviewPictures(const QStringList &ATitles, const QString &APictures, int AScale);
    /** Export ▸ HTML from the window's menu, its dialog answered (whole project, that folder);
     *  the package folder, empty when none was written. */
    QString ExportHtml(const QString &AFolder);
    /** match.test.cjs on the package for the pages (ID and title), against the pictures. */
    void ExpectPackageShowsThePreview(const QString &APackage, int AScale, const QHash<QString, QString> &APictures);

    TInteractiveManager RunTime;
    TScriptedExportFolder Folder;
    /** Per page title, the clicks made after its first picture (see TPreviewStep). */
    QHash<QString, QList<TPreviewStep>> Steps;
    /** Pages taller than the device's screen: the preview first shows their top, a screen high. */
    QSet<QString> ScreenHigh;
    std::unique_ptr<TLiveObjects> Live = std::make_unique<TLiveObjects>();

private:
    void ShowFromList(TZorvPreviewController *AController, const QString &ATitle);

    QVariantMap FRunTimeOptions;
    IExportFileDialogs *FOldFolders = nullptr;
    QString FOldTemplate;
};

} // namespace zvtest
