/*
 * Gives upgrade tests a project container held in memory, and XML as single-line text that
 * compares as a plain string.
 */
#include "UpgradeTestSupport.h"

#include <foundation/HalvikError.h>

#include <gtest/gtest.h>

#include <sstream>

namespace zvtest {

TMemoryContainer::TMemoryContainer()
{
    m_buffer.open(QIODevice::ReadWrite);
    Strategy.BeforeSave(&m_buffer, omReadWrite);
}

TMemoryContainer::~TMemoryContainer()
{
    // Strategy is public, so a test may have closed it already; AfterSave runs only while it is
    // open.
    if (Strategy.IsOpen())
        Strategy.AfterSave();
}

namespace {
// The default flags drop comments and processing instructions; keeping them lets a comparison
// notice their loss.
constexpr unsigned kFlags = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;
}

std::string NormalizedXml(pugi::xml_node node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

std::string NormalizedXml(const QByteArray &xml)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result r = doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()), kFlags);
    if (!r) {
        ADD_FAILURE() << "not well-formed XML: " << r.description() << "\n" << xml.toStdString();
        // The failure is already recorded, so two broken texts that both come back empty cannot
        // pass unnoticed.
        return {};
    }
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

QByteArray NodeText(pugi::xml_node node)
{
    return QByteArray::fromStdString(NormalizedXml(node));
}

} // namespace zvtest
