/*
 * Keeps the program's settings in an XML file and tells listeners when setValue is called. The
 * nested store holds the values and writes them after a delay; setValue asks for the write at
 * once, while setTreeValue leaves it to the timer. Construction loads the file before it adds
 * defaults, so stored values win, and restores the recent files last. Trees are held as text among
 * the values and as elements beside them, so the file contains them as child XML.
 */
#include "core/SettingsInterface.h"

#include "core/XmlReader.h"
#include "platform/AtomicFile.h"

namespace
{
SettingsInterface* currentInstance = nullptr;

const juce::String fileName{"Zarvin.settings"};
const juce::String fileTag{"PROPERTIES"};
const juce::String valueTag{"VALUE"};
const juce::String nameAttribute{"name"};
const juce::String valueAttribute{"val"};

/** The settings file never nests deeper than this, nor grows past its size limit. */
XmlReader::Limits settingsXmlLimits()
{
    XmlReader::Limits limits;
    limits.maxDepth = 64;
    limits.maxBytes = SettingsInterface::maxFileSize;
    return limits;
}
} // namespace

//==============================================================================
/** The stored values and the file they live in. */
class SettingsInterface::Store final : public juce::PropertySet, private juce::Timer
{
public:
    // Key names stay case-sensitive, as they are in the map of XML elements.
    explicit Store (juce::File fileToUse)
        : juce::PropertySet (false)
        , file (std::move (fileToUse))
    {
        load();
    }

    ~Store() override
    {
        stopTimer();
        saveIfNeeded();
    }

    /** Stores the XML as the key's value; it is written as a child element. */
    void setXml (const juce::String& key, std::unique_ptr<juce::XmlElement> element)
    {
        const auto text = element->toString();
        // The text ties the two copies together: once a plain setValue gives the key another text,
        // getXml passes over the old element, so nobody has to remove it.
        xmlValues[key] = {text, std::move (element)};
        setValue (key, text);
    }

    /** The element stored for the key, while the key's value is still its text. */
    const juce::XmlElement* getXml (const juce::String& key) const
    {
        const auto found = xmlValues.find (key);

        if (found == xmlValues.end() || found->second.text != getValue (key))
            return nullptr;

        return found->second.element.get();
    }

    bool needsToBeSaved() const noexcept { return changed; }

    // True when nothing was pending or the write succeeded.
    bool saveIfNeeded() { return !changed || save(); }

    const juce::File file;

private:
    struct XmlValue
    {
        juce::String text;
        std::unique_ptr<juce::XmlElement> element;
    };

    void propertyChanged() override
    {
        changed = true;
        // Each change starts the delay again, so a burst of changes ends in one write.
        startTimer (saveDelayMs);
    }

    void timerCallback() override
    {
        stopTimer();
        save();
    }

    bool save()
    {
        stopTimer();
        juce::XmlElement document (fileTag);
        const auto& properties = getAllProperties();

        for (int i = 0; i < properties.size(); ++i)
        {
            const auto& key = properties.getAllKeys()[i];
            auto* element = document.createNewChildElement (valueTag);
            element->setAttribute (nameAttribute, key);

            // The element is copied because the document deletes its children while the map keeps
            // its own. load tells the two forms apart by the child element.
            if (const auto* xml = getXml (key))
                element->addChildElement (new juce::XmlElement (*xml));
            else
                element->setAttribute (valueAttribute, properties.getAllValues()[i]);
        }

        // Whole or not at all, and on the disk before the write counts as done.
        const auto text = document.toString();

        // The folder may not exist before the first save; createDirectory also succeeds when it
        // does.
        if (!file.getParentDirectory().createDirectory() ||
            !zarvin::platform::replaceFileAtomically (file.getFullPathName().toStdString(), text.toRawUTF8(),
                                                      text.getNumBytesAsUTF8()))
        {
            startTimer (saveDelayMs); // tried again, unless the settings go first
            return false;
        }

        // Cleared only after a successful write, so after a failure the next saveIfNeeded tries
        // again.
        changed = false;
        return true;
    }

