#pragma once

// Elements of the kinds whose classes are not built yet, with what such a kind
// stores beyond the component base's part (its own children, as the kinds'
// element descriptions name them, and attributes nothing reads), and ways to
// compare what comes back.

#include "KindOwnChildren.h"
#include "KindSweepSupport.h"
#include "PageXmlHelpers.h"

#include <components/UZorvComFactory.h>

#include <pugixml.hpp>

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace unbuilt {

using pagexml::NodeXml;

/** The type IDs the factory makes a generic component or group for today. */
inline QStringList GenericKinds()
{
    QStringList ids;
    for (const TZorvComTypeEntry &e : TZorvFactory::TypeTable()) {
        const QString id = QString::fromLatin1(e.TypeID);
        if (!kindsweep::SkipReason(id).isEmpty())
            continue;
        std::unique_ptr<TZorvComponent> c(GlobalFactory().CreateComponent(id, nullptr, -2));
        if (qobject_cast<TZorvGenericCom *>(c.get()) || qobject_cast<TZorvGenericGroup *>(c.get()))
            ids << id;
    }
    return ids;
}

/**
 * While it lives the factory makes the generic class again for a kind that is
 * built (its own class is put back afterwards): once every kind of the table
 * is built, the generic keeping of a stored element is still tested on one.
 */
class TScopedGenericKind
{
public:
    explicit TScopedGenericKind(const QString &AType) : FType(AType), FOld(GlobalFactory().CreatorOf(AType))
    {
        bool group = false;
        for (const TZorvComTypeEntry &e : TZorvFactory::TypeTable())
            if (AType == QLatin1String(e.TypeID))
                group = e.IsGroup;
        if (group)
            GlobalFactory().RegisterCreator(AType, [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id,
                                                      IPageWorker *c) -> TZorvComponent * {
                return new TZorvGenericGroup(g, z, d, id, c);
            });
        else
            GlobalFactory().RegisterCreator(AType, [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id,
                                                      IPageWorker *c) -> TZorvComponent * {
                return new TZorvGenericCom(g, z, d, id, c);
            });
    }
    ~TScopedGenericKind() { GlobalFactory().RegisterCreator(FType, FOld); }
    TScopedGenericKind(const TScopedGenericKind &) = delete;
    TScopedGenericKind &operator=(const TScopedGenericKind &) = delete;

private:
    QString FType;
    TZorvComCreator FOld;
};

/** A generic stand-in for the last kind built, held while no kind of the table is generic any more. */
inline std::unique_ptr<TScopedGenericKind> GenericStandInWhenAllAreBuilt()
{
    if (!GenericKinds().isEmpty())
        return nullptr;
    return std::make_unique<TScopedGenericKind>(QStringLiteral("CompositeComboBox"));
}

/** Two children of our own for a kind that names none. */
inline const char *const kMadeUpChildren[] = {"zvNote", "zvItems"};

inline QStringList ExtraChildren(const QString &AType)
{
    QStringList names = kindchildren::ChildrenOf(AType);
    if (names.isEmpty())
        names = {QString::fromLatin1(kMadeUpChildren[0]), QString::fromLatin1(kMadeUpChildren[1])};
    return names;
}

/** A child of the kind's own, with a value of its own (one with children of its own for the made-up ones). */
inline QString ExtraChild(const QString &AName, int AIndex)
{
    if (AName == QLatin1String(kMadeUpChildren[1]))
        return QStringLiteral(R"(<zvItems count="2"><item index="0">A &amp; B</item><item index="1"/></zvItems>)");
    return QStringLiteral("<%1>%2</%1>").arg(AName, QStringLiteral("v%1 <ä>").arg(AIndex).toHtmlEscaped());
}

/**
 * A kind's element as a page stores it: the component base's part as the
 * program writes it, the kind's first own child right after "basic" and the
 * others at the end, and attributes no part of the program reads on the
 * element, its "controlProperties" and its "basic".
 */
inline QString KindElement(const QString &AID, const QString &AType, int AZ, int AX, int AY)
{
    const QStringList extras = ExtraChildren(AType);
    QString own;
    for (qsizetype i = 1; i < extras.size(); ++i)
        own += ExtraChild(extras[i], int(i));
    return QStringLiteral(
               R"x(<control controlID="%1" controlTypeID="%2" isShow="True" caption="%1" x="%4" y="%5" )x"
               R"x(w="100" h="40" measuredW="0" measuredH="0" zOrder="%3" locked="False" sizeLocked="False" )x"
               R"x(isHitTestInPreview="True"><controlProperties zvMark="7">)x"
               R"x(<basic color="4294967295" borderVisible="True" borderColor="4284900966" isAutoSize="False" )x"
               R"x(status="MsEnabled" opacity="1" isCommentCom="False" canMove="True" alias="" rotation="0" zvTint="5"/>)x"
               R"x(%6<states/><verticalScrollbarShow>False</verticalScrollbarShow>)x"
               R"x(<verticalScrollbarProgress>30</verticalScrollbarProgress>)x"
               R"x(<horizontalScrollbarShow>False</horizontalScrollbarShow>)x"
               R"x(<horizontalScrollbarProgress>30</horizontalScrollbarProgress>)x"
               R"x(<links eventType="AtClick" animate="AmNone" animateAutoDelay="0" animateDuration="500">)x"
               R"x(<link targetPageID="" linkType="ltPageLink" isApplyIncludePage="False" title="">)x"
               R"x(<area shape="0" alt="" ID="L-%1" coords="(0,0,100,40)"/></link></links>)x"
               R"x(<interactiveData><entry title=""><area shape="0" alt="" ID="E-%1" coords="(0,0,100,40)"/>)x"
               R"x(<events title=""/></entry></interactiveData>%7)x"
               R"x(</controlProperties></control>)x")
        .arg(AID, AType)
        .arg(AZ)
        .arg(AX)
        .arg(AY)
        .arg(ExtraChild(extras[0], 0), own);
}

/** Where two nodes differ, node by node (attribute order aside); empty when they do not. */
inline QString NodeDifference(pugi::xml_node AWas, pugi::xml_node AIs, const QString &APath = QString())
{
    const QString path = APath + u'/' + QString::fromUtf8(AWas.name());
    if (AWas.type() != AIs.type() || qstrcmp(AWas.name(), AIs.name()) != 0)
        return path + QStringLiteral(": is <%1>").arg(QString::fromUtf8(AIs.name()));
    if (qstrcmp(AWas.value(), AIs.value()) != 0)
        return path + QStringLiteral(": value \"%1\", was \"%2\"").arg(QString::fromUtf8(AIs.value()),
                                                                    QString::fromUtf8(AWas.value()));
    QMap<QString, QString> was, is;
    for (pugi::xml_attribute a : AWas.attributes())
        was.insert(QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));
    for (pugi::xml_attribute a : AIs.attributes())
        is.insert(QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));
    if (was != is) {
        QStringList parts;
        for (auto it = was.begin(); it != was.end(); ++it)
            if (is.value(it.key(), QStringLiteral("(none)")) != it.value())
                parts << QStringLiteral("@%1 is \"%2\", was \"%3\"").arg(it.key(), is.value(it.key(), QStringLiteral("(none)")), it.value());
        for (auto it = is.begin(); it != is.end(); ++it)
            if (!was.contains(it.key()))
                parts << QStringLiteral("@%1 added").arg(it.key());
        return path + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    }
    pugi::xml_node a = AWas.first_child(), b = AIs.first_child();
    for (; a && b; a = a.next_sibling(), b = b.next_sibling())
        if (QString d = NodeDifference(a, b, path); !d.isEmpty())
            return d;
    if (a)
        return path + QStringLiteral(": <%1> gone").arg(QString::fromUtf8(a.name()));
    if (b)
        return path + QStringLiteral(": <%1> added").arg(QString::fromUtf8(b.name()));
    return QString();
}

