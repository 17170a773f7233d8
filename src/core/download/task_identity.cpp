/*
 * A task with a video id is known by that id plus its ConvertType; one without is known by its
 * trimmed address.
 */
#include "download/task_identity.h"

#include "download/task_params.h"
#include "util/text.h"

namespace tunevale {

TaskIdentity IdentityOf(std::string_view key, const NameValueList& comment) {
  std::string videoId = Read(comment, taskparam::Id);
  if (videoId.empty()) return {{}, {}, Trim(key)};
  return {std::move(videoId), Read(comment, taskparam::ConvertType), {}};
}

}  // namespace tunevale
