/*
 * Keeps one swresample context together with the input rate, sample format and channel layout it
 * was built from. The caller checks each decoded frame with NeedsSetUp and calls SetUp to rebuild
 * the context when these differ.
 */
#include "pipeline/frame_resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace tunevale {

bool FrameResampler::NeedsSetUp(const AVFrame& frame) const {
  return !context_ || frame.sample_rate != inRate_ || frame.format != inFormat_ ||
         av_channel_layout_compare(&frame.ch_layout, &inLayout_) != 0;
}

int FrameResampler::SetUp(const AVFrame& frame, const AVChannelLayout& outLayout,
                          AVSampleFormat outFormat, int outRate) {
  inRate_ = frame.sample_rate;
  inFormat_ = frame.format;
  // The previous layout is freed before the copy, since each copied layout owns its own data.
  av_channel_layout_uninit(&inLayout_);
  av_channel_layout_copy(&inLayout_, &frame.ch_layout);
  AVChannelLayout layout{};
  // FLV only says "mono" or "stereo"; give such a count its usual layout.
  if (inLayout_.order == AV_CHANNEL_ORDER_UNSPEC) {
    // For example, two channels of unspecified order become the default stereo layout.
    av_channel_layout_default(&layout, inLayout_.nb_channels);
  } else {
    av_channel_layout_copy(&layout, &inLayout_);
  }
  AVChannelLayout out{};
  av_channel_layout_copy(&out, &outLayout);
  SwrContext* raw = nullptr;
  int code = swr_alloc_set_opts2(&raw, &out, outFormat, outRate, &layout,
                                 static_cast<AVSampleFormat>(inFormat_), inRate_, 0, nullptr);
  av_channel_layout_uninit(&layout);
  av_channel_layout_uninit(&out);
  // The context is owned before swr_init runs. A failed allocation or a failed init leaves no
  // context, so NeedsSetUp asks for a rebuild on the next frame.
  context_.reset(raw);
  if (code >= 0) code = swr_init(raw);
  if (code < 0) context_.reset();
  return code;
}

}  // namespace tunevale
