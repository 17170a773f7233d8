/*
 * Builds the real main window in a temporary folder. It copies the data files into program/, lets
 * the caller change them, starts a site process and loads its constants into the settings. Then it
 * makes the dispatcher, the engine and the form in that order, each taking the objects made before
 * it.
 */
#include "window_rig.h"

#include <QObject>

#include <filesystem>
#include <stdexcept>

#include "app/site_constants.h"

namespace tunevale::test {

WindowRig::WindowRig(const std::function<void(const std::string& programDir)>& prepare)
    : programDir_(dir_.Path("program/")) {
  std::filesystem::copy(TUNEVALE_DATA_DIR, programDir_, std::filesystem::copy_options::recursive);
  if (prepare) prepare(programDir_);
  site_ = std::make_unique<SiteProcess>();
  settings_ = std::make_unique<TSettings>(
      SettingsFolders{programDir_, dir_.Path("user/"), dir_.Path("common/")});
  if (const Status loaded = LoadSiteConstants(*settings_, site_->Base()); !loaded) {
    // A site whose constants fail to load throws here, so no window is ever built against it.
    throw std::runtime_error("the site's constants: " + loaded.error);
  }
  dispatchContext_ = std::make_unique<QObject>();
  dispatcher_ = std::make_unique<QtDispatcher>(dispatchContext_.get());
  engine_ = std::make_unique<TfrmEngineWnd>(*settings_, messages_, *dispatcher_);
  RemakeForm();
}

WindowRig::~WindowRig() {
  form_.reset();
  engine_.reset();
}

void WindowRig::RemakeForm() {
  // The old window is destroyed before the new one is made, so two forms never share the engine at
  // the same time.
  form_.reset();
  form_ = std::make_unique<MainFormWithTray>(*settings_, *engine_, *dispatcher_);
}

}  // namespace tunevale::test
