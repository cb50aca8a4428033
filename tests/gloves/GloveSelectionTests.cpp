/*
 * Checks how known gloves are narrowed to those that suit a request, how a request is read from
 * stored properties, when a glove's details count as complete and how one glove is finally chosen.
 * No board or network is involved: glove() builds filled-in records, and the tests hand them
 * straight to the functions under test. Results are mostly compared by name, which covers their
 * order too. For the chooser, a scripted answerer takes the user's place while the test runs.
 */
#include "core/DialogService.h"
#include "gloves/NgimuGloveChooser.h"
#include "gloves/NgimuGloveScanner.h"

#include <gtest/gtest.h>

using NgimuGloveHelpers::GloveInfo;
using NgimuGloveHelpers::Scanner;
using NgimuGloveHelpers::ScanRequest;

namespace
{
// Fills in all eight texts that isComplete() asks for, so a test can start from a complete glove
// and take one away.
GloveInfo glove (const char* name, const char* serial, const char* hand, int type)
{
    GloveInfo g;
    g.settings.type = type;
    g.settings.name = name;
    g.name = name;
    g.serialNumber = serial;
    g.firmware = g.hardware = g.bootloader = g.wifiFirmware = g.gloveFirmware = "1.0";
    g.hand = hand;
    return g;
}

juce::StringArray namesOf (const std::vector<GloveInfo>& gloves)
{
    juce::StringArray names;
    for (auto& g : gloves)
        names.add (g.name);
    return names;
}

// These are values of settings.type, with the same numbering that connectionTypeOf() returns
// further down.
constexpr int wifi = 0;
constexpr int usb = 1;
} // namespace

TEST (GloveSelection, RequestsAreMatchedThenRelaxed)
{
    // In the scanner's order: the selection keeps it.
    const std::vector<GloveInfo> gloves =
        {
            glove ("R-wifi", "R1", "right", wifi), glove ("L-usb", "L1", "left", usb),
            glove ("R-usb", "R2", "right", usb),   glove ("L-wifi", "L2", "left", wifi),
            glove ("odd", "X9", "ambi", wifi), // a hand text that is neither stays for both hands
        };

    struct Case
    {
        const char* what;
        int hand;
        int connectionType;
        const char* serial;
        const char* expected; // names, comma-separated
    };

    // Conditions are dropped one at a time until something matches: first the transport, then the
    // serial too, but never the hand. R1 over USB matches nothing, so the transport goes and
    // R-wifi is found. GONE over Wi-Fi fails both ways, so all gloves for the right hand come
    // back, R-usb included, although Wi-Fi was asked. An empty serial accepts any glove.
    const Case cases[] = {
        {"right, either, any", ScanRequest::right, ScanRequest::either, "", "R-wifi,R-usb,odd"},
        {"left, either, any", ScanRequest::left, ScanRequest::either, "", "L-usb,L-wifi,odd"},
        {"right, Wi-Fi only", ScanRequest::right, ScanRequest::wifiOnly, "", "R-wifi,odd"},
        {"right, USB only", ScanRequest::right, ScanRequest::usbOnly, "", "R-usb"},
        {"left, USB, its serial", ScanRequest::left, ScanRequest::usbOnly, "L1", "L-usb"},
        {"serial compared exactly", ScanRequest::left, ScanRequest::either, "l1", "L-usb,L-wifi,odd"},
        {"USB asked, glove on Wi-Fi: either transport", ScanRequest::right, ScanRequest::usbOnly, "R1", "R-wifi"},
        {"Wi-Fi asked, glove on USB: either transport", ScanRequest::left, ScanRequest::wifiOnly, "L1", "L-usb"},
        {"absent serial: every glove of the hand", ScanRequest::right, ScanRequest::wifiOnly, "GONE",
         "R-wifi,R-usb,odd"},
        {"another hand's serial is not offered", ScanRequest::right, ScanRequest::either, "L1", "R-wifi,R-usb,odd"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (namesOf (Scanner::select (gloves, c.hand, c.connectionType, c.serial)).joinIntoString (","),
                   c.expected)
            << c.what;
}

TEST (GloveSelection, AbsentGloveGivesTheOtherGloveOfTheSameHand)
{
    // R7 is not in the list. filter() applies the request as it stands and returns nothing, while
    // select() relaxes it until the Wi-Fi glove R1 fits a USB request. The left glove is not given
    // even when it is the only one.
    const std::vector<GloveInfo> gloves = {glove ("right", "R1", "right", wifi), glove ("left", "L1", "left", usb)};

    EXPECT_TRUE (Scanner::filter (gloves, ScanRequest::right, ScanRequest::usbOnly, "R7").empty());
    EXPECT_TRUE (Scanner::filter (gloves, ScanRequest::right, ScanRequest::either, "R7").empty());
    EXPECT_EQ (namesOf (Scanner::select (gloves, ScanRequest::right, ScanRequest::usbOnly, "R7")),
               juce::StringArray ("right"));
    EXPECT_TRUE (Scanner::select ({}, ScanRequest::right, ScanRequest::either, {}).empty());
    EXPECT_TRUE (
        Scanner::select ({glove ("left", "L1", "left", usb)}, ScanRequest::right, ScanRequest::either, {}).empty());
}

TEST (GloveSelection, RequestFromTheGlovesProperties)
{
    struct Case
    {
        // A var lets the rows hold numbers, texts and a missing value; properties loaded from XML
        // arrive as texts, hence the "1" row.
        juce::var hand;
        juce::var connectionType;
        int expectedHand;
        int expectedType;
    };

    // Hand 5 reads as right and a missing hand as left. Connection types other than 0 and 1, here
    // 2, 7 and -1, become either.
    const Case cases[] = {
        {0, 0, ScanRequest::left, ScanRequest::wifiOnly},     {1, 1, ScanRequest::right, ScanRequest::usbOnly},
        {5, 2, ScanRequest::right, ScanRequest::either},      {juce::var(), 7, ScanRequest::left, ScanRequest::either},
        {"1", "1", ScanRequest::right, ScanRequest::usbOnly}, {0, -1, ScanRequest::left, ScanRequest::either},
    };

    for (const auto& c : cases)
    {
        const auto request = ScanRequest::fromGloveProperties (c.hand, c.connectionType, "SN");
        EXPECT_EQ (request.hand, c.expectedHand) << c.hand.toString();
        EXPECT_EQ (request.connectionType, c.expectedType) << c.connectionType.toString();
        EXPECT_EQ (request.serialNumber, "SN");
    }

    // Type 3 is reported as 1: a type that is neither Wi-Fi nor USB counts as USB here.
    EXPECT_EQ (NgimuGloveHelpers::connectionTypeOf (glove ("a", "1", "left", wifi)), 0);
    EXPECT_EQ (NgimuGloveHelpers::connectionTypeOf (glove ("a", "1", "left", usb)), 1);
    EXPECT_EQ (NgimuGloveHelpers::connectionTypeOf (glove ("a", "1", "left", 3)), 1);
}

TEST (GloveInfo, CompleteOnlyWithAllEightTexts)
{
    const auto full = glove ("G", "S", "left", wifi);
    EXPECT_TRUE (full.isComplete());
    EXPECT_FALSE (GloveInfo().isComplete());

    for (auto field : {&GloveInfo::name, &GloveInfo::serialNumber, &GloveInfo::firmware, &GloveInfo::hardware,
                       &GloveInfo::bootloader, &GloveInfo::wifiFirmware, &GloveInfo::gloveFirmware, &GloveInfo::hand})
    {
        // Each pass starts from a fresh full copy, so exactly one text is missing and a field that
        // isComplete() forgot would show up.
        auto missing = full;
        missing.*field = {};
        EXPECT_FALSE (missing.isComplete());
    }
}

TEST (GloveInfo, TextsFromBoardsAreBoundedAndValid)
{
    EXPECT_EQ (NgimuGloveHelpers::textFromBoard ("NGIMU 1234"), "NGIMU 1234");
    // The four escaped bytes are two UTF-8 characters. The literal is split because the "e" after
    // it would otherwise be read as another hex digit of the escape.
    EXPECT_EQ (NgimuGloveHelpers::textFromBoard ("Gr\xc3\xbc\xc3\x9f"
                                                 "e"),
               juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f"
                                       "e"));
    // The bytes ff and fe cannot occur in UTF-8; each becomes one question mark and the text
    // around them is kept.
    EXPECT_EQ (NgimuGloveHelpers::textFromBoard ("bad\xff\xfe"
                                                 "byte"),
               "bad??byte");
    EXPECT_EQ (NgimuGloveHelpers::textFromBoard (std::string (100000, 'x')).length(), GloveInfo::maxTextLength);
}

namespace
{
// Stands in for the user: it keeps a copy of each list offered, for checking afterwards, and
// returns the preset row at once. The default of -1 means that no row was chosen.
struct ListAnswerer : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question&) override { return 0; }
    int chooseFromList (const DialogService::ListChoice& choice) override
    {
        choices.push_back (choice);
        return answer;
    }

    int answer = -1;
    std::vector<DialogService::ListChoice> choices;
};

