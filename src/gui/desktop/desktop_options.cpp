/*
 * Binds two check boxes on an options page to the notification and no-sleep settings. The
 * constructor creates the boxes and loads their stored values, and Save writes their current
 * states back.
 */
#include "gui/desktop/desktop_options.h"

#include <QCheckBox>

#include "config/key_access.h"
#include "gui/desktop/desktop_settings.h"
#include "gui/forms/dialog_parts.h"

namespace tunevale {

DesktopOptions::DesktopOptions(QWidget* page, TSettings& settings)
    : settings_(settings),
      cbNotify_(MakeCheckBox(page, "cbNotify", "Notify me when songs are saved", {10, 57})),
      cbPreventSleep_(
          MakeCheckBox(page, "cbPreventSleep", "No sleep while downloading", {9, 164})) {
  cbNotify_->setChecked(Read(settings_, key::DesktopNotifications));
  cbPreventSleep_->setChecked(Read(settings_, key::PreventSleep));
}

void DesktopOptions::Save() {
  // Ticking a box writes nothing by itself. Only a call to Save stores the states.
  static_cast<void>(Write(settings_, key::DesktopNotifications, cbNotify_->isChecked()));
  static_cast<void>(Write(settings_, key::PreventSleep, cbPreventSleep_->isChecked()));
}

}  // namespace tunevale
