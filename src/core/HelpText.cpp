/*
 * Turns a numeric id into a help text. The texts are compiled in as a constant array of id and
 * literal pairs, and a compile-time check proves that each id equals its position. The first
 * lookup with a valid id decodes the whole array into a vector of strings in the same order; from
 * then on a lookup is a range check and an index, with no search. The array's length is the one
 * source for the range check, the size of the vector and the count given to callers, so these
 * cannot drift apart.
 */
#include "core/HelpText.h"

#include <iterator>
#include <vector>

namespace
{
// One row of the table. It holds just an int and a pointer, so the whole array can be a
// compile-time constant: the check below can read it while compiling, and no start-up code has to
// run before the first lookup. A juce::String member would prevent that, because it takes its text
// from the heap at run time; that is why the decoding is a separate, later step.
struct Entry
{
    // Must equal the row's position in the array, counted from 0. It is read only by the
    // compile-time check; the lookup goes by position and never looks at this field. Its use is to
    // make the number visible beside the text and to stop the build when rows are lost, doubled or
    // moved.
    int id;
    // Points at a string literal, which lives as long as the program, so nothing here owns or
    // frees it. Long texts are written as several adjacent literals that the compiler joins with
    // nothing in between, so the blank at the end of a piece belongs to the text: in row 14, "to
    // the " followed by "highest note" reads "to the highest note", and without that blank it
    // would read "to thehighest note". Line breaks are part of the text too, written as \n.
    const char* text;
};

// Texts exactly as the users see them, spelling included. Ids are the indices.
constexpr Entry entries[] = {
    {0, "Add associated, non-Zarvin files to this Arrangement, for example text files or a DAW project. \nWhen you "
        "activate Perform Mode (Alt + P) files with 'Auto-Load' ticked will automatically be loaded when you open this "
        "Arrangment."},
    {1, "The second input indicator lights up lime green when the chosen input of this mapping becomes active while in "
        "toggle or gate mode"},
    {2, "Trigger: once a chord is started, only other chords will end it\n\nGate: the chord stops as soon as you stop "
        "playing it."},
    {3, "Click to edit the name of this Chord Machine"},
    {4, "Click to open a new window that displays the connection info for this device. You will want to see a flat "
        "line for a perfect connection. If the line is fluctuating a lot, you are most likely experiencing Wi-Fi "
        "interference. You can use the Wireless Network Analyser (see Tools) to check out the local Wi-Fi networks."},
    {5, "Current Scene Name"},
    {6, "The current direction"},
    {7, "Click to select one of the 12 chords in this Chord Machine to edit the device inputs and the notes for that "
        "chord. The selected chord has a white line around it and the whole button turns orange when the chord is "
        "played by the inputs you have chosen."},
    {8, "Click any note on the piano layout to add to this chord. Click the note again to remove it. The name of the "
        "chord will change automatically according to the notes that are added."},
    {9, "Clicking this button will send out the MIDI notes of this chord so you can test what you have programmed "
        "without having to use your input device. \n\nNote: you do need to have your music software or hardware "
        "connected to hear the chord."},
    {10, "Click to clear all the notes from this chord."},
    {11, "Click to copy the notes of this chord"},
    {12, "Click to paste the notes of another chord you just copied"},
    {13, "The Velocity of the notes in this Chord Machine. Type the desired value in the number box or use the dial to "
         "change it"},
    {14, "The amount of spread in miliseconds between the notes in this chord when you play it from the lowest to the "
         "highest note. Type the desired value in the number box or use the dial to change it."},
    {15, "Transpose all the notes in this chord by one semitone by clicking the -1 or +1 button. You can also "
         "transpose all the chords of this Chord Machine with the transpose button in the toolbar."},
    {16, "Transpose all the notes in this chord by one octave by clicking the -1 or +1 button. You can also transpose "
         "all the chords of this Chord Machine with the transpose button in the toolbar."},
    {17, "The Transpose button will transpose all the chords in this Chord Machine. Pick the number of semitones you "
         "want to transpose the chords from the dropdown menu and then click the Transpose button. \n\nNote: There is "
         "no way to use the undo shortcut (Ctrl + Z) on this transposition, you can however transpose it back."},
    {18, "Click to stop all the chords from sounding"},
    {19, "Delete the current Arrangement"},
    {20, "Drum Hits are sharp movements. Trigger a 'drum hit' with the side of your hand down, a 'slap' with a flat "
         "hand down and a 'wrist flick' by flicking your wrist"},
    {21, "Name of the current Device."},
    {22, "List of the available Device Inputs. To use these an input into the Inputs Panel of an existing Mapping "
         "Input or drag it straight into the Scene to create a new Mapping Input."},
    {23, "Orbek Glove specific control of the vibration motors, LED or Set Forwards. Choose which device you want to "
         "affect."},
    {24, "Choose the type of Device Feedback you want to control.\n\nLED Colour: Pick the colour to switch the glove's "
         "LED colour. For the gradient option you choose two colours and endpoint input values (mix and max) that "
         "correspond to the continuous movement input values to fade between the two colours while you fade between "
         "the values.\n\nVibration: Sends a buzz to the motor on the top of the glove. In the dropdown menu you can "
         "choose between the different types of vibrations.\n\nSet Forwards: This feedback allows you to define or "
         "re-define the \"forward\" direction, which then adjusts left, right, and backwards relative to the set "
         "forward position. This is extremely useful to map to a dedicated input, such as one of the buttons, in an "
         "always-active scene so that you can always adjust forward relative to your body if you're moving around"},
    {25, "Send the value through the main output port immediately"},
    {26, "Send the value through the bottom output port immediately"},
    {27, "The value to be sent from the main output port"},
    {28, "The value to be sent from the bottom output port"},
    {29, "Trigger: event launches a single port \nToggle: event launches output ports alternatively \nGate: bottom "
         "output port launches when event ends. \n\nFor example, if you have 'Fist' as a Device Input:\nIn Trigger "
         "Mode, making a Fist will trigger the value set in the Output Value number box. \nIn Toggle Mode, the first "
         "time you make a Fist, it will trigger the Output Value, the second time you make a Fist it will trigger the "
         "Alternative Output Value.\nIn Gate Mode, when you make a Fist it will trigger the Output Value, and as soon "
         "as you let go of your Fist it will trigger the Alternative Output Value."},
    {30, "Add an Exit Message to this mapping output - its ouput will be automatically sent when leaving the "
         "scene.\n\nNOTE: Initialiser and Exit Messages do not require any inputs to be connected to them. Mapping "
         "Outputs that have Scene Switches can't be Initialisers or Exist Messages."},
    {31, "Send your feedback directly to the Orbek team"},
    {32, "Mute/Unmute all outputs from Zarvin"},
    {33, "Indicates if any outputs are set to solo - clicking removes solo on all outputs"},
    {34,
     "Press your glove button and see this icon light up. Ctrl + click to link your button directly to 'Set Forwards'"},
    {35, "Click this button to feel the haptic feedback in your gloves"},
    {36, "Displaying the current colour of the LED on your glove"},
    {37, "View and calibrate glove flex sensor values and configure specific inputs & outputs."},
    {38, "Calibrate to normalise the fingerbend data. Click this button, alternate between a fist and open hand a few "
         "times and then click again"},
    {39, "The current state of the pads on the Pads Page in Vekta."},
    {40,
     "The current state of the sliders on the Sliders Page in Vekta. The state of sliders will be synced with Vekta by "
     "default. You can change this in the Settings within Vekta by unticking 'Sync Sliders On Connection'."},
    {41, "The current state of the buttons on the Buttons Page in Vekta. "},
    {42, "Select which phone you want to connect to this Vekta Device. Note that your phone will only connect when you "
         "have Vekta open on your phone."},
    {43, "Perform a Glove health check"},
    {44, "Drag in device inputs or combinations of device inputs from the sidebar and make the chosen movements to "
         "launch the connected Mapping Output or Instrument.\n\nCtrl+Click on any input to invert it, for example you "
         "can turn 'Fist' into 'Not Fist'."},
    {45, "The input indicator lights up lime green when the chosen input of this mapping becomes active"},
    {46, "The maximum and minimum values being received from the device"},
    {47, "The current input minimum value"},
    {48, "The current input maximum value"},
    {49, "Click to set the input minimum to the value being received from the device now"},
    {50, "Click to set the input maximum to the value being received from the device now"},
    {51, "Choose the movement type you want to track.\nNormal: tracking the absolute value of the movement.\nChange: "
         "tracking the speed of the movement"},
    {52, "Add an Initialiser to this mapping output - its value will be automatically sent when entering the scene. "
         "\n\nNOTE: Initialiser and Exit Messages do not require any inputs to be connected to them. Mapping Outputs "
         "that have Scene Switches can't be Initialisers or Exist Messages."},
    {53, "The MIDI Channel the output of this Instrument is sent to. \n\nThere are 16 MIDI channels per port, enabling "
         "different instruments or different pieces of hardware to listen out for specific channels. For instance, one "
         "might choose always to send synthesizer messages to Channel 2, and all bass note messages to Channel 3 - "
         "that way you can control two different sounds at the same time and have the possibility to send different "
         "notes to each sound.\n\nOnly one MIDI channel can be selected per Instrument."},
    {54, "The Output Port the MIDI messages from this Instrument are being sent from. \n\nDefault is Zarvin, but you "
         "can also send it straight to a MIDI hardware instrument like for example a synthesizer or harmoniser. If the "
         "hardware is connected to your machine it will show up in the dropdown menu.\n\nIf you are connecting Zarvin "
         "to your DAW for the first time you might need to activate the Zarvin port in the DAW preferences."},
    {55, "Ctrl + click or right click here to copy, cut, duplicate, delete this Instrument or change its colour. "
         "Double click the bottom of this component to edit the name of this Instrument."},
    {56, "Ctrl + click or right click here to edit the name of this Instrument"},
    {57, "Click to switch between three different representations of your real-time hand movement above the Leap "
         "Motion. \nView 1: Flex per finger \nView 2: Camera 1 \nView 3: Camera 2"},
    {58,
     "This panel shows the current position - the height and the XY position - of your hand above the Leap Motion."},
    {59, "Select which hand you want this Leap Motion device to detect. Choose 'Nearest' if you want to control your "
         "mappings with either hand. If you want to make mappings that are specific to both hands, you can add another "
         "Leap Motion device and choose 'Left' for one and 'Right' for the other. For this last manouvre you only use "
         "one Leap Motion."},
    {60, "Mute"},
    {61, "Mapping Input \n\nAdd one or more device inputs to a Mapping Input and connect to a Mapping Output to "
         "control the output with the input. \n\nThe icon indicates whether the mapping represents a (continuous) "
         "movement or an event.\n\nDouble click the name to edit the Mapping Name.\n\nCtrl+Click to see other options "
         "like copy/paste and to change the colour of this mapping."},
    {62, "If enabled, mapping inputs will auto-name themselves according to the inputs they are composed of"},
    {63, "Clik to edit the name of this Mapping Input"},
    {64, "The real-time movement data coming from your device"},
    {65, "Mapping Output. \n\nChoose the Output Type of this mapping or a combination of different Output Types below. "
         "\n\nThe message in this mapping will be sent out of Zarvin once the connected Mapping Input is activated. "
         "\n\nAn I or X icon indicates that its a Initialiser or an Exit Message, meaning the value of this mapping "
         "will be sent automatically when entering or leaving this Scene. \n\nYou can also send a value manually by "
         "doing Ctrl+Shift+Double Click on the mapping."},
    {66, "Set the value to be sent for initialisers and exit messages"},
    {67, "Clik to edit the name of this Mapping Output"},
    {68, "Solo this mapping output"},
    {69, "Mute this mapping output"},
    {70, "Send Initialiser or Exit Message value as an output immediately. You can also send the value by "
         "Cmd+Shft+Double Clicking on the mapping"},
    {71, "An output attached to this Mapping. Click to reveal its settings."},
    {72, "This MIDI control change message has a special purpose. It is advised to take care when sending it to other "
         "devices"},
    {73, "The standard MIDI name for this controller number"},
    {74, "The port that will be used to send the MIDI message from. \n\nDefault is Zarvin. If you are connecting "
         "Zarvin to your DAW for the first time you might need to activate the Zarvin port in the DAW preferences."},
    {75,
     "MIDI Message Type \n\nControl Change: Control changes are used to provide continuous control of a parameter, "
     "such as volume or panning. For MIDI mapping to many continuous parameters in Ableton Live you will most often "
     "use a MIDI CC number.\n\nNote On: sends a note number and a velocity value, often used to trigger a sound that "
     "does not need to be turned off. \n\nNote Off:This can be used to turn off a note, and it also requires a MIDI "
     "note. \n\nNote with length: This is equivalent to sending note on and then note off after a specified amount of "
     "time in between. The message also carries with it a velocity for the note on. If Note with Length is chosen, you "
     "can enter the note length (in milliseconds (ms)) manually in the field provided. \n\nPitch Bend: Pitch bend is a "
     "specific MIDI control change message with values from 0-16384 (the middle is 8192) that communicates with the "
     "standard pitch bend controllers in many synthesizers and keyboard instruments, equivalent to the pitch bend "
     "wheel on a synthesizer. \n\nProgram Change: Program Change is another standard MIDI message with values 0-127 "
     "that can be used to change programs on a synthesizer or virtual instrument."},
    {76, "The MIDI Channel that will be used for this MIDI Message.\n\nThere are 16 MIDI channels per port, enabling "
         "different types of messages or different instruments or different pieces of hardware to listen out for "
         "specific channels. For instance, one might choose always to send harmoniser messages to Channel 2, and all "
         "synthesiser messages to Channel 3, so they never interfere. Only one MIDI channel can be selected per "
         "message, but duplicate messages can be sent on multiple channels."},
    {77, "The MIDI note number. \n\nThere are 127 MIDI note numbers per MIDI Channel."},
    {78, "Create a new Arrangement"},
    {79, "Add a new Mapping Input to the current Scene or use the shortcut \nShift + I "},
    {80, "Add a new pre-connected mapping input and mapping output combination to the current scene"},
    {81, "Add a new instrument to the current scene"},
    {82, "Add a new Mapping Output to the current scene or use the shortcut \nShift + O"},
    {83, "The length of the notes in this Note Matrix in miliseconds. Type the desired value in the number box to "
         "change it."},
    {84, "The Velocity of the notes in this Note Matrix. Type the desired value in the number box or use the dial to "
         "change it."},
    {85, "Transpose all the notes in this Note Matrix by one semitone by clicking the -1 or +1 button."},
    {86, "Transpose all the notes in this Note Matrix by one octave by clicking the -1 or +1 button."},
    {87,
     "Click any note on the piano layout to add it to this Note Matrix, when added the note will stay orange. Click "
     "the note again to remove it. Add a Orientation device input to move through the notes with a movement."},
    {88, "The current output minimum value.\nType the desired value in the number box to change it. \n\nNote: You can "
         "switch around your min and max values, for example if you are using Pitch and you want to send a 0 when your "
         "hand is up, and a 127 when your hand is down.\n"},
    {89, "The current output maximum value.\n\nType the desired value in the number box to change it. \n\nNote: You "
         "can switch around your min and max values, for example if you are using Pitch and you want to send a 0 when "
         "your hand is up, and a 127 when your hand is down.\n\nNote: If you are controlling MIDI notes or CC messages "
         "the maximum value is 127, if you are controlling MIDI Pitch Bend the maximum is 16,384 (the middle is 8192)"},
    {90, "The current incoming orientation data. Hover over the Yaw, Pitch and Roll to see more information on how "
         "these types of movement are measured"},
    {91, "Minimum Input Value"},
    {92, "Maximum Input Value"},
    {93, "Enter the OSC Address pattern here. The value from the Mapping Input or Initaliser/Exit Message will be "
         "added as the last argument of the message by default, but if you want that value to sit somewhere else in "
         "your message, you can use $ as a placeholder. Use spaces to seperate the different arguments to your "
         "message. \n\nFor example, '/MyAddress 1 $ 23. myargument' has 4 arguments. The first is an integer, the "
         "second one is a placeholder value for the Mapping Input, the third is a float, the fourth is a string."},
    {94,
     "Enter the IP address of the device that will be receiving the OSC message. 127.0.0.1 (the local IP) is default"},
    {95, "Enter the port that the receiving device is listening on."},
    {96, "Choose whether you want to manually enter the IP Address & Port to use for this OSC message or you want to "
         "use one of your preset OSC Destinations. To set your OSC Destinations choose the OSC Destination option and "
         "click the pencil icon or go to the Edit menu and click OSC Destinations. "},
    {97, "Choose one of your preset OSC Destinations or click the pencil icon to open the OSC Destination manager "
         "window where you can add and edit your OSC Destinations."},
    {98, "The available Output Types that you can add to this Mapping. Double click to select or drag into the Outpus "
         "Panel directly to the right. You can combine different types of outputs and multiple ones of the same type "
         "in one Mapping."},
    {99, "Indicates whether or not performance mode is enabled. \nWhen you enable Perform Mode (Alt + P) associated "
         "files with the 'Auto-Load' function ticked will automatically be loaded when you open the arrangment."},
    {100,
     "Drag a patchcord from this Mapping Input output port to connect it to a Mapping Output.\n You can also select "
     "the Mapping Input and type the number of the Mapping Output you want to connect it to on your keyboard"},
    {101, "Pitch is the vertical movement of your hand, measured from the angle of the wrist. The lowest point is when "
          "you are pointing your fingers to the ground and the highest point when you are pointing them to the sky."},
    {102, "Click here to train posture examples. Click the button 5-10 times while making the posture with your hand. "
          "Ctrl + click (or right click) to rename or delete all training examples of this posture. \n\nYou can also "
          "choose to perform a delayed training: a few seconds after clicking this option Zarvin will auto train 10 "
          "examples of the posture you perform during this process. This can be useful for example if you want to "
          "train postures for the hand you are using with your mouse."},
    {103, "Delete the current posture set"},
    {104, "Save the current posture set. You can add more training examples or postures later but always click save "
          "again to include the new data"},
    {105, "Forget the last posture added to the posture set"},
    {106, "Train postures by clicking a posture button 5-10 times whilst making the posture with your hand. Save the "
          "posture set when you're done training"},
    {107, "The preset name"},
    {108, "The creator of the preset"},
    {109, "Opens the preset browser"},
    {110, "If enabled, this will sent the set value automatically once a movement stops being active..\n\nFor example: "
          "you are using Pitch + Fist to control a fader with maximum 127 and minimum 0. If you have enabled Reset on "
          "release with value 63, once you stop making a fist 63 will automatically be sent and the fader will be put "
          "in the middle."},
    {111, "If enabled, this will sent the set value automatically once a movement stops being active. \n\nFor example: "
          "you are using Pitch + Fist to control a fader with maximum 127 and minimum 0. If you have enabled Reset on "
          "release with value 63, once you stop making a fist 63 will automatically be sent and the fader will be put "
          "in the middle."},
    {112, "Roll is the rolling movement of the wrist, from palm up to palm down"},
    {113, "Solo"},
    {114, "Solo this Mapping Output. It is very much advised to solo any mapping you are MIDI mapping or learning in a "
          "third party DAW, especially when you are controlling this mapping with a continuous movement."},
    {115, "Set forwards to determine which way is your front: clicking this button while pointing your hand forwards. "
          "You can also set forwards with a Mapping Output. You will find this option under Device Feedback > Output > "
          "Set Forwards"},
    {116, "List of all the Scenes in this Arrangement. Click the + button or Shift+S to add a new Scene.\nClick right "
          "on the Scene in the list to see options like copy/paste/duplicate/delete or save the Scene as a Preset."},
    {117, "All chords stop when you exit the scene by default. Activate this button to sustain the chords into the "
          "next scene"},
    {118, "All notes stop when you exit the scene by default. Activate this button to sustain the notes into the next "
          "scene"},
    {119, "Switch between scenes remotely by setting a Scene Switch as an Output Format and choosing the scene you "
          "want to switch to from the drop-down menu. \n\nMapping Outputs with Scene Switches can't be Initaliser or "
          "Exit Messages."},
    {120, "Move to the next or previous slide in your Keynote presentation. This feature only works if your Keynote "
          "presentation is in 'Play' mode."},
    {121, "Opens the notes for the current Scene. You can write some notes about this Scene for yourself in here or if "
          "you've loaded a preset, its instructions will appear in here too."},
    {122, "When enabled, an orange Threshold line appears on the Signal Graph which you can move up and down manually. "
          "The Onset value will be sent when the white movement line crosses the Threshold line from below. You can "
          "also activate the Release Button, which allows you to send another value once you cross the orange "
          "Threshold line on the way down."},
    {123, "Choose the Threshold Type. \nNormal: the absolute movement input values are used to trigger the threshold "
          "values.\nChange: the relative change in the movement triggers the threshold values."},
    {124, "When the Release Button is enabled this value will be send once the signal graph crosses the orange "
          "Threshold line from above."},
    {125, "When the Onset Button is enabled this value will be send once the signal graph crosses the orange Threshold "
          "line from below."},
    {126, "Send your feedback on Zarvin directly to the Orbek development team"},
    {127, "When the Velocity Sensitive button is activated this mapping will send a value based on the velocity of the "
          "drum hit you make. When the Velocity Sensitive button is off it will send the value in the number box each "
          "time regardless of the velocity."},
    {128, "Warp the output of this mapping's value to be sharper or duller"},
    {129, "Yaw is the horizontal movement of your hand, from left to right"},
    {130, ""},
};

// Compares each row's id with its index and stops at the first difference. If row 5 were deleted,
// index 5 would hold id 6 and the result would be false; a row entered twice or two rows swapped
// fail in the same way. Only numbers are compared, so deleting a row and renumbering the rest
// passes, yet it gives every later text a new id, and a caller that holds the old number then
// shows the wrong text. New rows therefore belong at the end. Removing the last row also passes
// and just shortens the range.
constexpr bool idsMatchIndices()
{
    // std::size returns an unsigned size_t, and the cast brings it to int so that the counter, the
    // bound and the id compared inside the loop are all signed. For the present table i runs from
    // 0 to 130. The bound comes from the array itself, so a row added at the end is checked
    // without any change here.
    for (int i = 0; i < (int) std::size (entries); ++i)
        if (entries[i].id != i)
            return false;

    // Reached only when no row differed, which means that entries[i].id == i holds for the whole
    // table. The lookup depends on exactly this when it uses an id directly as an index.
    return true;
}

// Forces the check to run in the compiler, so a wrongly numbered table cannot be built and nothing
// is spent on it at run time. It has to stand after both the array and the function, since a
// constant expression can only use a constexpr function that is already defined. Should it fire
// after an edit, look for the first row whose id differs from its position; the rows after it are
// often wrong only as a consequence.
static_assert (idsMatchIndices(), "help text ids must run from 0 without gaps");
} // namespace

