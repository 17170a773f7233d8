#pragma once

#include <string>
#include <string_view>

#include "util/name_value_list.h"

// The catalogue of the parameters a queued task keeps in its `Comment`: one "Name=value" line
// each, saved with the download list, names compared without regard to letter case. Code
// reaches them only through these keys; no parameter name is spelled anywhere else.

namespace tunevale {

struct TaskText {
  std::string_view name;
};
// A decimal number.
struct TaskInt {
  std::string_view name;
};
// Whole seconds, decimal; absent, not a number or negative reads as 0.
struct TaskSeconds {
  std::string_view name;
};

namespace taskparam {

// In the order a new task stores them.
inline constexpr TaskInt Action{"Action"};
inline constexpr TaskText Id{"Id"};
inline constexpr TaskText SC_Key{"SC_Key"};
inline constexpr TaskText Title{"Title"};
inline constexpr TaskSeconds Long{"Long"};
inline constexpr TaskText SavePath{"SavePath"};
inline constexpr TaskInt Page{"Page"};
inline constexpr TaskText ConvertType{"ConvertType"};
inline constexpr TaskText Popularity{"Popularity"};
inline constexpr TaskInt PId{"PId"};
inline constexpr TaskText TempPath{"TempPath"};
inline constexpr TaskText Artist{"Artist"};
inline constexpr TaskText Album{"Album"};
// The video's watch page as the redirect service named it: the song's source.
inline constexpr TaskText SourceURL{"SourceURL"};

}  // namespace taskparam

// Empty text when absent.
std::string Read(const NameValueList& comment, const TaskText& param);
int Read(const NameValueList& comment, const TaskSeconds& param);

// An empty value is not stored (a value stored before goes).
void Write(NameValueList& comment, const TaskText& param, std::string_view value);
void Write(NameValueList& comment, const TaskInt& param, int value);
void Write(NameValueList& comment, const TaskSeconds& param, int seconds);

}  // namespace tunevale