/** What a control element holds of the kind's own, in order: the odd attributes and the kind's children. */
inline QString Extras(pugi::xml_node AControl)
{
    const QString type = QString::fromUtf8(AControl.attribute("controlTypeID").value());
    const pugi::xml_node props = AControl.child("controlProperties");
    QString out = QStringLiteral("%1|%2|%3|")
                      .arg(QString::fromUtf8(AControl.attribute("isHitTestInPreview").value()),
                           QString::fromUtf8(props.attribute("zvMark").value()),
                           QString::fromUtf8(props.child("basic").attribute("zvTint").value()));
    const QStringList names = ExtraChildren(type);
    for (pugi::xml_node c = props.first_child(); c; c = c.next_sibling())
        if (names.contains(QString::fromUtf8(c.name())))
            out += NodeXml(c);
    return out;
}


/** Adds what KindElement gives a kind beyond the base's part to an element the program wrote; a
 *  picture's name ("URL") empty, as a paste leaves any outside the program's folders. */
inline void AddExtras(pugi::xml_node AControl)
{
    const QString type = QString::fromUtf8(AControl.attribute("controlTypeID").value());
    AControl.append_attribute("isHitTestInPreview").set_value("True");
    pugi::xml_node props = AControl.child("controlProperties");
    props.append_attribute("zvMark").set_value("7");
    props.child("basic").append_attribute("zvTint").set_value("5");
    const QStringList extras = ExtraChildren(type);
    pugi::xml_document doc;
    QString text = QStringLiteral("<x>");
    for (qsizetype i = 0; i < extras.size(); ++i)
        text += extras[i] == QLatin1String("URL") ? QStringLiteral("<URL/>") : ExtraChild(extras[i], int(i));
    const QByteArray bytes = (text + QStringLiteral("</x>")).toUtf8();
    doc.load_buffer(bytes.constData(), size_t(bytes.size()));
    pugi::xml_node after = props.child("basic");
    for (pugi::xml_node c = doc.first_child().first_child(); c; c = c.next_sibling())
        after = c == doc.first_child().first_child() ? props.insert_copy_after(c, after) : props.append_copy(c);
}

} // namespace unbuilt