// Rejects ids outside the table, makes sure the decoded strings exist, then returns a copy of the
// one at that position. For example, 113 lies below the count of 131, so the result is texts[113],
// "Solo"; 131 itself is already outside and gives an empty string. The first call with a valid id
// pays for decoding every row, not just the one asked for, and a thread that arrives during that
// work waits until it is finished, as the language guarantees for a local static.
juce::String HelpText::getText (int id)
{
    // Both ends have to be tested here because the vector's operator[] checks nothing: -1 cast to
    // size_t would become a huge index. The upper test is >= because ids start at 0, so the count
    // is the first number that is not an id. The test also comes before the static, so a call with
    // a bad id returns without setting off the decoding.
    if (id < 0 || id >= getNumIds())
        return {};

    // Decoded once: every canvas node sets tooltips, and copies share the text.
    static const auto texts = []
    {
        // Filled as a local and handed over only when complete, so no caller can see a half-built
        // list. The lambda needs no capture, because the array it reads has static storage. If an
        // allocation throws during the work, this local is destroyed, the static counts as not yet
        // initialised, and the next valid lookup starts again from the first row.
        std::vector<juce::String> decoded;
        // The final size is known, so one allocation holds all the string objects and the vector
        // never has to grow and move them during the loop. This saves work only: without it the
        // contents and their order would be the same.
        decoded.reserve (std::size (entries));

        // Appends in table order, so row i ends up at position i of the vector. Sorting the rows
        // here or skipping one, such as a row with no text, would shift what follows and break the
        // lookup, even though the compile-time check would still pass, since that sees only the
        // array. fromUTF8 names the encoding of the bytes, whereas JUCE's plain constructor from a
        // char pointer is meant for ASCII. It reads up to the terminating zero, so a zero byte
        // inside a text would cut it short.
        for (const auto& entry : entries)
            decoded.push_back (juce::String::fromUTF8 (entry.text));

        // The finished vector is moved or built in place into the static, so the strings are not
        // decoded or copied a second time. The static is const and is not changed after this
        // point, which is what lets later lookups from several threads read it at the same time.
        return decoded;
    }();

    // The cast is sound because the range check has already ruled out negative ids, and the index
    // is right because ids and positions agree. The return is by value: juce::String counts its
    // references atomically and separates from shared text before changing it, so a caller may
    // keep or edit its string without touching the table. Returning a reference instead would not
    // fit the early exit above, which has no stored string to refer to.
    return texts[(size_t) id];
}

// Gives the limit that getText itself tests against, so code that walks from 0 up to this number
// asks only for ids that exist. It reads the constant array and not the decoded vector, so calling
// it does not start the decoding, allocates nothing and cannot throw. When rows are added the
// result follows by itself, but the range written in the header's comment has to be changed by
// hand.
int HelpText::getNumIds() noexcept
{
    // std::size counts the elements of the array, here 131, one more than the highest id because
    // ids start at 0. sizeof would give bytes instead. It works only while the name still refers
    // to the array itself: were the table passed around as a plain pointer, its length would be
    // lost and this would not compile. The cast matches the int used for ids, and the value is far
    // below the limit of that type.
    return (int) std::size (entries);
}
