#pragma once

#include <juce_core/juce_core.h>

/** Properties and feedback outputs of the phone device's "DEVICE" node. The
    texts are stored in projects and mappings. */
namespace PhoneIds
{
inline const juce::Identifier deviceType{"VektaDevice"};

inline const juce::Identifier ConnectedPhoneName{"ConnectedPhoneName"};
inline const juce::Identifier ConnectedPhoneDeviceId{"ConnectedPhoneDeviceId"};

// Feedback outputs
inline const juce::Identifier Vibrate{"Vibrate"};
inline const juce::Identifier FeedbackColour{"FeedbackColour"};
inline const juce::Identifier SetForwards{"SetForwards"};
} // namespace PhoneIds
