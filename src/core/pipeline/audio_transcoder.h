#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "pipeline/converter_options.h"
#include "util/status.h"

namespace tunevale {

// The converter's use of the FFmpeg libraries, reached through the media module
// (pipeline/media_module.h). These functions touch no program state, so the converter thread may
// run them.

// Whether the linked libraries can do what the program asks of them: read every container of
// pipeline/media_container.h and write MP3 with libmp3lame, and ADTS AAC and M4A with FFmpeg's
// own AAC encoder. Their own messages are limited to errors from then on: how a conversion went
// comes back as its Status.
bool LoadConverterLibraries();

// Decodes the input's audio, resamples it and encodes it as the output options say; audio
// already as asked is copied instead (a bit rate up to 2% above the asked one counts as it, as
// sites list 128 kbit/s AAC at 129 or 130). The options' texts, the cover made from the picture and
// the measured ReplayGain go into its tag: an ID3v2 tag of the asked version at the start of
// MP3 and ADTS files, iTunes atoms in M4A (whose index comes first). The file is written
// beside its name and renamed into place only once complete, so a failure never leaves a
// partial file there. An input that is in no container on the list or not whole, one
// without audio, or a cancel request ends the conversion with an error; a picture that gives no
// cover does not, and note tells why the file has none. progress, when given, hears how much of the
// input has been read, in percent, each time that grows.
Status TranscodeAudio(const TInputOptions& input, const TOutputOptions& output,
                      const std::atomic<bool>& cancel, std::string& note,
                      const std::function<void(int percent)>& progress = {});

}  // namespace tunevale
