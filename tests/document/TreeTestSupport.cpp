/*
 * Helpers for tree tests that load fixtures, replace page content and list titles.
 */
#include "TreeTestSupport.h"

#include <TestSupport.h>

namespace treetest {

QByteArray Fixture(const QString &name)
{
    return zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/tree/") + name);
}

void SetPageXml(TZorvAbstractPage *page, const QByteArray &xml)
{
    TZorvAbstractPageDocument *content = page->AbstractPageDocument();
    content->LoadFromBytes(xml);
    // Must follow the load, because the XML can bring a root ID of its own.
    content->SetID(page->ID());
}

QStringList Titles(const QList<TZorvAbstractNode *> &nodes)
{
    QStringList out;
    for (TZorvAbstractNode *n : nodes)
        out << n->Title();
    return out;
}

} // namespace treetest
