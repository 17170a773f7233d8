#pragma once

#include <string>
#include <string_view>

#include "config/config_keys.h"
#include "config/settings.h"
#include "util/status.h"

// Typed reads and writes of the catalogued keys; the key's default applies unless the caller
// passes one it computed.

namespace tunevale {

std::string Read(const TSettings& settings, const ConstText& key);
int Read(const TSettings& settings, const ConstInt& key);
bool Read(const TSettings& settings, const ConstBool& key);
// The member's value, empty when absent.
std::string Read(const TSettings& settings, const ConstFamily& family, std::string_view member);

std::string Read(const TSettings& settings, const SettingText& key);
std::string Read(const TSettings& settings, const SettingText& key, std::string_view fallback);
int Read(const TSettings& settings, const SettingInt& key);
int Read(const TSettings& settings, const SettingInt& key, int fallback);
bool Read(const TSettings& settings, const SettingBool& key);
bool Read(const TSettings& settings, const SettingBool& key, bool fallback);
int Read(const TSettings& settings, const SettingDay& key);

Status Write(TSettings& settings, const SettingText& key, std::string_view value);
Status Write(TSettings& settings, const SettingInt& key, int value);
Status Write(TSettings& settings, const SettingBool& key, bool value);
Status Write(TSettings& settings, const SettingDay& key, int day);

// Item i of a numbered list ("keyword3"); its count is read and written through list.count.
std::string ReadItem(const TSettings& settings, const SettingList& list, int index);
Status WriteItem(TSettings& settings, const SettingList& list, int index, std::string_view value);

}  // namespace tunevale
