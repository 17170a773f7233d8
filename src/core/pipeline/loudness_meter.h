#pragma once

#include <memory>
#include <optional>

struct AVFrame;

namespace tunevale {

// A track's ReplayGain: the gain in dB that brings it to -18 LUFS (EBU R128) and its sample
// peak (1.0 is full scale).
struct ReplayGainValues {
  double gainDb = 0.0;
  double peak = 0.0;
};

// Measures the loudness of the audio it is given, frame by frame.
class LoudnessMeter {
 public:
  LoudnessMeter(int channels, int sampleRate);
  ~LoudnessMeter();
  LoudnessMeter(const LoudnessMeter&) = delete;
  LoudnessMeter& operator=(const LoudnessMeter&) = delete;

  // False when the frame's sample format is not one the meter reads, or memory runs out.
  bool Add(const AVFrame& frame);
  // Nothing for silence (a loudness of minus infinity has no gain) or no audio.
  std::optional<ReplayGainValues> Result() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tunevale
