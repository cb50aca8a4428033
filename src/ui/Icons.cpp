/*
 * Turns the embedded icon text into a table of normalised paths and hands out references to its
 * entries. The first call of get or isEntry builds the table; parse gathers the drawings by index,
 * then derives each entry from its drawing. The table does not change afterwards, so entry
 * addresses stay valid, and IconPath relies on this when it keeps a pointer instead of a copy.
 */
#include "ui/Icons.h"

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include <ZarvinBinaryData.h>

namespace
{
// Strokes are 2 units wide on the 24-unit grid the drawings use.
constexpr float strokeWidth = 2.0f;

juce::AffineTransform extraTransformFor (int index)
{
    switch (index)
    {
        case Icons::xoscGloveShapeOtherHand:
        case Icons::xoscGloveOtherHand:
        case Icons::ngimuGloveShapeOtherHand:
            // Mirroring about x = 0 moves the shape to negative x; normalise runs afterwards and
            // brings it back into the unit square.
            return juce::AffineTransform::scale (-1.0f, 1.0f);
        case Icons::oscOutputEditor:
            return juce::AffineTransform::rotation (-70.0f); // radians
        default:
            return {};
    }
}

// The other hand's entries are mirror images of the first hand's drawing.
int drawingFor (int index)
{
    switch (index)
    {
        case Icons::xoscGloveShapeOtherHand:
            return Icons::xoscGloveShape;
        case Icons::xoscGloveOtherHand:
            return Icons::xoscGlove;
        case Icons::ngimuGloveShapeOtherHand:
            return Icons::ngimuGloveShape;
        default:
            return index;
    }
}

void normalise (juce::Path& path)
{
    // An empty path has no extent to scale from, so a missing drawing stays an empty entry.
    if (!path.isEmpty())
        path.applyTransform (
            path.getTransformToScaleToFit (0.0f, 0.0f, 1.0f, 1.0f, true, juce::Justification::centred));
}

const std::vector<juce::Path>& table()
{
    static const std::vector<juce::Path> icons =
        Icons::parse (juce::String::fromUTF8 (ZarvinBinaryData::Icons_txt, ZarvinBinaryData::Icons_txtSize));
    return icons;
}
} // namespace

std::vector<juce::Path> Icons::parse (const juce::String& source)
{
    std::vector<juce::Path> drawings ((size_t) numIcons);

    for (auto line : juce::StringArray::fromLines (source))
    {
        line = line.upToFirstOccurrenceOf ("#", false, false).trim();

        if (line.isEmpty())
            continue;

        const auto index = line.upToFirstOccurrenceOf (" ", false, false).getIntValue();
        // For "12 stroke M0 0L5 5" the index is 12, the kind "stroke" and the data "M0 0L5 5".
        auto rest = line.fromFirstOccurrenceOf (" ", false, false).trimStart();
        const auto kind = rest.upToFirstOccurrenceOf (" ", false, false);
        const auto data = rest.fromFirstOccurrenceOf (" ", false, false);

        if (index < 0 || index >= numIcons)
            continue;

        auto shape = juce::Drawable::parseSVGPath (data);

        if (kind == "stroke")
        {
            // The stroke is turned into its outline, so views can fill both kinds in the same way.
            juce::Path outline;
            juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                .createStrokedPath (outline, shape);
            shape = outline;
        }
        else if (kind != "fill")
        {
            continue;
        }

        // Lines with the same index add up, so one icon can mix filled and stroked parts.
        drawings[(size_t) index].addPath (shape);
    }

    std::vector<juce::Path> icons ((size_t) numIcons);

    for (int i = 0; i < numIcons; ++i)
    {
        // This must be a copy: a mirrored entry and its original share one drawing, and the
        // transforms below would otherwise alter both.
        auto path = drawings[(size_t) drawingFor (i)];
        path.applyTransform (extraTransformFor (i));
        normalise (path);
        icons[(size_t) i] = path;
    }

    return icons;
}

namespace
{
const juce::Path& emptyIcon()
{
    static const juce::Path empty;
    return empty;
}
} // namespace

const juce::Path& Icons::get (int index)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    const auto& icons = table();
    return index >= 0 && index < numIcons ? icons[(size_t) index] : emptyIcon();
}

bool Icons::isEntry (const juce::Path& path)
{
    const auto& icons = table();
    const std::less<const juce::Path*> before;
    // std::less orders even pointers to unrelated objects, which a plain < does not guarantee. The
    // shared empty path counts as an entry because get returns it for a bad index.
    return &path == &emptyIcon() || (!before (&path, icons.data()) && before (&path, icons.data() + icons.size()));
}

void IconPath::set (const juce::Path& path)
{
    if (Icons::isEntry (path))
    {
        own.clear();
        shown = &path;
    }
    else
    {
        own = path;
        // The pointer refers to a member of this same object, so a member-wise copy would point
        // into the old one; hence the class is not copyable.
        shown = &own;
    }
}
