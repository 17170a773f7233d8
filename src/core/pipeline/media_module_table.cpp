// The media module's one entry: the table of its functions (pipeline/media_module.h).

#include "pipeline/audio_transcoder.h"
#include "pipeline/media_module.h"
#include "player/media_stream_decoder.h"

// Exported with C linkage and default visibility so that dlsym finds it under kMediaModuleSymbol's
// name; the initialisers follow the order of MediaModule's fields.
extern "C" [[gnu::visibility("default")]] const tunevale::MediaModule tunevale_media_module = {
    tunevale::LoadConverterLibraries,
    tunevale::TranscodeAudio,
    [](std::shared_ptr<tunevale::StreamBuffer> input,
       std::shared_ptr<tunevale::PcmQueue> output) -> std::unique_ptr<tunevale::StreamDecoder> {
      // The lambda builds the decoder and returns it as its StreamDecoder base, so that the entry
      // matches the table's function type.
      return std::make_unique<tunevale::MediaStreamDecoder>(std::move(input), std::move(output));
    },
};
