#pragma once

#include <juce_core/juce_core.h>

#include <iostream>

/** Reports a call that needed a hook the program's composition root did not
    install: an error on the error stream and a debug assertion, never a throw. */
inline void reportMissingHook (const char* hookName)
{
    std::cerr << "Zarvin: " << hookName << " is not installed; the call does nothing" << std::endl;
    jassertfalse;
}
