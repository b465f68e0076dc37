/*
 * Reads the calling thread's processor and takes one out of its affinity mask.
 */
#include "core/runtime/ProcessorPlacement.h"

#include <sched.h>

namespace quorvane {

int currentProcessor()
{
    return sched_getcpu();
}

void keepOffProcessor(int processor)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // A thread allowed a single processor keeps it: Linux refuses an empty mask.
    if (processor < 0 || processor >= CPU_SETSIZE || sched_getaffinity(0, sizeof allowed, &allowed) != 0
        || CPU_COUNT(&allowed) < 2 || !CPU_ISSET(processor, &allowed))
        return;
    CPU_CLR(processor, &allowed);
    sched_setaffinity(0, sizeof allowed, &allowed);
}

} // namespace quorvane
