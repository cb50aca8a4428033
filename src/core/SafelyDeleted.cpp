#include "core/SafelyDeleted.h"

int32_t SafelyDeleted::markForDeletion()
{
    // Never moves a detached object back.
    int32_t previous = state.load();

    while (previous == inUse && !state.compare_exchange_weak (previous, markedForDeletion))
    {
    }

    return previous;
}
