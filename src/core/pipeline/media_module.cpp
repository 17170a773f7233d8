/*
 * Loads the media module once per process with dlopen from the program's folder and hands out its
 * function table. A mutex makes concurrent first calls load it once, and a failed load is not
 * remembered, so a later call tries again.
 */
#include "pipeline/media_module.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/program_files.h"

namespace tunevale {

namespace {

std::string LoaderError() {
  const char* error = dlerror();
  return error ? error : "unknown error";
}

}  // namespace

const MediaModule* LoadMediaModule(std::string& error) {
  static std::mutex mutex;
  static const MediaModule* module = nullptr;
  std::lock_guard lock(mutex);
  if (module) return module;
  const std::string path = GetAppFolder() + TUNEVALE_MEDIA_MODULE;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    error = LoaderError();
    return nullptr;
  }
  // On success the handle stays open for the life of the process, since the table lives inside the
  // module.
  module = static_cast<const MediaModule*>(dlsym(handle, kMediaModuleSymbol));
  if (!module) {
    error = LoaderError();
    dlclose(handle);
  }
  return module;
}

}  // namespace tunevale
