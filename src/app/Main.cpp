/*
 * JUCE's macro supplies the program's entry point, which creates the ZarvinApplication.
 */
#include "app/ZarvinApplication.h"

START_JUCE_APPLICATION (ZarvinApplication)
