#include "model/Preset.h"

#include "core/DialogService.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "model/AnalogLab.h"
#include "model/ArrangementManager.h"
#include "model/AssociatedFiles.h"
#include "model/PresetFiles.h"
#include "model/PresetIds.h"
#include "model/ProjectFiles.h"

#include <set>

namespace
{
const juce::String midiConfigPrefix{"Arturia Midi Config"};

juce::StringArray sortedChildTexts (const juce::ValueTree& list, const juce::Identifier& property)
{
    juce::StringArray texts;

    for (const auto& child : list)
        texts.add (child.getProperty (property).toString());

    texts.sort (true);
    return texts;
}

void appendTokens (juce::ValueTree list, const juce::Identifier& type, const juce::Identifier& property,
                   const juce::String& text, bool lowerCase)
{
    if (text.isEmpty())
        return;

    juce::StringArray tokens;
    tokens.addTokens (text, ",", "\"");

    for (const auto& token : tokens)
    {
        const auto value = lowerCase ? token.trim().toLowerCase() : token.trim();
        list.appendChild (juce::ValueTree (type, {{property, value}}), nullptr);
    }
}

/** Nodes of a type anywhere below root; with descend false the subtree of a
    collected node is not searched further. */
void collect (const juce::ValueTree& root, const juce::Identifier& type, bool descend,
              juce::Array<juce::ValueTree>& nodes)
{
    for (const auto& child : root)
    {
        if (child.hasType (type))
        {
            nodes.add (child);

            if (!descend)
                continue;
        }

        collect (child, type, descend, nodes);
    }
}

int deviceIdOf (const juce::ValueTree& node)
{
    return (int) node.getProperty (DeviceIds::DeviceUniqueId, 0);
}
} // namespace

//==============================================================================
Preset::Preset()
    : PropertyOwner (PresetIds::PRESET)
{
    addProperty (PresetIds::Name, "");
    addProperty (PresetIds::Creator, "");
    addProperty (PresetIds::Description, "");
    addProperty (PresetIds::ZarvinVersion, "1.0.8");
    addProperty (PresetIds::DateCreated, "Unknown Date");
    addProperty (PresetIds::OS, "Windows");

    addRequiredChild (PresetIds::SCENELIST);
    addRequiredChild (PresetIds::ASSOCIATEDPROJECTLIST);
    addRequiredChild (PresetIds::DEVICELIST);
    addRequiredChild (PresetIds::REQUIREMENTLIST);
    addRequiredChild (PresetIds::TAGLIST);
}

Preset::~Preset() = default;

std::shared_ptr<Preset> Preset::createShared (const juce::ValueTree& presetTree)
{
    std::shared_ptr<Preset> preset (new Preset());
    preset->setTree (presetTree);
    return preset;
}

std::shared_ptr<Preset> Preset::createEmpty()
{
    return createShared (juce::ValueTree (PresetIds::PRESET));
}

//==============================================================================
juce::String Preset::getName() const
{
    return getProperty (PresetIds::Name).toString();
}

juce::String Preset::getCreator() const
{
    return getProperty (PresetIds::Creator).toString();
}

juce::String Preset::getDescription() const
{
    return getProperty (PresetIds::Description).toString();
}

juce::StringArray Preset::getTags() const
{
    return sortedChildTexts (getTree().getChildWithName (PresetIds::TAGLIST), PresetIds::tagName);
}

juce::StringArray Preset::getRequirements() const
{
    return sortedChildTexts (getTree().getChildWithName (PresetIds::REQUIREMENTLIST), PresetIds::requirementName);
}

juce::StringArray Preset::getDeviceNames() const
{
    juce::StringArray names;

    for (const auto& device : getTree().getChildWithName (PresetIds::DEVICELIST))
        names.addIfNotAlreadyThere (
            DeviceManager::getDeviceTypeDisplayName (device.getProperty (DeviceIds::DeviceType).toString()));

    return names;
}

bool Preset::isSupportedOnThisSystem (const juce::ValueTree& presetTree)
{
    for (const auto& attachment : presetTree.getChildWithName (PresetIds::ASSOCIATEDPROJECTLIST))
        if ((int) attachment.getProperty (PresetIds::ResourceType, 0) == PresetIds::otherSystemResource)
            return false;

    return true;
}

//==============================================================================
void Preset::setName (const juce::String& name)
{
    setProperty (PresetIds::Name, name.trim());

    auto scenes = getTree().getChildWithName (PresetIds::SCENELIST);

    if (scenes.getNumChildren() == 1)
        scenes.getChild (0).setProperty (ModelIds::Title, name, nullptr);
}

