#include "pipeline/id3_tagger.h"

#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfile.h>

#include "util/files.h"

namespace tunevale {

namespace {

using TagLib::ByteVector;
using TagLib::String;

// TagLib reads an ID3v2 tag only through a file object; this one is the file's bytes as they
// are, whatever audio format follows the tag (MP3, ADTS AAC).
class RawFile : public TagLib::File {
 public:
  explicit RawFile(TagLib::IOStream* stream) : TagLib::File(stream) {}
  TagLib::Tag* tag() const override { return nullptr; }
  TagLib::AudioProperties* audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

String::Type EncodingFor(const String& text, unsigned version) {
  for (const wchar_t c : text) {
    if (static_cast<unsigned long>(c) > 0xFF) return version == 3 ? String::UTF16 : String::UTF8;
  }
  return String::Latin1;
}

void SetTextFrame(TagLib::ID3v2::Tag& tag, const char* id, const std::string& text,
                  unsigned version) {
  tag.removeFrames(id);
  if (text.empty()) return;
  const String value(text, String::UTF8);
  auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, EncodingFor(value, version));
  frame->setText(value);
  tag.addFrame(frame);
}

}  // namespace

Status WriteID3Tags(const std::string& file, const std::string& title, const std::string& artist,
                    const std::string& album) {
  if (!FileExists(file)) return Status::Error("The file " + file + " does not exist");
  const std::optional<std::string> bytes = ReadFileBytes(file);
  if (!bytes) return Status::Error("Cannot read " + file);
  if (bytes->compare(0, 3, "ID3") != 0) {
    return Status::Error("The file " + file + " does not begin with an ID3v2 tag");
  }
  TagLib::ByteVectorStream stream(ByteVector(bytes->data(), static_cast<unsigned>(bytes->size())));
  RawFile raw(&stream);
  TagLib::ID3v2::Tag tag(&raw, 0);
  const unsigned version = tag.header()->majorVersion();
  const size_t tagSize = tag.header()->completeTagSize();
  if (version != 3 && version != 4) {
    return Status::Error("The ID3v2 tag of " + file + " is not of version 2.3 or 2.4");
  }
  if (tagSize > bytes->size()) return Status::Error("The ID3v2 tag of " + file + " is damaged");
  SetTextFrame(tag, "TIT2", title, version);
  SetTextFrame(tag, "TPE1", artist, version);
  SetTextFrame(tag, "TALB", album, version);
  const ByteVector rendered = tag.render(version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4);
  std::string tagged(rendered.data(), rendered.size());
  tagged.append(*bytes, tagSize);
  return WriteFileAtomically(file, tagged);
}

}  // namespace tunevale