/** The glove the chooser tells, with the dialog service's list answering at once. */
GloveInfo chooseNow (const std::vector<GloveInfo>& gloves)
{
    GloveInfo chosen;
    int told = 0;
    // The callback writes to locals by reference, so it has to run before this function returns;
    // the answerer's immediate reply ensures that. It must be told exactly once even when nothing
    // is chosen, and then receives an incomplete glove.
    NgimuGloveHelpers::chooseGlove (gloves, nullptr,
                                    [&] (const GloveInfo& glove)
                                    {
                                        chosen = glove;
                                        ++told;
                                    });
    EXPECT_EQ (told, 1);
    return chosen;
}
} // namespace

TEST (GloveChooser, OneGloveIsTakenAndSeveralAreOfferedToTheUser)
{
    ListAnswerer user;
    const DialogService::ScopedAnswerer answering (user);

    // With no glove or a single one there is nothing to ask, so the list must not have been
    // offered up to this point.
    EXPECT_FALSE (chooseNow ({}).isComplete());
    EXPECT_EQ (chooseNow ({glove ("only", "S1", "left", usb)}).name, "only");
    EXPECT_TRUE (user.choices.empty());

    const std::vector<GloveInfo> two = {glove ("NGIMU A", "0001", "left", usb),
                                        glove ("NGIMU B", "0002", "left", wifi)};

    // Rows count from 0, so 1 picks the second glove, 0002.
    user.answer = 1;
    const auto chosen = chooseNow (two);
    EXPECT_EQ (chosen.serialNumber, "0002");
    ASSERT_EQ (user.choices.size(), 1u);
    EXPECT_EQ (user.choices[0].title, "Scanning for gloves...");
    EXPECT_EQ (user.choices[0].items, juce::StringArray ("NGIMU A - 0001", "NGIMU B - 0002"));

    // Escape: no choice, so nothing to connect to.
    for (int declined : {-1, 2, 99})
    {
        // Two gloves make rows 0 and 1 valid; 2 is the first index past the end and must be
        // treated like a cancelled list, not used to index the gloves.
        user.answer = declined;
        EXPECT_FALSE (chooseNow (two).isComplete()) << declined;
    }
}