void Preset::setCreator (const juce::String& text)
{
    setProperty (PresetIds::Creator, text);
}

void Preset::setDescription (const juce::String& text)
{
    setProperty (PresetIds::Description, text);
}

void Preset::setTags (const juce::String& text)
{
    appendTokens (getTree().getChildWithName (PresetIds::TAGLIST), PresetIds::TAG, PresetIds::tagName, text, true);
}

void Preset::setRequirements (const juce::String& text)
{
    appendTokens (getTree().getChildWithName (PresetIds::REQUIREMENTLIST), PresetIds::REQUIREMENT,
                  PresetIds::requirementName, text, false);
}

void Preset::deletePresetFile()
{
    if (filePath.isEmpty() || !userPreset || !juce::File::isAbsolutePath (filePath))
        return;

    const juce::File file (filePath);

    if (file.existsAsFile())
        file.deleteFile();
}

//==============================================================================
void Preset::addScene (const juce::ValueTree& sceneNode)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto tree = getTree();
    tree.getChildWithName (PresetIds::SCENELIST).appendChild (sceneNode.createCopy(), nullptr);

    juce::Array<juce::ValueTree> identifiers;
    collect (tree, ModelIds::INPUTIDENTIFIER, false, identifiers);

    std::set<int> usedIds;

    for (const auto& identifier : identifiers)
        usedIds.insert (deviceIdOf (identifier));

    auto* devices = DeviceManager::getInstance();
    auto deviceList = tree.getChildWithName (PresetIds::DEVICELIST);

    for (const auto& node : devices->getState())
    {
        if (!node.hasType (ModelIds::DEVICE))
            continue;

        const int id = deviceIdOf (node);

        if (usedIds.count (id) == 0 || deviceList.getChildWithProperty (DeviceIds::DeviceUniqueId, id).isValid())
            continue;

        if (auto device = devices->getDevice (id))
        {
            auto copy = node.createCopy();
            device->prepareTreeForPreset (copy);
            deviceList.appendChild (copy, nullptr);
        }
    }
}

juce::String Preset::formatDate (const juce::Time& time)
{
    const auto hours = time.getHoursInAmPmFormat();
    return juce::String (time.getDayOfMonth()) + " " + time.getMonthName (true) + " " + juce::String (time.getYear()) +
           " " + juce::String (hours) + ":" + juce::String (time.getMinutes()).paddedLeft ('0', 2) + ":" +
           juce::String (time.getSeconds()).paddedLeft ('0', 2) + (time.isAfternoon() ? "pm" : "am");
}

bool Preset::save (const juce::StringArray& attachmentPaths,
                   const std::unordered_map<juce::uint64, juce::String>& launchFiles)
{
    JUCE_ASSERT_MESSAGE_THREAD

    setProperty (PresetIds::DateCreated, formatDate (juce::Time::getCurrentTime()));
    auto attachments = getTree().getChildWithName (PresetIds::ASSOCIATEDPROJECTLIST);

    for (const auto& path : attachmentPaths)
    {
        if (!juce::File::isAbsolutePath (path) || !path.startsWithChar ('/'))
        {
            DialogService::showNotice ("Cannot create preset", "Bad path to associated file \n " + path,
                                       DialogService::Icon::NoIcon);
            return false;
        }

        const juce::File file (path);
        juce::ValueTree node (PresetIds::ASSOCIATEDPROJECT);

        if (file.isDirectory())
        {
            const auto launch = launchFiles.find ((juce::uint64) file.getFileIdentifier());

            if (launch == launchFiles.end())
                return false;

            node.setProperty (PresetIds::ResourceType, (int) PresetIds::folderResource, nullptr);
            node.setProperty (PresetIds::TargetFileToLoad, launch->second, nullptr);
        }
        else
        {
            node.setProperty (PresetIds::ResourceType, (int) PresetIds::fileResource, nullptr);
        }

        juce::String data;

        // An attachment that vanished or cannot be read stops the save; the builder says so.
        if (!PresetFiles::packAttachment (file, data))
            return false;

        node.setProperty (PresetIds::FileName, file.getFileName(), nullptr);
        node.setProperty (PresetIds::FileData, data, nullptr);
        attachments.appendChild (node, nullptr);
    }

    return ProjectFiles::browseAndSaveTree (getTree(), "*.preset");
}

