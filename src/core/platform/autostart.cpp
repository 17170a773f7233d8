/*
 * Writes or removes a desktop entry in the per-user autostart folder so that the program starts at
 * log-on. The entry's path is built from the user config folder and the name as a file name.
 * SetAutoRun then either deletes that file or makes its folder and writes the entry, with the name
 * flattened to one line and the program path quoted for the Exec key.
 */
#include "platform/autostart.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/shell_folders.h"
#include "util/files.h"
#include "util/text.h"

namespace tunevale {

namespace {

// Quoted for the Exec key: first the command-line quoting, then the doubling of backslashes
// that every string value of a desktop entry gets.
std::string ExecValue(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '\\') {
      // Four backslashes: the command-line escape makes one into two, and the desktop-entry string
      // escaping doubles both again.
      quoted += "\\\\\\\\";
      continue;
    }
    // Example: "/a$b" is written as "/a\\$b", which a reader unescapes to "/a\$b" inside quotes
    // and then to "/a$b".
    if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
    quoted += c;
  }
  return quoted + "\"";
}

std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    // A line break in the name would end the Name key and let the rest read as further keys.
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

}  // namespace

std::string AutostartEntryPath(std::string_view name) {
  const std::string configHome = GetUserConfigFolder();
  const std::string fileName = MakeValidFileName(name);
  // An empty path tells SetAutoRun that there is nowhere to write.
  if (configHome.empty() || fileName.empty()) return std::string();
  return configHome + "/autostart/" + fileName + ".desktop";
}

Status SetAutoRun(bool enabled, std::string_view name, const std::string& programPath) {
  const std::string path = AutostartEntryPath(name);
  if (path.empty()) return Status::Error("There is no folder for log-on start entries.");
  if (!enabled) {
    // A missing entry already means disabled, so ENOENT is no error.
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
      return Status::Error("Cannot remove " + path + ": " + std::strerror(errno));
    }
    return Status::Ok();
  }
  // Everything before the last "/" is the autostart folder itself.
  if (!ForceDirectories(path.substr(0, path.rfind('/')))) {
    return Status::Error("Cannot create the folder of " + path);
  }
  return WriteFileAtomically(path, "[Desktop Entry]\nType=Application\nName=" + OneLine(name) +
                                       "\nExec=" + ExecValue(programPath) +
                                       "\nX-GNOME-Autostart-enabled=true\n");
}

}  // namespace tunevale
