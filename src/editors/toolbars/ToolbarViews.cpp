#include "editors/toolbars/ToolbarViews.h"

namespace
{
ToolbarViews& installed()
{
    static ToolbarViews views;
    return views;
}
} // namespace

void ToolbarViews::install (ToolbarViews views)
{
    installed() = std::move (views);
}

const ToolbarViews& ToolbarViews::get()
{
    return installed();
}
