#pragma once

#include <juce_core/juce_core.h>

/** Properties and inputs of the suit's "DEVICE" node. The texts are stored in
    projects and mappings ("Postion" is spelled so). */
namespace XsensIds
{
inline const juce::Identifier deviceType{"XsensSuitDevice"};

inline const juce::Identifier LowerBodyPostureTrainingSet{"LowerBodyPostureTrainingSet"};
inline const juce::Identifier UpperBodyPostureTrainingSet{"UpperBodyPostureTrainingSet"};

/** LowerBodyPostureName1 ... 9 for index 0 ... 8. */
inline juce::Identifier lowerBodyPostureName (int index)
{
    return juce::Identifier ("LowerBodyPostureName" + juce::String (index + 1));
}

/** UpperBodyPostureName1 ... 9 for index 0 ... 8. */
inline juce::Identifier upperBodyPostureName (int index)
{
    return juce::Identifier ("UpperBodyPostureName" + juce::String (index + 1));
}

/** LowerBodyPosture1 ... 9 for index 0 ... 8. */
inline juce::String lowerBodyPostureInput (int index)
{
    return "LowerBodyPosture" + juce::String (index + 1);
}

/** UpperBodyPosture1 ... 9 for index 0 ... 8. */
inline juce::String upperBodyPostureInput (int index)
{
    return "UpperBodyPosture" + juce::String (index + 1);
}

/** The position inputs of a segment: axis 0, 1, 2 for X, Y, Z, e.g. "HipsXPostion". */
inline juce::String positionInput (const char* segmentName, int axis)
{
    static const char* const axes[] = {"XPostion", "YPostion", "ZPostion"};
    return juce::String (segmentName) + axes[axis];
}

inline const juce::Identifier HandsDistance{"HandsDistance"};
inline const juce::Identifier HeadAngle{"HeadAngle"};
inline const juce::Identifier LeftHandAngle{"LeftHandAngle"};
inline const juce::Identifier RightHandAngle{"RightHandAngle"};
} // namespace XsensIds
