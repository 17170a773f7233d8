#pragma once

extern "C" {
#include <libavutil/error.h>
}

#include <string>

namespace tunevale::ffmpeg {

// "what: FFmpeg's own words for code", the form every FFmpeg failure is reported in.
inline std::string ErrorText(const std::string& what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return what + ": " + text;
}

}  // namespace tunevale::ffmpeg
