// Any bytes as a project file opened by the user: the real loader reads it
// from disk, then the older-format conversion and the device references are
// brought up to date as opening a project does. The same bytes read as XML
// that is kept as XML (the settings file) give the same tree. Nothing may
// hang, recurse without bound, or read or write outside its memory; inputs
// of hundreds of kilobytes reach deep nesting and long runs of references.

#include "FuzzSupport.h"
#include "core/XmlReader.h"
#include "model/ProjectFiles.h"

#include <cstdint>
#include <unistd.h>

namespace
{
juce::File scratchFile()
{
    static const juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("zarvin-fuzz-" + juce::String ((int) getpid()))
                                       .getChildFile ("project.zarvinfuzz");
    return file;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = scratchFile();
    file.getParentDirectory().createDirectory();

    if (!file.replaceWithData (data, size))
        return 0;

    const auto element = XmlReader::parse (data, size);
    const auto read = XmlReader::readTree (data, size, "fuzz");
    FuzzSupport::check ((element != nullptr) == read.tree.isValid());
    FuzzSupport::check (element == nullptr || XmlReader::toTree (*element).isEquivalentTo (read.tree));

    juce::ValueTree tree;

    // Not a project wildcard: the fuzzer's files never join the recent files.
    if (ProjectFiles::loadTreeFromFile (file, tree, "*.zarvinfuzz"))
    {
        ProjectFiles::convertLegacyProject (tree);
        ProjectFiles::updateDeviceReferences (tree);
    }

    return 0;
}