    void load()
    {
        // A missing file, or one that does not parse or has another root tag, leaves the set
        // empty, and applyDefaults then fills it.
        if (!file.existsAsFile())
            return;

        const auto document = XmlReader::parse (file, settingsXmlLimits());

        if (document == nullptr || !document->hasTagName (fileTag))
            return;

        for (auto* element : document->getChildWithTagNameIterator (valueTag))
        {
            const auto key = element->getStringAttribute (nameAttribute);

            if (key.isEmpty())
                continue;

            if (const auto* child = element->getFirstChildElement())
            {
                // This text is laid out differently from the one setXml makes. They need not
                // agree, since getXml compares a text only with the value stored under the same
                // key.
                const auto text = child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
                // Goes past setValue, so loading does not call propertyChanged and mark the
                // settings as changed.
                getAllProperties().set (key, text);
                xmlValues[key] = {text, std::make_unique<juce::XmlElement> (*child)};
            }
            else
            {
                getAllProperties().set (key, element->getStringAttribute (valueAttribute));
            }
        }
    }

    std::map<juce::String, XmlValue> xmlValues;
    bool changed = false;
};

//==============================================================================
SettingsInterface::SettingsInterface (const juce::File& folder)
{
    file = std::make_unique<Store> (folder.getChildFile (fileName));
    registerDefaults();
    applyDefaults();
    restoreRecentFiles();
}

SettingsInterface::~SettingsInterface()
{
    if (currentInstance == this)
        currentInstance = nullptr;

    // Stores the list again, since restoreRecentFiles may have dropped entries. This still calls
    // the listeners, so those registered must be alive here.
    setValue (SettingsIds::RecentFiles, recentFiles.joinIntoString ("\n"));
    file.reset(); // writes a pending change
}

juce::File SettingsInterface::getDefaultFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Zarvin");
}

juce::File SettingsInterface::getFile() const
{
    return file->file;
}

SettingsInterface* SettingsInterface::getInstance() noexcept
{
    return currentInstance;
}

// The constructor does not register the object, so getInstance finds it only after this call.
// Ownership stays with the caller.
void SettingsInterface::setInstance (SettingsInterface* settings) noexcept
{
    currentInstance = settings;
}

void SettingsInterface::registerDefaults()
{
    defaults.set (SettingsIds::RecentFiles, juce::String());
    defaults.set (SettingsIds::ShowWelcomeWindowOnStartup, true);
    defaults.set (SettingsIds::SceneSwitchMidiChannel, 1);
    defaults.set (SettingsIds::ArrangementSwitchMidiChannel, 2);
    defaults.set (SettingsIds::AgreedToEULA, false);
    defaults.set (SettingsIds::UserFeedbackEmail, juce::String());
    defaults.set (SettingsIds::UserFeedbackName, juce::String());
    defaults.set (SettingsIds::NgimuConfigRouterName, juce::String());
    defaults.set (SettingsIds::EnableXsensSuitDevice, false);
    defaults.set (SettingsIds::EnableOstrelDevice, false);
    defaults.set (SettingsIds::EnableMyoDevice, false);
    defaults.set (SettingsIds::MappingOutputInitialContent, 0);
    defaults.set (SettingsIds::SceneNotesFontSize, 14);
    defaults.set (SettingsIds::NgimuGloveRouterRegion, 2);
    defaults.set (SettingsIds::NgimuGloveEnableMagnetometer, true);
}

void SettingsInterface::applyDefaults()
{
    // Uses the store's setValue, not this class's own, so no listener is called; an added default
    // is written after the save delay.
    for (const auto& entry : defaults)
        if (!file->containsKey (entry.name.toString()))
            file->setValue (entry.name.toString(), entry.value);
}

