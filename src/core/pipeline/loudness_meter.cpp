/*
 * Measures integrated loudness and sample peak with libebur128, which takes interleaved float
 * samples. Add brings each decoded frame into that form: packed float goes in directly, and other
 * formats go through a reused buffer. Result turns the meter's global loudness into a ReplayGain
 * gain against -18 LUFS, together with the highest peak of any channel. The meter's state sits
 * behind a pointer, so the header needs no libebur128 include.
 */
#include "pipeline/loudness_meter.h"

extern "C" {
#include <ebur128.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

namespace tunevale {

namespace {

constexpr double kReferenceLufs = -18.0;

struct MeterDeleter {
  // ebur128_destroy takes the address of the pointer, which is why it gets a local copy.
  void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

// Sample i of channel c as a float, whatever the frame's layout in memory.
float SampleOf(const AVFrame& frame, int c, int i, int channels) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const bool planar = av_sample_fmt_is_planar(format);
  const uint8_t* data = frame.extended_data[planar ? c : 0];
  const int at = planar ? i : i * channels + c;
  // The packed form names the sample type whether the frame is planar or not; any other type reads
  // as 0, but Add turns such frames away first.
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(data)[at];
    case AV_SAMPLE_FMT_DBL: return static_cast<float>(reinterpret_cast<const double*>(data)[at]);
    // Integers are scaled into [-1, 1): -32768 gives -1.0.
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(data)[at] / 32768.0f;
    case AV_SAMPLE_FMT_S32: return reinterpret_cast<const int32_t*>(data)[at] / 2147483648.0f;
    default: return 0.0f;
  }
}

}  // namespace

struct LoudnessMeter::State {
  std::unique_ptr<ebur128_state, MeterDeleter> meter;
  int channels = 0;
  std::vector<float> interleaved;
  bool measured = false;
};

LoudnessMeter::LoudnessMeter(int channels, int sampleRate) : state_(std::make_unique<State>()) {
  state_->channels = channels;
  // If init fails there is no meter, so every Add returns false and Result returns nothing.
  state_->meter.reset(ebur128_init(static_cast<unsigned>(channels),
                                   static_cast<unsigned long>(sampleRate),
                                   EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK));
}

LoudnessMeter::~LoudnessMeter() = default;

bool LoudnessMeter::Add(const AVFrame& frame) {
  State& s = *state_;
  const auto packed = av_get_packed_sample_fmt(static_cast<AVSampleFormat>(frame.format));
  // A frame whose channel count differs from the one the meter was made for is refused.
  if (!s.meter || frame.ch_layout.nb_channels != s.channels) return false;
  // Packed float is already what the meter takes, so its single plane goes in without a copy.
  if (packed == AV_SAMPLE_FMT_FLT && frame.format == AV_SAMPLE_FMT_FLT) {
    s.measured = true;
    return ebur128_add_frames_float(s.meter.get(), reinterpret_cast<const float*>(frame.data[0]),
                                    frame.nb_samples) == EBUR128_SUCCESS;
  }
  if (packed != AV_SAMPLE_FMT_FLT && packed != AV_SAMPLE_FMT_DBL && packed != AV_SAMPLE_FMT_S16 &&
      packed != AV_SAMPLE_FMT_S32) {
    return false;
  }
  // The buffer is kept between frames and only resized, so its memory is reused.
  s.interleaved.resize(static_cast<size_t>(frame.nb_samples) * s.channels);
  float* out = s.interleaved.data();
  // Planes are transposed here: with 2 channels, sample i of channel 1 goes to out[2i+1].
  if (frame.format == AV_SAMPLE_FMT_FLTP) {  // what the encoders take: no switch per sample
    for (int c = 0; c < s.channels; ++c) {
      const auto* in = reinterpret_cast<const float*>(frame.extended_data[c]);
      for (int i = 0; i < frame.nb_samples; ++i) out[i * s.channels + c] = in[i];
    }
  } else {
    for (int i = 0; i < frame.nb_samples; ++i) {
      for (int c = 0; c < s.channels; ++c) *out++ = SampleOf(frame, c, i, s.channels);
    }
  }
  // The flag lets Result tell a meter that was never given audio from a measured track.
  s.measured = true;
  return ebur128_add_frames_float(s.meter.get(), s.interleaved.data(), frame.nb_samples) ==
         EBUR128_SUCCESS;
}

std::optional<ReplayGainValues> LoudnessMeter::Result() const {
  const State& s = *state_;
  double loudness = -HUGE_VAL;
  if (!s.meter || !s.measured ||
      ebur128_loudness_global(s.meter.get(), &loudness) != EBUR128_SUCCESS ||
      !std::isfinite(loudness)) {
    return std::nullopt;
  }
  ReplayGainValues values;
  // For example, a track at -23 LUFS gets +5 dB, and one at -10 LUFS gets -8 dB.
  values.gainDb = kReferenceLufs - loudness;
  for (int c = 0; c < s.channels; ++c) {
    double peak = 0.0;
    // A channel whose peak the meter cannot give is skipped; the peak stays 0 when no channel
    // gives one.
    if (ebur128_sample_peak(s.meter.get(), static_cast<unsigned>(c), &peak) == EBUR128_SUCCESS) {
      values.peak = std::max(values.peak, peak);
    }
  }
  return values;
}

}  // namespace tunevale
