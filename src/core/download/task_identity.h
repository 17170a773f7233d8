#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <vector>

#include "util/name_value_list.h"

namespace tunevale {

// What makes two tasks one: the song's video id and the format of its file, whatever search
// found it (the keyword is part of the task's address). A task without a video id is known by
// its address.
struct TaskIdentity {
  std::string videoId;
  std::string format;
  std::string address;  // empty when there is a video id

  auto operator<=>(const TaskIdentity&) const = default;
};

// key: the address the task was added with; comment: its parameters.
TaskIdentity IdentityOf(std::string_view key, const NameValueList& comment);

}  // namespace tunevale
