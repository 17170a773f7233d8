/*
 * Builds ID3v2 tags with TagLib. Each non-empty field becomes a frame that is created with new and
 * added to a TagLib tag, which takes ownership of it, and the rendered bytes are returned.
 * RenderID3TagOfSize renders the same tag, pads it to a fixed size and rewrites the header's size
 * field to match.
 */
#include "pipeline/id3_tagger.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/urllinkframe.h>

namespace tunevale {

namespace {

using TagLib::String;

constexpr size_t kHeaderSize = 10;

// Latin1 is used when every character fits in one byte, as in "Café"; any other text gets UTF-16
// for version 2.3 and UTF-8 for 2.4.
String::Type EncodingFor(const String& text, int version) {
  for (const wchar_t c : text) {
    if (static_cast<unsigned long>(c) > 0xFF) return version == 3 ? String::UTF16 : String::UTF8;
  }
  return String::Latin1;
}

void SetTextFrame(TagLib::ID3v2::Tag& tag, const char* id, const std::string& text, int version) {
  // An empty field adds no frame at all rather than an empty one.
  if (text.empty()) return;
  const String value(text, String::UTF8);
  auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, EncodingFor(value, version));
  frame->setText(value);
  tag.addFrame(frame);
}

void SetUserText(TagLib::ID3v2::Tag& tag, const char* description, const std::string& text) {
  auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(String::Latin1);
  frame->setDescription(description);
  frame->setText(text);
  tag.addFrame(frame);
}

// ID3v2 sizes keep 7 bits a byte.
void WriteSyncSafe(std::string& tag, size_t at, size_t value) {
  // Writes four bytes, highest first, with 7 bits each, so values reach at most 2^28 - 1: 1000
  // gives 0, 0, 7, 104.
  for (int i = 3; i >= 0; --i) {
    tag[at + i] = static_cast<char>(value & 0x7F);
    value >>= 7;
  }
}

}  // namespace

std::string RenderID3Tag(const SongTagContent& content, int version) {
  TagLib::ID3v2::Tag tag;
  SetTextFrame(tag, "TIT2", content.title, version);
  SetTextFrame(tag, "TPE1", content.artist, version);
  SetTextFrame(tag, "TALB", content.album, version);
  SetTextFrame(tag, "TSSE", content.software, version);
  if (!content.sourceUrl.empty()) {
    auto* source = new TagLib::ID3v2::UrlLinkFrame("WOAS");
    source->setUrl(String(content.sourceUrl, String::UTF8));
    tag.addFrame(source);
  }
  if (content.replayGain) {
    SetUserText(tag, "REPLAYGAIN_TRACK_GAIN", ReplayGainText(content.replayGain->gainDb));
    SetUserText(tag, "REPLAYGAIN_TRACK_PEAK", ReplayPeakText(content.replayGain->peak));
  }
  if (!content.coverJpeg.empty()) {
    auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
    picture->setMimeType("image/jpeg");
    picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    picture->setPicture(TagLib::ByteVector(content.coverJpeg.data(),
                                           static_cast<unsigned>(content.coverJpeg.size())));
    tag.addFrame(picture);
  }
  const TagLib::ByteVector rendered =
      tag.render(version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4);
  return std::string(rendered.data(), rendered.size());
}

std::string RenderID3TagOfSize(const SongTagContent& content, int version, size_t size) {
  std::string tag = RenderID3Tag(content, version);
  // A tag too big for the size, or shorter than a header, gives an empty result.
  if (tag.size() > size || tag.size() < kHeaderSize) return {};
  tag.resize(size, '\0');
  // The size field at offset 6 counts the bytes after the 10-byte header, so a size of 4096 writes
  // 4086.
  WriteSyncSafe(tag, 6, size - kHeaderSize);
  return tag;
}

}  // namespace tunevale