void SettingsInterface::restoreRecentFiles()
{
    recentFiles.clear();
    const auto lines = juce::StringArray::fromLines (file->getValue (SettingsIds::RecentFiles.toString()));

    // The limit counts lines, empty and repeated ones included, so entries dropped here or below
    // are not made up from later lines.
    for (int i = 0; i < lines.size() && i < maxRecentFiles; ++i)
        if (lines[i].isNotEmpty())
            recentFiles.addIfNotAlreadyThere (lines[i]);

    // Runs backwards because a removal shifts the entries after it. The path is tested first, as
    // juce::File expects an absolute one.
    for (int i = recentFiles.size(); --i >= 0;)
        if (!juce::File::isAbsolutePath (recentFiles[i]) || !juce::File (recentFiles[i]).exists())
            recentFiles.remove (i);
}

void SettingsInterface::addRecentFile (const juce::File& recentFile)
{
    // Removing the path first moves a known file to the top: adding b to a, b, c gives b, a, c.
    recentFiles.removeString (recentFile.getFullPathName());
    recentFiles.insert (0, recentFile.getFullPathName());
    // The second argument is a count that JUCE clamps to the end, so a list within the limit loses
    // nothing.
    recentFiles.removeRange (maxRecentFiles, recentFiles.size());
    setValue (SettingsIds::RecentFiles, recentFiles.joinIntoString ("\n"));
}

// Listeners are called even when the value is unchanged or the write failed.
void SettingsInterface::setValue (const juce::Identifier& key, const juce::var& value)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    file->setValue (key.toString(), value);

    // A choice the user made is on the disk at once: a program that is killed
    // keeps it. A failed write is tried again after the save delay.
    file->saveIfNeeded();

    // A listener may remove itself (or others) during its call.
    for (int i = listeners.size(); --i >= 0;)
    {
        // If the call at index 4 of five listeners removes two, three are left: index 3 is skipped
        // and the walk goes on at 2.
        if (i >= listeners.size())
            continue;

        listeners.getUnchecked (i)->settingChanged (key, value);
    }
}

int SettingsInterface::getValue (const juce::Identifier& key) const
{
    // A missing key gives -1. Booleans are stored as 1 or 0, so a setting of true reads as 1; text
    // that does not begin with a number reads as 0.
    return file->getIntValue (key.toString(), -1);
}

void SettingsInterface::setTreeValue (const juce::Identifier& key, const juce::ValueTree& tree)
{
    JUCE_ASSERT_MESSAGE_THREAD;

    if (tree.isValid())
    {
        if (auto xml = tree.createXml())
        {
            file->setXml (key.toString(), std::move (xml));
            return;
        }
    }

    // getTreeValue reads this back as an invalid tree; an element kept earlier for the key no
    // longer matches the text.
    file->setValue (key.toString(), juce::String());
}

juce::ValueTree SettingsInterface::getTreeValue (const juce::Identifier& key) const
{
    // The kept element spares a parse. The text is parsed only when the value was stored as a
    // plain string.
    if (const auto* xml = file->getXml (key.toString()))
        return XmlReader::toTree (*xml);

    const auto text = file->getValue (key.toString());

    if (text.isEmpty())
        return {};

    return XmlReader::readTree (text, "the setting " + key.toString(), settingsXmlLimits()).tree;
}

void SettingsInterface::addListener (Listener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    // A listener is called once per change even if added twice, and must be removed before it is
    // destroyed.
    listeners.addIfNotAlreadyThere (listener);
}

void SettingsInterface::removeListener (Listener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    listeners.removeFirstMatchingValue (listener);
}

// A value set through this reference skips the listeners and is written after the save delay.
juce::PropertySet& SettingsInterface::getPropertiesFile() noexcept
{
    return *file;
}

const juce::PropertySet& SettingsInterface::getPropertiesFile() const noexcept
{
    return *file;
}

bool SettingsInterface::needsToBeSaved() const noexcept
{
    return file->needsToBeSaved();
}

bool SettingsInterface::saveIfNeeded()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    return file->saveIfNeeded();
}