//==============================================================================
void Preset::load()
{
    JUCE_ASSERT_MESSAGE_THREAD

    loadAttempts = 0;

    // Attachments first: a damaged one stops the load before the project changes.
    juce::String error;

    if (!installAttachments (error))
    {
        DialogService::showNotice ("Could Not Load Preset", "This preset could not be loaded.\n" + error,
                                   DialogService::Icon::NoIcon);
        return;
    }

    finishLoading (setUpDevices());
}

bool Preset::installAttachments (juce::String& error)
{
    toOpen.clear();
    const auto attachments = getTree().getChildWithName (PresetIds::ASSOCIATEDPROJECTLIST);

    // Every archive is checked before anything is written.
    for (const auto& attachment : attachments)
    {
        const auto type = (int) attachment.getProperty (PresetIds::ResourceType, 0);
        const auto data = attachment.getProperty (PresetIds::FileData).toString();
        juce::MemoryBlock bytes;

        const auto result =
            (type == PresetIds::folderResource || type == PresetIds::otherSystemResource)
                ? PresetFiles::checkArchive (data)
                : (PresetFiles::decodeAttachment (data, bytes) ? juce::Result::ok()
                                                               : juce::Result::fail ("The attachment data is damaged"));

        if (result.failed())
        {
            error = result.getErrorMessage();
            return false;
        }
    }

    const auto folder = PresetFiles::makeLoadFolder();

    if (folder == juce::File())
    {
        error = "No folder could be made for the preset's files";
        return false;
    }

    const auto fail = [&] (const juce::String& reason)
    {
        folder.deleteRecursively();
        toOpen.clear();
        error = reason;
        return false;
    };

    for (const auto& attachment : attachments)
    {
        const auto type = (int) attachment.getProperty (PresetIds::ResourceType, 0);
        const auto data = attachment.getProperty (PresetIds::FileData).toString();
        const auto name = attachment.getProperty (PresetIds::FileName).toString();

        // Everything stays inside the load folder: a name with a path is skipped.
        if (!PresetFiles::isPlainFileName (name))
            continue;

        if (type == PresetIds::folderResource || type == PresetIds::otherSystemResource)
        {
            const auto attachmentFolder = folder.getChildFile (name);
            const auto result = PresetFiles::unpackToFolder (data, attachmentFolder);

            if (result.failed())
                return fail (result.getErrorMessage());

            if (type == PresetIds::otherSystemResource)
            {
                DialogService::showNotice ("Unsupported Preset",
                                           "This preset cannot be loaded on this operating system",
                                           DialogService::Icon::NoIcon);
                continue;
            }

            const auto launchFile = PresetFiles::resolveInside (
                attachmentFolder, attachment.getProperty (PresetIds::TargetFileToLoad).toString());

            if (launchFile.existsAsFile())
                toOpen.push_back ({launchFile, false, {}});

            continue;
        }

        const auto written = PresetFiles::unpackToFile (data, folder, name);

        if (written == juce::File())
            return fail ("The attached file " + name + " could not be written");

        if (name.startsWith (midiConfigPrefix))
            toOpen.push_back ({written, true, AnalogLab::configNameFromFileName (written.getFileName())});
        else
            toOpen.push_back ({written, false, {}});
    }

    loadFolder = folder;
    return true;
}

