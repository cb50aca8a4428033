#pragma once

#include "ui/PropertiesPanelComponent.h"

#include <array>

/** The "Body" panel of the motion suit's inspector: a stick figure of 17
    points (relative positions, ±1 reaching the panel's edges, positive y
    downwards), repainted ten times a second. The figure keeps its last
    points when no data arrives. Message thread only. */
class StickPersonPanel : public InspectorPanelComponent, private juce::Timer
{
public:
    enum Point
    {
        head,
        neck,
        hips,
        leftHand,
        leftLowerArm,
        leftUpperArm,
        leftShoulder,
        rightHand,
        rightLowerArm,
        rightUpperArm,
        rightShoulder,
        leftUpperLeg,
        rightUpperLeg,
        leftLowerLeg,
        rightLowerLeg,
        leftFoot,
        rightFoot,
        numPoints
    };

    /** The body segment (XsensBody::Segment) each point follows, in Point order. */
    static const std::array<int, numPoints> pointSegments;

    StickPersonPanel();
    ~StickPersonPanel() override;

    void setX (int point, float x);
    void setY (int point, float y);
    juce::Point<float> getPoint (int point) const { return points[(size_t) point]; }

    /** Where a point is drawn in the content area. */
    static juce::Point<float> mapToArea (juce::Point<float> point, juce::Rectangle<int> area);

    void paintContent (juce::Graphics&, juce::Rectangle<int> contentArea) override;
    void resizeContent (juce::Rectangle<int>) override {}
    int getPanelWidth() override { return 300; }

private:
    void timerCallback() override { repaint(); }

    std::array<juce::Point<float>, numPoints> points{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StickPersonPanel)
};
