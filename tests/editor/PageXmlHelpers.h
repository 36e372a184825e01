#pragma once

// Page XML for the page worker's tests: control elements and a node's text.

#include <pugixml.hpp>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <sstream>
#include <string>

namespace pagexml {

/** Where two texts part, with some text around it; empty when they are equal
 *  (a failed comparison of two saved pages shows where they differ). */
inline std::string Difference(const QString &AActual, const QString &AExpected)
{
    if (AActual == AExpected)
        return std::string();
    qsizetype i = 0;
    while (i < AActual.size() && i < AExpected.size() && AActual[i] == AExpected[i])
        ++i;
    const qsizetype from = std::max<qsizetype>(0, i - 120);
    return QStringLiteral("at %1\n  is: ...%2\n  was: ...%3")
        .arg(i)
        .arg(AActual.mid(from, 300), AExpected.mid(from, 300))
        .toStdString();
}

/** A node as one line of XML. */
inline QString NodeXml(pugi::xml_node ANode)
{
    std::ostringstream out;
    ANode.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

/** Adds the control elements of AControls (XML text) to the controls node. */
inline void AppendControls(pugi::xml_node AControlsNode, const QString &AControls)
{
    pugi::xml_document frag;
    const QByteArray b = AControls.toUtf8();
    frag.load_buffer(b.constData(), size_t(b.size()));
    for (pugi::xml_node c = frag.first_child(); c; c = c.next_sibling())
        AControlsNode.append_copy(c);
}

/** One control element of the given size holding AInner; AAttrs (each with a
 *  leading blank) are further attributes. */
inline QString ControlWith(const QString &AID, const QString &AType, int AZ, int AX, int AY, int AW, int AH,
                           const QString &AInner, const QString &AAttrs = QString())
{
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="%2" zOrder="%3" x="%4" y="%5" w="%6" h="%7"%8>%9</control>)")
        .arg(AID, AType)
        .arg(AZ)
        .arg(AX)
        .arg(AY)
        .arg(AW)
        .arg(AH)
        .arg(AAttrs, AInner);
}

/** One control element of the given size; AChildren (elements) make it a group. */
inline QString SizedControl(const QString &AID, const QString &AType, int AZ, int AX, int AY, int AW, int AH,
                            const QString &AChildren = QString())
{
    return ControlWith(AID, AType, AZ, AX, AY, AW, AH,
                       AChildren.isEmpty() ? QString()
                                           : QStringLiteral("<controlProperties><groupChildrenDescriptors>%1"
                                                            "</groupChildrenDescriptors></controlProperties>")
                                                 .arg(AChildren));
}

/** One control element, 40 x 30; AChildren (elements) make it a group. */
inline QString Control(const QString &AID, const QString &AType, int AZ, int AX = 10, int AY = 10,
                       const QString &AChildren = QString())
{
    return SizedControl(AID, AType, AZ, AX, AY, 40, 30, AChildren);
}

} // namespace pagexml
