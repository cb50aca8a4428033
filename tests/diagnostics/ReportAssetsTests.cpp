#include "diagnostics/ReportAssets.h"

#include <gtest/gtest.h>

namespace
{
/** sha384-<base 64 of the digest>, computed by openssl; empty when it cannot run. */
juce::String sriHashOf (const juce::File& file)
{
    juce::ChildProcess openssl;

    if (!openssl.start (juce::StringArray{"openssl", "dgst", "-sha384", "-r", file.getFullPathName()},
                        juce::ChildProcess::wantStdOut))
        return {};

    // "<96 hex digits> *<file>"
    const auto hex = openssl.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false);

    if (!openssl.waitForProcessToFinish (20000) || openssl.getExitCode() != 0 || hex.length() != 96)
        return {};

    juce::MemoryBlock digest;
    digest.loadFromHexString (hex);
    return "sha384-" + juce::Base64::toBase64 (digest.getData(), digest.getSize());
}
} // namespace

TEST (ReportAssets, TagsCarryTheIntegrityHashAndCrossOrigin)
{
    EXPECT_EQ (ReportAssets::scriptTag (ReportAssets::chartJs),
               "<script src=\"https://cdnjs.cloudflare.com/ajax/libs/Chart.js/2.8.0/Chart.min.js\" "
               "integrity=\"sha384-QzN1ywg2QLsf72ZkgRHgjkB/cfI4Dqjg6RJYQUqH6Wm8qp/MvmEYn+2NBsLnhLkr\" "
               "crossorigin=\"anonymous\"></script>");
    EXPECT_TRUE (ReportAssets::stylesheetTag (ReportAssets::materializeCss)
                     .startsWith ("<link rel=\"stylesheet\" href=\"https://cdnjs.cloudflare.com/"));

    for (const auto* asset : ReportAssets::all())
    {
        EXPECT_TRUE (juce::String (asset->integrity).startsWith ("sha384-")) << asset->url;
        EXPECT_EQ (juce::String (asset->integrity).length(), 7 + 64) << asset->url;
    }
}

// The hashes are those of the same files in the npm registry's packages. The
// test command installs the packages into the folder ZARVIN_REPORT_PACKAGES
// names; without them (or without openssl) there is nothing to compare with.
TEST (ReportAssets, HashesMatchTheFilesOfTheNpmPackages)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("ZARVIN_REPORT_PACKAGES", {});

    if (folder.isEmpty())
        GTEST_SKIP() << "ZARVIN_REPORT_PACKAGES is not set";

    for (const auto* asset : ReportAssets::all())
    {
        const auto file = juce::File (folder).getChildFile (asset->packageName).getChildFile (asset->pathInPackage);

        if (!file.existsAsFile())
            GTEST_SKIP() << "not installed: " << file.getFullPathName();

        const auto hash = sriHashOf (file);

        if (hash.isEmpty())
            GTEST_SKIP() << "openssl could not hash " << file.getFullPathName();

        EXPECT_EQ (hash, juce::String (asset->integrity)) << asset->url;
    }
}
