#include "UMainCommandServices.h"

namespace {
IMainCommandServices *GServices = nullptr;
}

IMainCommandServices *SetMainCommandServices(IMainCommandServices *AServices)
{
    IMainCommandServices *old = GServices;
    GServices = AServices;
    return old;
}

IMainCommandServices &MainCommandServices()
{
    static IMainCommandServices none;
    return GServices ? *GServices : none;
}
