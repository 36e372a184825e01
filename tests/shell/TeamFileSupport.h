#pragma once

// Team project files made by hand for the window's team tests.

#include "../editor/ProjectShellStubs.h"

#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace zvtest {

/** A web team project "Harbour" of these pages (the first renames the home page) with the
 *  sync ID, author and sync version in its index, written to APath as it is (no team file
 *  naming). */
inline void WriteTeamProjectFile(const QString &APath, const QString &ASyncID, qint64 AAuthor, int ASyncVersion,
                                 const QStringList &APages)
{
    TProjectManager pm;
    TTestProjectShell shell;
    pm.SetShell(&shell);
    TZorvProjectParams params(MtWeb, QSizeF(1200, 800));
    params.SetDefaultPageSize(QSize(1200, 800));
    ASSERT_TRUE(pm.CreateNew(nullptr, nullptr, params));
    TZorvDocument *doc = pm.Document();
    CurrentProjectType = ptTeamProject;
    doc->ProjectParam().ProjectType = ptTeamProject;
    doc->ProjectParam().Title = QStringLiteral("Harbour");
    doc->EnterpriseParams().SyncID = ASyncID;
    doc->EnterpriseParams().Author = qint32(AAuthor);
    doc->EnterpriseParams().SyncVersion = ASyncVersion;
    doc->GetFirstPage()->SetTitle(APages.value(0));
    for (int i = 1; i < APages.size(); ++i)
        doc->AddPage(doc->GetMainModule(), APages[i]);
    pm.SaveProjectToFile(APath, sstNormal);
}

} // namespace zvtest
