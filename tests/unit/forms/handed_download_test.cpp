/*
 * Tests that a song and its preset survive EncodeHandedDownload followed by DecodeHandedDownload,
 * and that text describing no valid song is refused.
 */
#include "forms/handed_download.h"

#include <gtest/gtest.h>

namespace tunevale {
namespace {

TEST(HandedDownload, EveryByteOfEveryFieldArrives) {
  HandedDownload sent;
  sent.song.Id = "aB3-_x9Zq0w";
  // The title holds '=', '%', quotes, CR, LF, a control byte, UTF-8 bytes and '+', each of which
  // must come back unchanged.
  sent.song.Title = "Rock & Roll = 100% \"live\"\nsecond line\r\x01 \xE5\xA4\x9C+";
  sent.song.Long = 215;
  sent.song.SC_Key = "love=war&peace";
  sent.song.Popularity = "4.5";
  sent.preset = {"aac", "/home/me/Music/new\nline %41", "AC/DC", "Back in = Black"};
  const auto received = DecodeHandedDownload(EncodeHandedDownload(sent));
  ASSERT_TRUE(received);
  HandedDownload expected = sent;
  // Decoding fills in Action, which the sent record left unset.
  expected.song.Action = kActionDownload;
  expected.song.PId = -1;  // on none of the window's pages
  EXPECT_EQ(*received, expected);
}

TEST(HandedDownload, WhatIsNoSongIsRefused) {
  HandedDownload good;
  good.song.Id = "id";
  good.song.Title = "t";
  const std::string encoded = EncodeHandedDownload(good);
  ASSERT_TRUE(DecodeHandedDownload(encoded));

  HandedDownload noId = good;
  noId.song.Id.clear();
  HandedDownload wav = good;
  wav.preset.format = "wav";
  // Refused: no id, the wav format, a broken escape, a line without '=', and empty text.
  for (const std::string& text :
       {EncodeHandedDownload(noId), EncodeHandedDownload(wav), encoded + "TITLE=%4\n",
        encoded + "no equals sign\n", std::string()}) {
    EXPECT_FALSE(DecodeHandedDownload(text)) << text;
  }
}

}  // namespace
}  // namespace tunevale
