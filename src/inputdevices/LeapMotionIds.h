/*
 * Names the hand tracker's type, properties and inputs for the code that makes, reads and writes
 * them. Being inline, each constant is one object shared by the whole program, and the two
 * functions build numbered names from a zero-based index.
 */
#pragma once

#include <juce_core/juce_core.h>

/** Properties and inputs of the hand tracker's "DEVICE" node. The texts are
    stored in projects and mappings. */
namespace LeapMotionIds
{
inline const juce::Identifier deviceType{"LeapMotionDevice"};

inline const juce::Identifier PostureTrainingSet{"PostureTrainingSet"};
/** 1 nearest hand, 2 left hand, 3 right hand. */
inline const juce::Identifier HandToUse{"HandToUse"};

/** PostureName1 ... 6 for index 0 ... 5. */
inline juce::Identifier postureName (int index)
{
    return juce::Identifier ("PostureName" + juce::String (index + 1));
}

/** Posture1 ... 6 for index 0 ... 5. */
inline juce::Identifier postureInput (int index)
{
    return juce::Identifier ("Posture" + juce::String (index + 1));
}

// flexNames in LeapMotion.cpp holds the same two texts and is what the flex inputs are made from,
// so both places must agree.
inline const juce::Identifier Thumb1{"Thumb1"}, Thumb2{"Thumb2"};
inline const juce::Identifier Pitch{"Pitch"}, Roll{"Roll"}, Yaw{"Yaw"};
inline const juce::Identifier HeightPosition{"HeightPosition"};
inline const juce::Identifier FrontToBackPosition{"FrontToBackPosition"};
inline const juce::Identifier LeftToRightPosition{"LeftToRightPosition"};
inline const juce::Identifier PalmDown{"PalmDown"}, PalmLeft{"PalmLeft"}, PalmRight{"PalmRight"};
inline const juce::Identifier DrumHitUp{"DrumHitUp"}, DrumHitDown{"DrumHitDown"};
inline const juce::Identifier SwipeLeftGesture{"SwipeLeftGesture"}, SwipeRightGesture{"SwipeRightGesture"};
inline const juce::Identifier SwipeForwardsGesture{"SwipeForwardsGesture"};
inline const juce::Identifier SwipeBackwardsGesture{"SwipeBackwardsGesture"};
inline const juce::Identifier CircleGesture{"CircleGesture"};
inline const juce::Identifier Pinch{"Pinch"}, Grab{"Grab"};
// Its value counts from 0, whereas the posture inputs count from 1: a state of 0 goes with
// Posture1.
inline const juce::Identifier PostureState{"PostureState"};
inline const juce::Identifier IsTrackingHand{"IsTrackingHand"};
} // namespace LeapMotionIds
