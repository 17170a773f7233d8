/*
 * Reads and writes task parameters in a NameValueList under each key's name. Second values never
 * read below 0.
 */
#include "download/task_params.h"

#include <algorithm>

#include "util/text.h"

namespace tunevale {

std::string Read(const NameValueList& comment, const TaskText& param) {
  return comment.Value(param.name);
}

int Read(const NameValueList& comment, const TaskSeconds& param) {
  // A missing or non-numeric value reads as 0, and max raises a negative one to 0, so "-5" reads
  // as 0.
  return std::max(0, ParseDecimalInt(comment.Value(param.name)).value_or(0));
}

void Write(NameValueList& comment, const TaskText& param, std::string_view value) {
  comment.SetValue(param.name, value);
}

void Write(NameValueList& comment, const TaskInt& param, int value) {
  comment.SetValue(param.name, std::to_string(value));
}

void Write(NameValueList& comment, const TaskSeconds& param, int seconds) {
  comment.SetValue(param.name, std::to_string(seconds));
}

}  // namespace tunevale
