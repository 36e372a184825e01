/*
 * Holds the process's one factory object and the fallback bodies that spare a strategy or data
 * store from handling byte arrays and raw entries itself. The registered class and the instance
 * sit in two function-local statics, and the instance is built from the class on first demand. The
 * byte helpers wrap their data in a memory buffer and hand it to the virtual stream calls; raw
 * entries are expanded first and then take that same path.
 */
#include "UZorvPageFactory.h"

#include "ZipFileEx.h"

#include <foundation/HalvikError.h>

#include <QBuffer>

namespace {

// Built on first use, so a class can be registered even from another file's static initialiser.
TProjectManagerFactoryClass &RegisteredClass()
{
    static TProjectManagerFactoryClass cls;
    return cls;
}

std::unique_ptr<TProjectManagerFactory> &Instance()
{
    static std::unique_ptr<TProjectManagerFactory> instance;
    return instance;
}

} // namespace

void TProjectManagerFactory::RegisterFactoryClass(TProjectManagerFactoryClass factoryClass)
{
    RegisteredClass() = std::move(factoryClass);
}

const TProjectManagerFactoryClass &TProjectManagerFactory::RegisteredFactoryClass()
{
    return RegisteredClass();
}

TProjectManagerFactory *FactoryInstanceIfMade()
{
    return Instance().get();
}

TProjectManagerFactory *GetFactoryInstance()
{
    if (!Instance()) {
        if (!RegisteredClass())
            throw EZvException(QStringLiteral("Instantiation class is empty"));
        // unique_ptr frees a half-made instance when the class raises.
        Instance() = RegisteredClass()();
    }
    return Instance().get();
}

// The class stays registered, so the next GetFactoryInstance builds a new object; pointers handed
// out earlier dangle after this.
void ReleaseFactoryInstance()
{
    Instance().reset();
}

QByteArray IDocumentStrategy::GetResourceBytes(const QString &path)
{
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    LoadResource(path, &buf);
    return buf.data();
}

void IDocumentStrategy::AddResourceBytes(const QString &path, const QByteArray &data)
{
    // QBuffer needs a non-const array; the copy shares the bytes and is only read.
    QByteArray copy = data;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    AddResource(path, &buf);
}

QByteArray IDocumentDataStore::ExtractBytes(const QString &id)
{
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    ExtractStream(id, &buf);
    return buf.data();
}

void IDocumentDataStore::AddBytes(const QString &id, const QByteArray &data)
{
    QByteArray copy = data;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    AddStream(id, &buf);
}

bool IDocumentStrategy::GetRawResource(const QString &, TZipRawEntry &)
{
    return false;
}

void IDocumentStrategy::AddRawResource(const QString &path, const TZipRawEntry &raw)
{
    QByteArray bytes;
    TZipFileEx::ExpandRaw(raw, bytes);
    AddResourceBytes(path, bytes);
}

void IDocumentDataStore::AddRawEntry(const QString &id, const TZipRawEntry &raw)
{
    QByteArray bytes;
    TZipFileEx::ExpandRaw(raw, bytes);
    AddBytes(id, bytes);
}

bool IDocumentDataStore::GetRawEntry(const QString &, TZipRawEntry &)
{
    return false;
}
