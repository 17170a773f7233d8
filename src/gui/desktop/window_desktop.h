#pragma once

#include <memory>

#include "gui/desktop/desktop_services.h"

namespace tunevale {

class TfrmEngineWnd;
class TfrmMainForm;

// The desktop services of the running program, tied to its window: the queue's progress in
// the tray's hint, the tray's balloon where no notification service answers, and the window
// raised by the media controls. Must go before the window.
std::unique_ptr<DesktopServices> AttachDesktopServices(TfrmEngineWnd& engine,
                                                       TfrmMainForm& mainForm);

}  // namespace tunevale
