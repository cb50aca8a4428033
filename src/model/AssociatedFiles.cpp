/*
 * Keeps a node's list of file paths as one text property and opens those entries that pass a
 * check. Reading splits the text into pieces; editing builds a new text from the old and writes it
 * back whole, so no list is held between calls. Opening goes through mayOpen, which builds on
 * exists, before a path reaches the file opener.
 */
#include "model/AssociatedFiles.h"

#include "core/EngineHost.h"
#include "core/ModelIds.h"
#include "platform/FileOpener.h"

namespace AssociatedFiles
{
namespace
{
juce::String listText (const juce::ValueTree& arrangement)
{
    // A node without the property yields a void value, which reads as an empty text and so as an
    // empty list.
    return arrangement.getProperty (ModelIds::AssociatedProjectFileList).toString();
}

void setListText (juce::ValueTree& arrangement, const juce::String& text)
{
    arrangement.setProperty (ModelIds::AssociatedProjectFileList, text, nullptr);
}
} // namespace

juce::StringArray get (const juce::ValueTree& arrangement)
{
    juce::StringArray files;
    const auto text = listText (arrangement);

    if (text.isNotEmpty())
        files.addTokens (text, ";", "");

    return files;
}

void add (juce::ValueTree arrangement, const juce::String& path)
{
    const auto text = listText (arrangement);
    setListText (arrangement, text.isEmpty() ? path : text + ";" + path);
}

void remove (juce::ValueTree arrangement, const juce::String& path)
{
    auto files = get (arrangement);
    // The false makes the match case-sensitive.
    files.removeString (path, false);
    setListText (arrangement, files.joinIntoString (";"));
}

void replace (juce::ValueTree arrangement, const juce::String& oldPath, const juce::String& newPath)
{
    // An empty old path would insert the new one between every character.
    if (oldPath.isNotEmpty())
        setListText (arrangement, listText (arrangement).replace (oldPath, newPath, false));
}

bool exists (const juce::String& path)
{
    // A relative entry would resolve against whatever the working folder is.
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).exists();
}

bool mayOpen (const juce::String& path)
{
    // exists runs first, so a relative path never gets as far as the juce::File built here.
    return exists (path) && juce::File (path).existsAsFile() &&
           !zarvin::platform::FileOpener::isProgramOrLauncher (path.toStdString());
}

int open (const juce::StringArray& paths)
{
    int opened = 0;

    for (const auto& path : paths)
        if (mayOpen (path) && zarvin::platform::FileOpener::openWithDefaultProgram (
                                  path.toStdString(), EngineHost::get().getProgramLauncher()))
            ++opened;

    return opened;
}
} // namespace AssociatedFiles
