#include "ZvHugePageHeap.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#if defined(__linux__) && defined(__GLIBC__)
#include <gnu/libc-version.h>
#include <malloc.h>
#include <unistd.h>
#define ZV_GLIBC_LINUX 1
#endif

namespace {

constexpr std::string_view kTunableName = "glibc.malloc.hugetlb";

bool HasTunable(std::string_view tunables, std::string_view name)
{
    while (!tunables.empty()) {
        const size_t colon = tunables.find(':');
        std::string_view item = tunables.substr(0, colon);
        item = item.substr(0, item.find('='));
        if (item == name)
            return true;
        if (colon == std::string_view::npos)
            break;
        tunables.remove_prefix(colon + 1);
    }
    return false;
}

#ifdef ZV_GLIBC_LINUX

/** glibc learnt the huge-page tunable in 2.35; an older one ignores it, and a
 *  restart would only cost time. */
bool GlibcKnowsHugePageTunable()
{
    int major = 0, minor = 0;
    const char *version = gnu_get_libc_version();
    char *end = nullptr;
    major = int(std::strtol(version, &end, 10));
    if (end && *end == '.')
        minor = int(std::strtol(end + 1, nullptr, 10));
    return major > 2 || (major == 2 && minor >= 35);
}

std::string ReadSysfsThpMode()
{
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/** Closing a project frees its whole tree at once. By default glibc gives a
 *  free heap top above 128 KB back to the system, so loading the next project
 *  faults all of that memory in again. Keeping up to this much freed heap lets
 *  the next project reuse the memory of the last one: loading every page of
 *  the 1,000-page benchmark project again took about 32 ms instead of 40-55 ms
 *  (raw inflate and parse: 25 ms). */
constexpr int kKeptFreeHeap = 256 * 1024 * 1024;

/** Setting the trim threshold also freezes glibc's moving mmap threshold at
 *  its start value of 128 KB, which would put every larger block (pictures,
 *  whole entries) into a mapping of its own, faulted in anew each time. Blocks
 *  below this size come from the heap, where freed memory is reused. */
constexpr int kOwnMappingFrom = 32 * 1024 * 1024;

void KeepFreedHeap()
{
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeHeap);
}

#endif

} // namespace

std::string ZvTunablesWithHugePages(std::string_view AOldTunables)
{
    std::string out(AOldTunables);
    while (!out.empty() && out.back() == ':')
        out.pop_back();
    if (!out.empty())
        out += ':';
    out += kZvHugePageTunable;
    return out;
}

bool ZvKernelOffersHugePages(std::string_view ASysfsText)
{
    const size_t open = ASysfsText.find('[');
    if (open == std::string_view::npos)
        return false;
    const size_t close = ASysfsText.find(']', open);
    if (close == std::string_view::npos)
        return false;
    const std::string_view mode = ASysfsText.substr(open + 1, close - open - 1);
    return mode == "always" || mode == "madvise";
}

bool ZvShouldRestartForHugePages(std::string_view ASysfsText, const char *ATunablesEnv, const char *AGuardEnv)
{
    if (AGuardEnv)
        return false;
    if (ATunablesEnv && HasTunable(ATunablesEnv, kTunableName))
        return false;
    return ZvKernelOffersHugePages(ASysfsText);
}

void ZvUseHugePageHeap(int argc, char **argv)
{
#ifdef ZV_GLIBC_LINUX
    if (argc > 0 && argv && !argv[argc] && GlibcKnowsHugePageTunable()) {
        const char *tunables = std::getenv("GLIBC_TUNABLES");
        if (ZvShouldRestartForHugePages(ReadSysfsThpMode(), tunables, std::getenv(kZvHugePageGuardVar))) {
            const std::string value = ZvTunablesWithHugePages(tunables ? tunables : "");
            if (setenv(kZvHugePageGuardVar, "1", 1) == 0 && setenv("GLIBC_TUNABLES", value.c_str(), 1) == 0)
                execv("/proc/self/exe", argv);
            // Only reached when the restart failed: run on as we are. The
            // guard stays set, so no later call tries again.
            if (tunables)
                setenv("GLIBC_TUNABLES", tunables, 1);
            else
                unsetenv("GLIBC_TUNABLES");
        }
    }
    KeepFreedHeap();
#else
    (void)argc;
    (void)argv;
#endif
}
