#include "gui/skins/skin_data.h"

#include <QApplication>
#include <QFile>

#include "config/key_access.h"
#include "i18n/skin_files.h"
#include "util/files.h"

namespace tunevale {

namespace {

// Style sheets are a few kilobytes; anything far larger is not one.
constexpr size_t kLargestSkin = 2 * 1024 * 1024;

QString BuiltInSkin() {
  QFile file(":/skins/vistalight.qss");
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A skin's name is a file name in skins/, never a way into another folder.
bool CanNameAFile(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// Setting a style sheet styles every widget anew, which the same sheet again need not do.
void SetStyleSheet(const QString& sheet) {
  if (qApp->styleSheet() != sheet) qApp->setStyleSheet(sheet);
}

}  // namespace

SkinData::SkinData(TSettings& settings) : settings_(settings) { SetStyleSheet(BuiltInSkin()); }

std::vector<std::string> SkinData::GetSkinList() const {
  return tunevale::GetSkinList(settings_.ProgramDir());
}

void SkinData::ApplySkin(const std::string& name) {
  const std::string path = SkinFilePath(settings_.ProgramDir(), name);
  if (CanNameAFile(name) && FileExists(path)) {
    builtInInUse_ = false;
    currentSkin_ = name;
    const auto text = ReadFileBytes(path, kLargestSkin + 1);
    if (text && text->size() <= kLargestSkin && IsStyleSheetText(*text)) {
      SetStyleSheet(QString::fromStdString(*text));
      darkPages_ = SkinHasDarkPages(*text);
    }
  } else {
    builtInInUse_ = true;
    currentSkin_.clear();
    SetStyleSheet(BuiltInSkin());
    darkPages_ = false;
  }
  // A failed write keeps the value in memory; it goes out with the next write.
  static_cast<void>(Write(settings_, key::Skin, currentSkin_));
  emit applied();
}

std::string SkinData::GetCurrentSkin() const {
  return builtInInUse_ ? std::string() : currentSkin_;
}

}  // namespace tunevale
