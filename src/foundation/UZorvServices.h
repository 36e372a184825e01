#pragma once

#include <vector>

/** Every object registered in the service registry implements this. */
class IServiceBase
{
public:
    virtual ~IServiceBase() = default;
};

/**
 * Process-wide registry of service objects, looked up by the interface they
 * implement. Services are not owned: each unregisters itself before it is
 * destroyed. Main thread only.
 */
class TZorvServices
{
public:
    /** False for null or an already registered service; otherwise inserts at
     *  AIndex when 0 <= AIndex < count, else appends. */
    static bool RegisterService(IServiceBase *AService, int AIndex = -1);
    static bool UnRegisterService(IServiceBase *AService);

    /** The first registered service, in list order, that implements I. */
    template <typename I>
    static bool Support(I *&Intf)
    {
        Intf = nullptr;
        for (IServiceBase *service : List())
            if (auto *found = dynamic_cast<I *>(service)) {
                Intf = found;
                return true;
            }
        return false;
    }

    template <typename I>
    static I *Get()
    {
        I *intf = nullptr;
        Support(intf);
        return intf;
    }

    static int Count() { return static_cast<int>(List().size()); }

private:
    static std::vector<IServiceBase *> &List();
};
