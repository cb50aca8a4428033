/*
 * Edits the text, volume and voice of one speech node, with the voice list above the component as
 * the source of both the menu and the locale lookup. The constructor fills the box and the map
 * from that list and installs the handlers, which write nothing until setOutputTree supplies a
 * valid node. Text and voice are copied into their controls when binding and written back by the
 * handlers, whereas the volume box is tied to the property itself. Voices are stored by name, so
 * the list can be reordered without affecting saved nodes, but a renamed entry no longer matches
 * them.
 */
#include "editors/outputs/SpeechOutputComponent.h"

#include "outputs/OutputIds.h"

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::pair<juce::String, juce::String>>& getSpeechVoices()
{
    // "Fiona"'s locale is stored cut short, as the system gives it.
    static const std::vector<std::pair<juce::String, juce::String>> voices{
        {"Default", ""},        {"Agnes", "en_US"},      {"Albert", "en_US"},     {"Alex", "en_US"},
        {"Alice", "it_IT"},     {"Alva", "sv_SE"},       {"Amelie", "fr_CA"},     {"Anna", "de_DE"},
        {"Bad News", "en_US"},  {"Bahh", "en_US"},       {"Bells", "en_US"},      {"Boing", "en_US"},
        {"Bruce", "en_US"},     {"Bubbles", "en_US"},    {"Carmit", "he_IL"},     {"Cellos", "en_US"},
        {"Damayanti", "id_ID"}, {"Daniel", "en_GB"},     {"Deranged", "en_US"},   {"Diego", "es_AR"},
        {"Ellen", "nl_BE"},     {"Ewa", "pl_PL"},        {"Fiona", "en-scotla"},  {"Fred", "en_US"},
        {"Good News", "en_US"}, {"Hysterical", "en_US"}, {"Ioana", "ro_RO"},      {"Joana", "pt_PT"},
        {"Jorge", "es_ES"},     {"Juan", "es_MX"},       {"Junior", "en_US"},     {"Kanya", "th_TH"},
        {"Karen", "en_AU"},     {"Kate", "en_GB"},       {"Kathy", "en_US"},      {"Kyoko", "ja_JP"},
        {"Laura", "sk_SK"},     {"Lekha", "hi_IN"},      {"Luca", "it_IT"},       {"Luciana", "pt_BR"},
        {"Maged", "ar_SA"},     {"Mariska", "hu_HU"},    {"Mei-Jia", "zh_TW"},    {"Melina", "el_GR"},
        {"Milena", "ru_RU"},    {"Moira", "en_IE"},      {"Monica", "es_ES"},     {"Nora", "nb_NO"},
        {"Oliver", "en_GB"},    {"Paulina", "es_MX"},    {"Pipe Organ", "en_US"}, {"Princess", "en_US"},
        {"Ralph", "en_US"},     {"Samantha", "en_US"},   {"Sara", "da_DK"},       {"Satu", "fi_FI"},
        {"Serena", "en_GB"},    {"Sin-ji", "zh_HK"},     {"Tessa", "en_ZA"},      {"Thomas", "fr_FR"},
        {"Ting-Ting", "zh_CN"}, {"Trinoids", "en_US"},   {"Veena", "en_IN"},      {"Vicki", "en_US"},
        {"Victoria", "en_US"},  {"Whisper", "en_US"},    {"Xander", "nl_NL"},     {"Yelda", "tr_TR"},
        {"Yuna", "ko_KR"},      {"Yuri", "ru_RU"},       {"Zarvox", "en_US"},     {"Zosia", "pl_PL"},
        {"Zuzana", "cs_CZ"}};
    return voices;
}

SpeechOutputComponent::SpeechOutputComponent()
{
    textLabel.setText ("Text to say", juce::dontSendNotification);
    volumeLabel.setText ("Volume", juce::dontSendNotification);
    voiceLabel.setText ("Voice", juce::dontSendNotification);
    volumeBox.setRange (0.0f, 1.0f, {});

    const auto& voices = getSpeechVoices();

    for (size_t i = 0; i < voices.size(); ++i)
    {
        // Item ids are the list index plus one, since a ComboBox reserves id 0 for "nothing
        // selected": "Agnes" at index 1 gets id 2. setOutputTree relies on the same numbering.
        voiceBox.addItem (voices[i].first, (int) i + 1);
        voiceLocales[voices[i].first] = voices[i].second;
    }

    // No entry has this name, so the text serves as a placeholder and the selected id stays 0.
    voiceBox.setText ("Voice", juce::dontSendNotification);

    textBox.onTextChange = [this]
    {
        if (outputTree.isValid())
            outputTree.setProperty (OutputIds::Text, textBox.getText(), nullptr);
    };
    voiceBox.onChange = [this]
    {
        // An id of 0 means the box shows text that is not one of the voices, and such text must
        // not be stored as a voice.
        if (outputTree.isValid() && voiceBox.getSelectedId() > 0)
        {
            outputTree.setProperty (OutputIds::Voice, voiceBox.getText(), nullptr);
            showLocaleOf (voiceBox.getText());
        }
    };

    for (auto* child : std::initializer_list<juce::Component*>{&textLabel, &textBox, &volumeLabel, &volumeBox,
                                                               &voiceLabel, &voiceBox, &localeLabel})
        addAndMakeVisible (child);
}

void SpeechOutputComponent::showLocaleOf (const juce::String& voice)
{
    // Looked up with find because operator[] would add an empty entry for an unknown name.
    const auto found = voiceLocales.find (voice);

    if (found != voiceLocales.end())
        localeLabel.setText (found->second, juce::dontSendNotification);
}

void SpeechOutputComponent::setOutputTree (const juce::ValueTree& node)
{
    outputTree = node;
    // Binding again moves the box from the previous node's property to this one. From here on the
    // volume follows the node in both directions and needs no handler.
    volumeBox.value.referTo (outputTree.getPropertyAsValue (OutputIds::Volume, nullptr));
    // Text and voice are set without notification, so that showing a node does not count as an
    // edit and write back to it.
    textBox.setText (outputTree[OutputIds::Text].toString(), juce::dontSendNotification);

    const auto voice = outputTree[OutputIds::Voice].toString();
    const auto& voices = getSpeechVoices();

    for (size_t i = 0; i < voices.size(); ++i)
        if (voices[i].first == voice)
            voiceBox.setSelectedId ((int) i + 1, juce::dontSendNotification);

    showLocaleOf (voice);
    resized();
}

void SpeechOutputComponent::resized()
{
    const int w = juce::jmin (getWidth(), 100);
    // The gap of 10 shrinks with the panel, so x never passes the right edge for widths from 0 up.
    const int x = w + juce::jmin (getWidth() - w, 10);
    const int r = juce::jmax (0, getWidth() - x);

    textLabel.setBounds (0, 10, w, 20);
    textBox.setBounds (x, 10, juce::jmin (r, 150), 20);
    volumeLabel.setBounds (0, 40, w, 20);
    volumeBox.setBounds (x, 40, 60, 20);
    voiceLabel.setBounds (0, 70, w, 20);
    voiceBox.setBounds (x, 70, juce::jmin (r, 90), 20);
    // The 100 taken from r is the voice box's 90 plus the gap of 10. At width 300, r is 190, the
    // voice box ends at 200 and the locale gets 90 from x 210. At width 180, r is 70 and the
    // locale's width becomes 0.
    localeLabel.setBounds (voiceBox.getRight() + 10, 70, juce::jmax (0, r - 100), 20);
}
