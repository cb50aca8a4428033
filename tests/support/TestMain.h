#pragma once

namespace zarvin::test
{
/** Runs every test of the binary under one JUCE runtime (the main thread is
    the message thread); what main() returns. */
int runTests (int argc, char** argv);
} // namespace zarvin::test