juce::Array<int> Preset::setUpDevices()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* manager = DeviceManager::getInstance();
    auto tree = getTree();

    juce::Array<juce::ValueTree> references;
    collect (tree.getChildWithName (PresetIds::SCENELIST), ModelIds::INPUTIDENTIFIER, true, references);
    collect (tree.getChildWithName (PresetIds::SCENELIST), ModelIds::DEVICEFEEDBACKOUTPUT, true, references);

    // A copy of the list: the "DeviceManager" thread may append to it meanwhile.
    std::vector<std::shared_ptr<Device>> running;

    for (int i = 0; i < manager->getNumDevices(); ++i)
        if (auto device = manager->getDeviceAt (i))
            running.push_back (device);

    std::unordered_map<int, int> idMap;
    std::set<const Device*> taken;
    const auto presetDevices = tree.getChildWithName (PresetIds::DEVICELIST);

    for (const auto& presetDevice : presetDevices)
    {
        const auto type = presetDevice.getProperty (DeviceIds::DeviceType).toString();

        for (const auto& device : running)
        {
            if (taken.count (device.get()) != 0 || device->getDeviceType().toString() != type ||
                !device->matchesPresetDevice (presetDevice))
                continue;

            device->importPresetDevice (presetDevice);
            taken.insert (device.get());
            idMap[deviceIdOf (presetDevice)] = device->getDeviceUniqueId();
            break;
        }
    }

    // New ids are drawn against the project's devices and the ids given out here.
    juce::ValueTree usedIds (ModelIds::DEVICEMANGER);

    for (const auto& node : manager->getState())
        usedIds.appendChild (juce::ValueTree (ModelIds::DEVICE, {{DeviceIds::DeviceUniqueId, deviceIdOf (node)}}),
                             nullptr);

    for (const auto& presetDevice : presetDevices)
    {
        const int oldId = deviceIdOf (presetDevice);

        if (idMap.count (oldId) != 0)
            continue;

        const int newId = Device::createUniqueDeviceId (usedIds);

        if (newId == Device::noFreeDeviceId)
            continue;

        usedIds.appendChild (juce::ValueTree (ModelIds::DEVICE, {{DeviceIds::DeviceUniqueId, newId}}), nullptr);

        auto copy = presetDevice.createCopy();
        copy.setProperty (DeviceIds::DeviceUniqueId, newId, nullptr);
        manager->createDevice (copy);
        idMap[oldId] = newId;
    }

    for (auto& reference : references)
    {
        const auto mapped = idMap.find (deviceIdOf (reference));

        if (mapped != idMap.end())
            reference.setProperty (DeviceIds::DeviceUniqueId, mapped->second, nullptr);
    }

    juce::Array<int> ids;

    for (const auto& entry : idMap)
        ids.addIfNotAlreadyThere (entry.second);

    ids.sort();
    return ids;
}

void Preset::finishLoading (juce::Array<int> deviceIds)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto state = DeviceManager::getInstance()->getState();
    bool ready = true;

    for (const int id : deviceIds)
        if (!state.getChildWithProperty (DeviceIds::DeviceUniqueId, id).isValid())
            ready = false;

    if (!ready)
    {
        if (++loadAttempts >= 3)
        {
            if (loadFolder != juce::File())
                loadFolder.deleteRecursively();

            toOpen.clear();
            DialogService::showNotice ("Could Not Load Preset", "This preset could not be loaded.",
                                       DialogService::Icon::NoIcon);
            return;
        }

        std::weak_ptr<Preset> weak = weak_from_this();
        juce::Timer::callAfterDelay (200,
                                     [weak, deviceIds]
                                     {
                                         if (auto preset = weak.lock())
                                             preset->finishLoading (deviceIds);
                                     });
        return;
    }

    addScenesToArrangement();
    openAttachments();

    if (onLoaded)
        onLoaded();
}

void Preset::addScenesToArrangement()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto scenes = getTree().getChildWithName (PresetIds::SCENELIST);
    const auto name = getName();
    const auto description = getDescription();
    const int count = scenes.getNumChildren();
    auto& arrangement = ArrangementManager::getInstance()->getArrangement();

    for (int i = 0; i < count; ++i)
    {
        auto scene = scenes.getChild (i);
        scene.setProperty (ModelIds::Title, count > 1 ? name + " " + juce::String (i + 1) : name, nullptr);
        scene.setProperty (ModelIds::Description, description, nullptr);
        arrangement.duplicateScene (scene, false, i == 0);
    }
}

void Preset::openAttachments()
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto opening = std::move (toOpen);
    toOpen.clear();

    juce::StringArray names;
    bool startsInstrument = false;

    for (const auto& item : opening)
    {
        if (item.isMidiConfig)
            startsInstrument = true;
        else if (AssociatedFiles::mayOpen (item.file.getFullPathName()))
            names.add (item.file.getFileName());
    }

    if (startsInstrument)
        names.add ("Analog Lab V, with the preset's MIDI configuration");

    if (names.isEmpty())
        return;

    // Opening a file starts its program: never without the user's yes.
    DialogService::Question question;
    question.title = "Open Preset Files?";
    question.message = "This preset opens:\n\n" + names.joinIntoString ("\n") + "\n\nOpen them now?";
    question.buttons = {"Open", "Don't Open"};
    question.icon = DialogService::Icon::QuestionIcon;

    if (DialogService::askQuestion (question) != 1)
        return;

    for (const auto& item : opening)
    {
        if (item.isMidiConfig)
        {
            AnalogLab::installMidiConfig (item.file, item.midiConfigName);
            AnalogLab::launch();
        }
        else
        {
            AssociatedFiles::open ({item.file.getFullPathName()});
        }
    }
}
