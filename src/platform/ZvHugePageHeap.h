#pragma once

#include <string>
#include <string_view>

/** Puts the process heap on transparent huge pages and keeps freed memory for
 *  reuse.
 *
 *  A loaded project holds well over a hundred megabytes of page text and XML
 *  nodes. On small (4 KB) pages, first touching that memory costs more than
 *  inflating and parsing it; on 2 MB pages the faults almost vanish. glibc
 *  (2.35 and later) puts its heap on huge pages only when the tunable
 *  "glibc.malloc.hugetlb=1" is set before the program starts, so the program
 *  restarts itself once with the tunable added to GLIBC_TUNABLES.
 *
 *  Call ZvUseHugePageHeap() first thing in main(), before any thread exists
 *  and before Qt parses argv. run.sh exports the tunable itself, so a normal
 *  start needs no restart. Tests do not call it. */
void ZvUseHugePageHeap(int argc, char **argv);

/** Environment variable set before the restart; while it is set the program
 *  never restarts itself again (setting it by hand turns the restart off). */
inline constexpr const char kZvHugePageGuardVar[] = "ZORVANE_HEAP_REEXEC";

/** The tunable that asks glibc's malloc for transparent huge pages. */
inline constexpr const char kZvHugePageTunable[] = "glibc.malloc.hugetlb=1";

/** GLIBC_TUNABLES with the huge-page tunable appended, the tunables already
 *  there kept in order (':'-separated). */
std::string ZvTunablesWithHugePages(std::string_view AOldTunables);

/** Whether the kernel offers transparent huge pages to a program that asks:
 *  the selected mode (in brackets) of
 *  /sys/kernel/mm/transparent_hugepage/enabled is "always" or "madvise". */
bool ZvKernelOffersHugePages(std::string_view ASysfsText);

/** Whether to restart with the tunable: the kernel offers huge pages, no
 *  tunable of that name is set yet (whatever its value, the user's choice
 *  stands), and no restart happened before. Null environment values mean
 *  unset. */
bool ZvShouldRestartForHugePages(std::string_view ASysfsText, const char *ATunablesEnv, const char *AGuardEnv);
