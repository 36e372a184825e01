/*
 * Keeps one program-wide, ordered list of service pointers, without nulls or duplicates; removing
 * a service does not delete it.
 */
#include "UZorvServices.h"

#include <algorithm>

std::vector<IServiceBase *> &TZorvServices::List()
{
    static std::vector<IServiceBase *> list;
    return list;
}

bool TZorvServices::RegisterService(IServiceBase *AService, int AIndex)
{
    auto &list = List();
    if (!AService || std::find(list.begin(), list.end(), AService) != list.end())
        return false;
    // With three entries, index 1 inserts before the second, while -1, 3 or 9 append.
    if (AIndex >= 0 && AIndex < static_cast<int>(list.size()))
        list.insert(list.begin() + AIndex, AService);
    else
        list.push_back(AService);
    return true;
}

bool TZorvServices::UnRegisterService(IServiceBase *AService)
{
    auto &list = List();
    auto it = std::find(list.begin(), list.end(), AService);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}
