#pragma once

#include "core/EngineHost.h"
#include "outputs/OutputKind.h"

#include <functional>

namespace zarvin::test
{
/** A host, installed for its lifetime, whose mapping outputs make their
    output objects with a function of the test (recording or logging ones);
    where the function gives null, or while there is none, the output kind
    makes the program's own. Everything else it asks of the host it was
    installed over (the device views of a window test and the toolbars' views). */
class OutputMakerHost : public EngineHost
{
public:
    using Maker = std::function<std::shared_ptr<OutputDevice> (OutputKind::Number kind, const juce::ValueTree& node)>;

    explicit OutputMakerHost (Maker makerToUse = {})
        : maker (std::move (makerToUse))
    {
    }

    const DeviceViewRegistry* getDeviceViews() const override { return outer.getDeviceViews(); }
    const ToolbarViews* getToolbarViews() const override { return outer.getToolbarViews(); }

    /** Outputs made from now on come from this function. */
    void setMaker (Maker makerToUse) { maker = std::move (makerToUse); }

    std::shared_ptr<OutputDevice> createOutput (const juce::ValueTree& node) override
    {
        const auto number = OutputKind::getNumber (node.getType());
        return maker && number >= 0 ? maker ((OutputKind::Number) number, node) : nullptr;
    }

private:
    Maker maker;
    EngineHost& outer = EngineHost::get();
    EngineHost::Scoped installation{*this};
};
} // namespace zarvin::test
