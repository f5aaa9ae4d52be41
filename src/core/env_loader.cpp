/*
 * Gives one shared EnvLoader whose load() finishes at once and reads nothing.
 */
#include "core/env_loader.h"

namespace velantis {

EnvLoader& EnvLoader::instance()
{
    static EnvLoader loader;
    return loader;
}

QCoro::Task<void> EnvLoader::load() { co_return; }

}  // namespace velantis
