#pragma once

#include "pipeline/ffmpeg_handles.h"

namespace tunevale {

// A resampler that follows the decoded frames to one output format: a stream whose format
// changes part-way needs a fresh one.
class FrameResampler {
 public:
  FrameResampler() = default;
  ~FrameResampler() { av_channel_layout_uninit(&inLayout_); }
  FrameResampler(const FrameResampler&) = delete;
  FrameResampler& operator=(const FrameResampler&) = delete;

  // Whether the frame differs in rate, sample format or channels from what the resampler was
  // made for, or there is none yet.
  bool NeedsSetUp(const AVFrame& frame) const;
  // A fresh resampler from the frame's format; FFmpeg's error code (below 0) when it cannot
  // be made.
  int SetUp(const AVFrame& frame, const AVChannelLayout& outLayout, AVSampleFormat outFormat,
            int outRate);
  // Forgets the resampler and what it holds, as after a seek.
  void Reset() { context_.reset(); }

  SwrContext* get() const { return context_.get(); }
  explicit operator bool() const { return context_ != nullptr; }

 private:
  ffmpeg::Resampler context_;
  int inRate_ = 0;
  int inFormat_ = -1;
  AVChannelLayout inLayout_{};
};

}  // namespace tunevale
