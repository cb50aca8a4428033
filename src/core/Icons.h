#pragma once

#include <juce_graphics/juce_graphics.h>

/** The program-wide table of 95 icon shapes, each normalised into the unit square (proportions
    kept, centred). Views copy an entry or fit it into their own bounds and fill it in a colour of
    their choosing. The drawings are embedded SVG path data on a 24-unit grid; the table is built
    on first use. Message thread only. */
class Icons
{
public:
    enum Index
    {
        mute = 0,
        solo = 1,
        performMode = 2,
        add = 3,
        remove = 4,
        associatedFiles = 5,
        addMappingInput = 6,
        mappingInput = 7,
        addMappingOutput = 8,
        mappingOutput = 9,
        addMappingInputAndOutput = 10,
        soundOn = 11,
        addInstrument = 12,
        globalScene = 13,
        startupScene = 14,
        exclusiveScene = 15,
        xoscGloveShape = 16,
        xoscGloveShapeOtherHand = 17,
        noteMatrix = 18,
        chordMachine = 19,
        rowMark = 20,
        xoscGlove = 21,
        xoscGloveOtherHand = 22,
        setForwards = 23,
        gloveButton = 24,
        gloveInspector = 25,
        mappingOutputView = 26,
        disconnected = 27,
        connectedQualityMask = 28,
        deviceList = 29,
        connectionState2 = 30,
        leapMotionTile = 31,
        leapMotion = 32,
        oscDevice = 35,
        vibration = 36,
        drumHit = 37,
        wristFlick = 38,
        levelBar = 39,
        deletePostures = 42,
        savePostures = 43,
        battery = 45,
        microbit = 46,
        microbitTile = 47,
        globalMute = 48,
        ngimuGloveShape = 49,
        ngimuGloveShapeOtherHand = 50,
        ngimuGlove = 51,
        ngimuGloveOtherHand = 52,
        connectionType = 53,
        removeLastExample = 55,
        glovePanel = 56,
        loading = 57,
        gauge = 61,
        wristFlickAlternate = 62,
        drumHitAlternate = 63,
        instrument = 69,
        associatedFile = 74,
        midiOutput = 75,
        oscOutput = 76,
        globalMuteOutput = 77,
        eventInput = 78,
        movementInput = 79,
        deviceFeedbackOutput = 80,
        sceneSwitchOutput = 81,
        systemControlOutput = 82,
        speechOutput = 83,
        charging = 84,
        xsensSuit = 85,
        microbitButtons = 86,
        microbitLeds = 87,
        available = 88,
        arrangementTable = 89,
        sceneNotes = 91,
        oscOutputEditor = 92,
        phone = 93,
        phoneInspector = 94
    };

    static constexpr int numIcons = 95;

    /** The entry at an index; an empty path for an index outside the table. */
    static const juce::Path& get (int index);

    /** Whether a path is one that get returned: those live as long as the
        program, so views may show them without a copy of their own. */
    static bool isEntry (const juce::Path& path);

    /** Builds the table from its source text (lines "<index> fill|stroke <svg path data>"; '#'
        starts a comment). Entries the text does not name stay empty. Exposed for tests. */
    static std::vector<juce::Path> parse (const juce::String& source);

    Icons() = delete;
};

/** The path a view shows: an entry of the icon table is referred to (thousands
    of canvas nodes show the same few icons), any other path is copied, so its
    owner may go. Message thread only. */
class IconPath
{
public:
    IconPath() = default;

    void set (const juce::Path& path);
    const juce::Path& get() const noexcept { return *shown; }

private:
    juce::Path own;
    const juce::Path* shown = &own;

    JUCE_DECLARE_NON_COPYABLE (IconPath)
};
