#pragma once

#include <juce_core/juce_core.h>

/** Node types and properties of the sidebar's saved layout (settings key
    "SidebarState"), and the panel names it stores. */
namespace SidebarIds
{
inline const juce::Identifier SIDEBARPANELLIST{"SIDEBARPANELLIST"};
inline const juce::Identifier SIDEBARPANEL{"SIDEBARPANEL"};
inline const juce::Identifier Name{"Name"};
inline const juce::Identifier Height{"Height"};

inline const juce::String devicesPanel{"DeviceManagerComponent"};
inline const juce::String scenesPanel{"ArrangementListBoxComponent"};
inline const juce::String deviceInputsPanel{"DeviceInputSelectorComponent"};
inline const juce::String infoPanel{"TooltipDisplayComponent"};
} // namespace SidebarIds
