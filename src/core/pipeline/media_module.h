#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "pipeline/converter_options.h"
#include "player/pcm_queue.h"
#include "player/stream_buffer.h"
#include "player/stream_decoder.h"
#include "util/status.h"

namespace tunevale {

// What needs FFmpeg, TagLib or libebur128: the converter's and the player's work, in a module
// of its own. Those libraries bring well over a hundred shared libraries with them, which a
// program that neither converts nor plays does not wait for at its start. The functions are
// those of pipeline/audio_transcoder.h and player/media_stream_decoder.h.
struct MediaModule {
  bool (*loadConverterLibraries)();
  Status (*transcodeAudio)(const TInputOptions& input, const TOutputOptions& output,
                           const std::atomic<bool>& cancel, std::string& note,
                           const std::function<void(int percent)>& progress);
  std::unique_ptr<StreamDecoder> (*makeStreamDecoder)(std::shared_ptr<StreamBuffer> input,
                                                      std::shared_ptr<PcmQueue> output);
};

// The name the module exports its MediaModule under.
inline constexpr char kMediaModuleSymbol[] = "tunevale_media_module";

// The module in the program's library folder (lib/tunevale beside its bin folder, in the build
// tree as when installed), loaded by the first call that finds it and kept from then on; any
// thread may ask. nullptr when it cannot be loaded, with the loader's reason in error.
const MediaModule* LoadMediaModule(std::string& error);

}  // namespace tunevale
