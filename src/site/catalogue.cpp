/*
 * Generates a fixed catalogue of made-up songs from a seeded pseudo-random sequence and answers
 * lookups by id, keyword and category by linear scans. The constructor draws every field of every
 * song from one Sequence in a fixed order. The same count therefore always yields the same songs,
 * and reordering or adding any draw changes every song after it. Find, Search and InCategory
 * return pointers into songs_, which nothing changes after construction.
 */
#include "catalogue.h"

#include <cstdint>

#include "util/text.h"

namespace tunevale::site {

namespace {

// Parts the names are built from. Some of them carry the characters that matter.
const char* const kArtists[] = {
    "The Midnight Owls",    "Ada & The Engines",
    "Sigur Fjord",          "Beyoncé Lavalle",
    "Los Tres Caminos",     "DJ 100%",
    "Mötley Brü",           "Nine + Ten",
    "O'Malley's Ghost",     "\"Quoted\" Quartet",
    "Αθηνά Σπύρου",         "山田 花子",
    "The <b>Bold</b> Ones", "Zoë & Zeno",
    "Big Band 1959",        "Café Noir",
};
const char* const kAlbums[] = {
    "Night Drive",    "Songs of 50% Off",   "Rock & Roll Forever",
    "Blue \"Skies\"", "Don't Look Back",    "Ελληνικά Τραγούδια",
    "東京の夜",       "Live at the <Hall>", "1+1=3",
    "Über Alles",     "Greatest Hits",      "Acoustic Sessions",
};
const char* const kFirstWords[] = {
    "Love",    "Summer", "Midnight", "Broken", "Golden",  "Electric", "Lonely", "Crazy",
    "Dancing", "Silver", "Wild",     "Sweet",  "Burning", "Falling",  "Rainy",  "Happy",
};
const char* const kSecondWords[] = {
    "Heart",  "Road",  "Dreams", "City",     "Fire",  "Rain", "Lights", "Song",
    "Nights", "River", "Sky",    "Memories", "Train", "Home", "Waves",  "Stars",
};
// Three empty entries leave 3 titles in 16 without a suffix.
const char* const kSuffixes[] = {
    "",
    "",
    "",
    " (Live)",
    " & More",
    " (Remix)",
    " - 100% Pure",
    " + Bonus",
    " \"Unplugged\"",
    " (Acoustic)",
    " Don't Stop",
    " <b>HD</b>",
    " – Ça va",
    " 夜",
    " Ωραία",
    " 🎵",
};
const char* const kCategories[] = {
    "Pop", "Rock/Metal", "Hip%20Hop", "Jazz",  "Classical", "Electronic",  "Country",
    "R&B", "Latin",      "Reggae",    "Blues", "Folk",      "Soundtracks", "More/Other",
};

// 64 characters, so Below(64) reaches every one and never the terminating null.
constexpr char kIdAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// A small deterministic generator, so that the catalogue never depends on the library's.
struct Sequence {
  uint64_t state;
  uint32_t Next() {
    // A 64-bit linear congruential step. Only the top 31 bits are returned, because the low bits
    // of such a generator repeat with short periods.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  }
  // Yields 0 to bound - 1; bound must not be 0.
  uint32_t Below(uint32_t bound) { return Next() % bound; }
};

template <typename T, size_t N>
const T& Pick(Sequence& random, const T (&items)[N]) {
  return items[random.Below(N)];
}

std::string MakeId(Sequence& random) {
  std::string id;
  for (int i = 0; i < 11; ++i) id += kIdAlphabet[random.Below(64)];
  return id;
}

bool Contains(const std::string& text, const std::string& word) {
  // A substring test after both sides go through LowerAscii, so "night" matches "The Midnight
  // Owls".
  return LowerAscii(text).find(LowerAscii(word)) != std::string::npos;
}

}  // namespace

Catalogue::Catalogue(int songCount) {
  for (const char* name : kCategories) categories_.push_back({name});
  Sequence random{20261213};
  for (int i = 0; i < songCount; ++i) {
    Song song;
    song.id = MakeId(random);
    song.title = std::string(Pick(random, kFirstWords)) + " " + Pick(random, kSecondWords) +
                 Pick(random, kSuffixes);
    // Songs 13, 110, 207 and every 97th after them get the long title.
    if (i % 97 == 13) {
      // A few titles far longer than any file name may be.
      song.title += " - The Extended Anniversary Edition, Remastered From The Original Tapes";
      for (int k = 0; k < 3; ++k) song.title += ", Part " + std::to_string(k + 1) + " of Many";
    }
    song.artist = Pick(random, kArtists);
    song.album = Pick(random, kAlbums);
    // The length runs from 60 to 420 seconds. The rating draws 0 to 10 and halves it: 0.0, 0.5, up
    // to 5.0.
    song.seconds = 60 + static_cast<int>(random.Below(361));
    song.rating = random.Below(11) / 2.0;
    // Spread over every category but the last ("More/Other"), which the program lists apart.
    song.category = static_cast<int>(random.Below(categories_.size() - 1));
    // Every tenth song (indexes 9, 19, ...) is AAC.
    song.codec = i % 10 == 9 ? AudioCodec::kAac : AudioCodec::kMp3;
    song.tone = 220 + static_cast<int>(random.Below(440));
    songs_.push_back(std::move(song));
  }
}

const Song* Catalogue::Find(const std::string& id) const {
  for (const Song& song : songs_) {
    if (song.id == id) return &song;
  }
  return nullptr;
}

std::vector<const Song*> Catalogue::Search(const std::string& keyword) const {
  std::vector<std::string> parts;
  SplitString(keyword, ' ', parts);
  std::vector<std::string> words;
  // Empty parts from repeated or edge spaces are dropped, so "  owl  " is one word. A blank
  // keyword leaves no words, which matches every song.
  for (std::string& part : parts) {
    if (!part.empty()) words.push_back(std::move(part));
  }
  std::vector<const Song*> found;
  for (const Song& song : songs_) {
    bool all = true;
    // Each word must appear in the title, artist or album, though different words may match
    // different fields; the first missing word ends the check.
    for (const std::string& word : words) {
      if (!Contains(song.title, word) && !Contains(song.artist, word) &&
          !Contains(song.album, word)) {
        all = false;
        break;
      }
    }
    if (all) found.push_back(&song);
  }
  return found;
}

std::vector<const Song*> Catalogue::InCategory(int category) const {
  // The last category ("More/Other") holds no songs of its own; it shows a mix.
  const bool mix = category == static_cast<int>(categories_.size()) - 1;
  std::vector<const Song*> found;
  for (size_t i = 0; i < songs_.size(); ++i) {
    // The mix takes songs 0, 7, 14, ... by position. Any other index selects songs of that
    // category, so an index out of range returns none.
    if (mix ? i % 7 == 0 : songs_[i].category == category) found.push_back(&songs_[i]);
  }
  return found;
}

}  // namespace tunevale::site
