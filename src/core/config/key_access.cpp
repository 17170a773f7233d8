/*
 * Typed overloads that route each kind of catalogued key to TSettings. Const kinds read through
 * ReadConst, where site constants win over oem.dat and oem.dat over const.dat. Setting kinds read
 * and write the setting section of Setting.dat. Day keys use the same integer path as SettingInt
 * keys. Each write returns whatever the store's flush reports.
 */
#include "config/key_access.h"

namespace tunevale {

namespace {

// The prefix is followed directly by the number, with no separator or padding: index 12 gives
// prefix plus "12".
std::string ItemName(const SettingList& list, int index) {
  return std::string(list.prefix) + std::to_string(index);
}

}  // namespace

std::string Read(const TSettings& settings, const ConstText& key) {
  return settings.ReadConst(key.name, key.fallback);
}

int Read(const TSettings& settings, const ConstInt& key) {
  return settings.ReadConstInt(key.name, key.fallback);
}

bool Read(const TSettings& settings, const ConstBool& key) {
  return settings.ReadConstBool(key.name, key.fallback);
}

std::string Read(const TSettings& settings, const ConstFamily& family, std::string_view member) {
  // The looked-up name is the family prefix followed directly by the member.
  return settings.ReadConst(std::string(family.prefix) + std::string(member), "");
}

std::string Read(const TSettings& settings, const SettingText& key) {
  return settings.ReadSetting(key.name, key.fallback);
}

std::string Read(const TSettings& settings, const SettingText& key, std::string_view fallback) {
  return settings.ReadSetting(key.name, fallback);
}

int Read(const TSettings& settings, const SettingInt& key) {
  return settings.ReadSettingInt(key.name, key.fallback);
}

int Read(const TSettings& settings, const SettingInt& key, int fallback) {
  return settings.ReadSettingInt(key.name, fallback);
}

bool Read(const TSettings& settings, const SettingBool& key) {
  return settings.ReadSettingBool(key.name, key.fallback);
}

bool Read(const TSettings& settings, const SettingBool& key, bool fallback) {
  return settings.ReadSettingBool(key.name, fallback);
}

int Read(const TSettings& settings, const SettingDay& key) {
  return settings.ReadSettingInt(key.name, key.fallback);
}

// A write inside an open batch returns Ok and is only flushed at the batch's end, and before
// SelectSettingsScope has run it is refused.
Status Write(TSettings& settings, const SettingText& key, std::string_view value) {
  return settings.WriteSetting(key.name, value);
}

Status Write(TSettings& settings, const SettingInt& key, int value) {
  return settings.WriteSettingInt(key.name, value);
}

Status Write(TSettings& settings, const SettingBool& key, bool value) {
  return settings.WriteSettingBool(key.name, value);
}

Status Write(TSettings& settings, const SettingDay& key, int day) {
  return settings.WriteSettingInt(key.name, day);
}

std::string ReadItem(const TSettings& settings, const SettingList& list, int index) {
  // An item that was never written reads as "", the same as an empty one.
  return settings.ReadSetting(ItemName(list, index), "");
}

Status WriteItem(TSettings& settings, const SettingList& list, int index, std::string_view value) {
  return settings.WriteSetting(ItemName(list, index), value);
}

}  // namespace tunevale
