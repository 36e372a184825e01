#pragma once

#include "UZorvPageInterface.h"

#include <functional>
#include <memory>

class TProjectManagerFactory;

/** Makes the one factory instance; stands for a class reference. */
using TProjectManagerFactoryClass = std::function<std::unique_ptr<TProjectManagerFactory>()>;

/**
 * Decides which container strategy, data store and prompt object documents and
 * the project manager use. One class is registered at start-up; its single
 * instance is made on first use (GetFactoryInstance) and lives until
 * ReleaseFactoryInstance. Instances come only from the registered class, so
 * the constructor is not public.
 */
class TProjectManagerFactory
{
public:
    virtual ~TProjectManagerFactory() = default;
    TProjectManagerFactory(const TProjectManagerFactory &) = delete;
    TProjectManagerFactory &operator=(const TProjectManagerFactory &) = delete;

    virtual IProjectAlertPtr CreateProjectAlert() = 0;
    virtual IDocumentStrategyPtr CreateDocumentStrategy() = 0;
    /** A data store made for the strategy (each call a new object). */
    virtual IDocumentDataStorePtr CreateDocumentProxy(const IDocumentStrategyPtr &strategy) = 0;

    /** Stores the class to instantiate; a later call replaces it, but an
     *  instance already made stays in use. */
    static void RegisterFactoryClass(TProjectManagerFactoryClass factoryClass);
    /** The class registered last (empty before any). */
    static const TProjectManagerFactoryClass &RegisteredFactoryClass();

    /** Registers a concrete factory type. */
    template <typename T>
    static void RegisterFactoryClass()
    {
        RegisterFactoryClass([] { return std::unique_ptr<TProjectManagerFactory>(new T(TCreateKey())); });
    }

protected:
    /** Only the registration path can make a key, so only it constructs. */
    class TCreateKey
    {
        friend class TProjectManagerFactory;
        TCreateKey() = default;
    };
    explicit TProjectManagerFactory(TCreateKey) {}
};

/** The instance, made from the registered class on the first call. Raises
 *  "Instantiation class is empty" when no class is registered; a failed
 *  creation leaves no instance and passes the error on. */
TProjectManagerFactory *GetFactoryInstance();
/** Frees the instance (at program end, and in tests that swap the class). */
void ReleaseFactoryInstance();
/** The instance if one has been made; never makes one. */
TProjectManagerFactory *FactoryInstanceIfMade();
