/*
 * Opens an MP4 file with TagLib and sets the iTunes items for each non-empty field of the content.
 * When a JPEG is given, the cover is replaced with it, and the file is then saved in place. A file
 * TagLib cannot read, or a save that fails, becomes an error Status.
 */
#include "pipeline/mp4_tagger.h"

#include <taglib/mp4file.h>

namespace tunevale {

namespace {

using TagLib::String;

// Keys are ISO-8859-1: "\251" is the "©" of the iTunes names.
void SetText(TagLib::MP4::Tag& tag, const char* key, const std::string& text) {
  // An empty text leaves the item as the file already had it rather than clearing it.
  if (!text.empty()) tag.setItem(key, TagLib::StringList(String(text, String::UTF8)));
}

}  // namespace

Status WriteMp4Tag(const std::string& path, const SongTagContent& content) {
  // false: TagLib reads no audio properties, which tagging does not need.
  TagLib::MP4::File file(path.c_str(), false);
  TagLib::MP4::Tag* tag = file.isValid() ? file.tag() : nullptr;
  if (!tag) return Status::Error("Cannot read the MP4 file " + path + " to tag it");
  SetText(*tag, "\251nam", content.title);
  SetText(*tag, "\251ART", content.artist);
  SetText(*tag, "\251alb", content.album);
  SetText(*tag, "\251too", content.software);
  // MP4 has no atom for the source's address; the comment is the one every player shows.
  SetText(*tag, "\251cmt", content.sourceUrl);
  if (!content.coverJpeg.empty()) {
    const TagLib::ByteVector bytes(content.coverJpeg.data(),
                                   static_cast<unsigned>(content.coverJpeg.size()));
    TagLib::MP4::CoverArtList covers;
    covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG, bytes));
    tag->setItem("covr", covers);
  }
  // Freeform "----" atoms under the com.apple.iTunes mean, holding the texts from ReplayGainText
  // and ReplayPeakText.
  if (content.replayGain) {
    SetText(*tag, "----:com.apple.iTunes:replaygain_track_gain",
            ReplayGainText(content.replayGain->gainDb));
    SetText(*tag, "----:com.apple.iTunes:replaygain_track_peak",
            ReplayPeakText(content.replayGain->peak));
  }
  if (!file.save()) return Status::Error("Cannot write the tag of " + path);
  return Status::Ok();
}

}  // namespace tunevale
