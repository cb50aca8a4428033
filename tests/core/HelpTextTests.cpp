/*
 * Checks the table of help texts that is looked up by number. Selected ids are compared with their
 * full wording, and the table as a whole is checked for its size and for gaps. Numbers outside it
 * must give an empty text and leave it as it was. Spelling slips and odd spacing in the expected
 * texts are part of what is compared, so a corrected text has to be changed in both places.
 */
#include "core/HelpText.h"

#include <gtest/gtest.h>

namespace
{
struct TextCase
{
    int id;
    const char* text;
};

TEST (HelpText, SampleIdsGiveTheirExactTexts)
{
    // The selection includes both ends of the table, 0 and 130, and texts with line breaks and
    // trailing blanks.
    const TextCase cases[] = {
        {0, "Add associated, non-Zarvin files to this Arrangement, for example text files or a DAW project. \n"
            "When you activate Perform Mode (Alt + P) files with 'Auto-Load' ticked will automatically be loaded "
            "when you open this Arrangment."},
        {2, "Trigger: once a chord is started, only other chords will end it\n\nGate: the chord stops as soon as "
            "you stop playing it."},
        {6, "The current direction"},
        {20, "Drum Hits are sharp movements. Trigger a 'drum hit' with the side of your hand down, a 'slap' with a "
             "flat hand down and a 'wrist flick' by flicking your wrist"},
        {23, "Orbek Glove specific control of the vibration motors, LED or Set Forwards. Choose which device you "
             "want to affect."},
        {41, "The current state of the buttons on the Buttons Page in Vekta. "},
        {60, "Mute"},
        {63, "Clik to edit the name of this Mapping Input"},
        {67, "Clik to edit the name of this Mapping Output"},
        {79, "Add a new Mapping Input to the current Scene or use the shortcut \nShift + I "},
        {80, "Add a new pre-connected mapping input and mapping output combination to the current scene"},
        {81, "Add a new instrument to the current scene"},
        {88, "The current output minimum value.\nType the desired value in the number box to change it. \n\nNote: "
             "You can switch around your min and max values, for example if you are using Pitch and you want to "
             "send a 0 when your hand is up, and a 127 when your hand is down.\n"},
        {113, "Solo"},
        {129, "Yaw is the horizontal movement of your hand, from left to right"},
        {130, ""},
    };

    for (const auto& c : cases)
        EXPECT_EQ (HelpText::getText (c.id), juce::String::fromUTF8 (c.text)) << c.id;
}

TEST (HelpText, TableHoldsIdsZeroTo130)
{
    EXPECT_EQ (HelpText::getNumIds(), 131);

    // Stops before 130, whose text is empty on purpose, as the table above expects. With 0 to 130
    // there are 131 ids.
    for (int id = 0; id < 130; ++id)
        EXPECT_TRUE (HelpText::getText (id).isNotEmpty()) << id;
}

TEST (HelpText, IdsOutsideTheTableGiveEmptyTextAndChangeNothing)
{
    // -1 and 131 lie just outside the two ends, and the int limits would expose arithmetic on the
    // id that overflows.
    for (int id : {-1, 131, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        EXPECT_TRUE (HelpText::getText (id).isEmpty()) << id;

    EXPECT_EQ (HelpText::getNumIds(), 131);
    EXPECT_EQ (HelpText::getText (129), "Yaw is the horizontal movement of your hand, from left to right");
}

TEST (HelpText, TextsKeepTheirExactPunctuation)
{
    const auto id110 = HelpText::getText (110);
    const auto id111 = HelpText::getText (111);
    // The two texts are near twins: one has a second full stop where the other has a space. That
    // is why they differ and yet have the same length.
    EXPECT_NE (id110, id111);
    EXPECT_TRUE (id110.contains ("active..\n\nFor example"));
    EXPECT_TRUE (id111.contains ("active. \n\nFor example"));
    EXPECT_EQ (id110.length(), id111.length());

    // Line breaks and quotes are real characters, not escape sequences.
    EXPECT_FALSE (HelpText::getText (2).contains ("\\n"));
    // The text holds plain quote characters; the backslashes here belong to the C++ literal.
    EXPECT_TRUE (HelpText::getText (24).contains ("re-define the \"forward\" direction"));
}
} // namespace
