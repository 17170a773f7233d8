#include "pipeline/id3_tagger.h"

#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

namespace tunevale {

namespace {

using TagLib::String;

String::Type EncodingFor(const String& text) {
  for (const wchar_t c : text) {
    if (static_cast<unsigned long>(c) > 0xFF) return String::UTF8;
  }
  return String::Latin1;
}

void SetTextFrame(TagLib::ID3v2::Tag& tag, const char* id, const std::string& text) {
  if (text.empty()) return;
  const String value(text, String::UTF8);
  auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, EncodingFor(value));
  frame->setText(value);
  tag.addFrame(frame);
}

}  // namespace

std::string RenderID3Tag(const std::string& title, const std::string& artist,
                         const std::string& album, const std::string& software) {
  TagLib::ID3v2::Tag tag;
  SetTextFrame(tag, "TIT2", title);
  SetTextFrame(tag, "TPE1", artist);
  SetTextFrame(tag, "TALB", album);
  SetTextFrame(tag, "TSSE", software);
  const TagLib::ByteVector rendered = tag.render(TagLib::ID3v2::v4);
  return std::string(rendered.data(), rendered.size());
}

}  // namespace tunevale
