/*
 * Draws a stick figure from 17 points that are set one coordinate at a time. setX() and setY()
 * only store; the timer repaints at a fixed pace, so a burst of input costs no extra painting.
 * paintContent() maps the stored points to pixels with mapToArea() and joins them by the bone
 * table. Until data arrives all points are at 0, 0, so the whole figure sits at the panel's
 * centre.
 */
#include "inputdevices/views/StickPersonPanel.h"

#include "inputdevices/XsensBody.h"

// Read by position, so the entries must stay in the order of the Point enum. A missing entry would
// still compile and leave a zero at the end.
const std::array<int, StickPersonPanel::numPoints> StickPersonPanel::pointSegments{
    XsensBody::head,          XsensBody::neck,          XsensBody::hips,          XsensBody::leftHand,
    XsensBody::leftLowerArm,  XsensBody::leftUpperArm,  XsensBody::leftShoulder,  XsensBody::rightHand,
    XsensBody::rightLowerArm, XsensBody::rightUpperArm, XsensBody::rightShoulder, XsensBody::leftUpperLeg,
    XsensBody::rightUpperLeg, XsensBody::leftLowerLeg,  XsensBody::rightLowerLeg, XsensBody::leftFoot,
    XsensBody::rightFoot};

namespace
{
// Also the longest a new position normally waits before it shows, since storing a point does not
// repaint.
constexpr int repaintIntervalMs = 100;

// The shoulders are not joined to the neck.
constexpr std::array<std::pair<int, int>, 14> bones{{
    {StickPersonPanel::head, StickPersonPanel::neck},
    {StickPersonPanel::neck, StickPersonPanel::hips},
    {StickPersonPanel::leftShoulder, StickPersonPanel::leftUpperArm},
    {StickPersonPanel::leftUpperArm, StickPersonPanel::leftLowerArm},
    {StickPersonPanel::leftLowerArm, StickPersonPanel::leftHand},
    {StickPersonPanel::rightShoulder, StickPersonPanel::rightUpperArm},
    {StickPersonPanel::rightUpperArm, StickPersonPanel::rightLowerArm},
    {StickPersonPanel::rightLowerArm, StickPersonPanel::rightHand},
    {StickPersonPanel::hips, StickPersonPanel::rightUpperLeg},
    {StickPersonPanel::hips, StickPersonPanel::leftUpperLeg},
    {StickPersonPanel::rightUpperLeg, StickPersonPanel::rightLowerLeg},
    {StickPersonPanel::rightLowerLeg, StickPersonPanel::rightFoot},
    {StickPersonPanel::leftUpperLeg, StickPersonPanel::leftLowerLeg},
    {StickPersonPanel::leftLowerLeg, StickPersonPanel::leftFoot},
}};
} // namespace

StickPersonPanel::StickPersonPanel()
    : InspectorPanelComponent ("Body")
{
    startTimer (repaintIntervalMs);
}

StickPersonPanel::~StickPersonPanel()
{
    stopTimer();
}

// X and Y come in separately, so a repaint between the two can show a new x with the old y. Points
// out of range are ignored.
void StickPersonPanel::setX (int point, float x)
{
    if (juce::isPositiveAndBelow (point, (int) numPoints))
        points[(size_t) point].x = x;
}

void StickPersonPanel::setY (int point, float y)
{
    if (juce::isPositiveAndBelow (point, (int) numPoints))
        points[(size_t) point].y = y;
}

// Puts 0, 0 at the centre and scales by half the size. In an area at 10, 20 of 300 by 200 the
// centre is 160, 120, and the point 0.5, -1 lands at 235, 20, on the top edge. Nothing is clamped:
// values beyond 1 or -1 fall outside the area.
juce::Point<float> StickPersonPanel::mapToArea (juce::Point<float> point, juce::Rectangle<int> area)
{
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    return {(float) (area.getX() + w / 2) + point.x * 0.5f * (float) w,
            (float) (area.getY() + h / 2) + point.y * 0.5f * (float) h};
}

void StickPersonPanel::paintContent (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (juce::Colours::black);
    g.fillRect (area);

    g.setColour (juce::Colour (0xffffa500));
    // The 14 bones make three separate pieces: head, trunk and legs with 8, and each arm with 3.
    for (const auto& [from, to] : bones)
        g.drawLine ({mapToArea (points[(size_t) from], area), mapToArea (points[(size_t) to], area)}, 1.0f);

    // Drawn last so that the dot covers the end of the neck line. It is 10 pixels wide at any
    // panel size, hence the offset of 5.
    const auto headPoint = mapToArea (points[head], area);
    g.setColour (juce::Colours::white);
    g.fillEllipse (headPoint.x - 5.0f, headPoint.y - 5.0f, 10.0f, 10.0f);
}
