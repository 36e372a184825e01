#pragma once

#include <document/UComDataUpdateServices.h>
#include <document/UIconLibraryService.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentCompatibile.h>

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <memory>

namespace zvtest {

/** Deterministic outside world for the upgrades: IDs "G1", "G2", ..., a
 *  chosen language and background, a temporary folder and a fixed picture. */
class TFakeUpdateServices : public IComDataUpdateServices
{
public:
    explicit TFakeUpdateServices(const QString &tempDir) : TempFolder(tempDir) {}

    QString NewGuidString() override { return QStringLiteral("G%1").arg(++GuidCount); }
    bool IsChineseLocale() override { return Chinese; }
    QString UnknownText() override { return QStringLiteral("Unknown item"); }
    quint32 OldPageWorkerBackground() override { return 0xFF102030u; }
    QString TempDir() override { return TempFolder; }
    QByteArray HelpButtonPicture() override { return QByteArrayLiteral("help-picture"); }
    IIconManager *Icons() override { return IconLibrary; }
    void Log(const QString &line) override { LogLines << line; }

    int GuidCount = 0;
    bool Chinese = false;
    QString TempFolder;
    IIconManager *IconLibrary = nullptr;
    QStringList LogLines;
};

/** An icon library holding a few pictures by ID. */
class TFakeIconManager : public IIconManager
{
public:
    class TAsset : public IZorvIconAsset
    {
    public:
        explicit TAsset(QImage image) : m_image(std::move(image)) {}
        QImage GetBitmap() override { return m_image; }

    private:
        QImage m_image;
    };

    void Add(const QString &id, const QImage &image) { m_assets[id] = std::make_shared<TAsset>(image); }
    IZorvIconAsset *FindPngAsset(const QString &ID) override
    {
        auto it = m_assets.find(ID);
        return it == m_assets.end() ? nullptr : it->get();
    }

private:
    QHash<QString, std::shared_ptr<TAsset>> m_assets;
};

/** A project container in memory, open for writing, over the program's own
 *  zip strategy. */
class TMemoryContainer
{
public:
    TMemoryContainer();
    ~TMemoryContainer();
    void Add(const QString &name, const QByteArray &content) { Strategy.AddResourceBytes(name, content); }
    QByteArray Get(const QString &name) { return Strategy.GetResourceBytes(name); }

private:
    QBuffer m_buffer;

public:
    TProjectDefaultDocumentStrategy Strategy;
};

/** Path of a fixture of this suite (tests/document/data/...). */
inline QString FixturePath(const QString &relative)
{
    return QStringLiteral(ZV_TEST_DATA_DIR "/") + relative;
}

/** XML text with layout whitespace dropped and nothing else changed, so that
 *  two documents compare by content, attribute order included. */
std::string NormalizedXml(const QByteArray &xml);
std::string NormalizedXml(pugi::xml_node node);

/** Text of a node and its children, as one line. */
QByteArray NodeText(pugi::xml_node node);

} // namespace zvtest
