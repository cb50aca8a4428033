/*
 * Holds one program-wide factory in a function-local static, built on first use; setFactory
 * overwrites it in place.
 */
#include "model/SceneInstrument.h"

namespace
{
SceneInstrument::Factory& installedFactory()
{
    static SceneInstrument::Factory factory;
    return factory;
}
} // namespace

void SceneInstrument::setFactory (Factory factory)
{
    installedFactory() = std::move (factory);
}

const SceneInstrument::Factory& SceneInstrument::getFactory()
{
    return installedFactory();
}
