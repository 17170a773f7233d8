#pragma once

#include <string>
#include <vector>

namespace tunevale::site {

enum class AudioCodec { kMp3, kAac };

struct Song {
  std::string id;  // 11 characters of [A-Za-z0-9_-], as the video site's ids
  std::string title;
  std::string artist;
  std::string album;
  int seconds = 0;      // the length the site states
  double rating = 0.0;  // 0 to 5 in half steps
  int category = 0;
  AudioCodec codec = AudioCodec::kMp3;
  int tone = 0;  // the base pitch of its stream, in Hz
};

struct Category {
  std::string name;  // as the category service sends it: "/" stands for " & "
};

// A fixed, made-up catalogue: the same songs on every run, with titles that catch careless
// code (markup characters, quotes, "%", "+", letters beyond ASCII, very long titles).
class Catalogue {
 public:
  explicit Catalogue(int songCount);

  const std::vector<Song>& Songs() const { return songs_; }
  const std::vector<Category>& Categories() const { return categories_; }
  const Song* Find(const std::string& id) const;
  // Songs whose title, artist or album holds every word of the keyword (letters compared
  // without regard to case); an empty keyword matches everything.
  std::vector<const Song*> Search(const std::string& keyword) const;
  std::vector<const Song*> InCategory(int category) const;

 private:
  std::vector<Song> songs_;
  std::vector<Category> categories_;
};

}  // namespace tunevale::site
