// The libFuzzer entry of one target, chosen when compiling (ZV_FUZZ_ENTRY).

#include "FuzzSupport.h"
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zvfuzz::UseMemoryFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return ZV_FUZZ_ENTRY(data, size);
}
