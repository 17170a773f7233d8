#include "i18n/service_failure.h"

#include <gtest/gtest.h>

#include <vector>

#include "i18n/lang_data.h"
#include "i18n/lang_keys.h"
#include "net/http_request.h"

namespace tunevale {
namespace {

constexpr const char* kService = "http://127.0.0.1:8080/7f3a/search?SC_KEY=love&PAGE=1";

// The reason the program has for a service's refusal with this text, as its fetches make it.
std::string ReasonOf(long status, const std::string& body) {
  HttpResult result;
  result.status = status;
  result.body = body;
  result.received = body.size();
  return UnusableAnswer(kService, result, true);
}

std::function<std::string(std::string_view)> Language(const char* name) {
  const auto data =
      LangData::LoadFromFile(std::string(TUNEVALE_DATA_DIR) + "/langs/" + name + ".lan");
  EXPECT_TRUE(data.has_value()) << name;
  return [data = data.value_or(LangData())](std::string_view key) {
    return data.Find(langkey::kResString, key).value_or(std::string(key));
  };
}

// Each kind of failure the service names is said in the language with what to do and with the
// detail it sent; the address, the status and the code word stay out of it.
TEST(ServiceFailure, EachKindIsSaidInTheLanguageWithItsDetailAndWhatToDo) {
  struct Case {
    const char* body;
    std::vector<const char*> english;  // parts of the text the person reads
    std::vector<const char*> german;
  };
  const std::vector<Case> cases = {
      {"YTDLP_MISSING: /opt/no-yt-dlp\n",
       {"is not installed", "“/opt/no-yt-dlp”", "sudo apt install yt-dlp", "pipx install yt-dlp",
        "github.com/yt-dlp/yt-dlp/releases"},
       {"nicht installiert", "„/opt/no-yt-dlp“", "sudo apt install yt-dlp", "pipx install yt-dlp",
        "Installieren Sie"}},
      {"YTDLP_OLD: 2021.12.01",
       {"yt-dlp 2021.12.01 is too old", "2023.03.04 or later", "pipx upgrade yt-dlp", "yt-dlp -U"},
       {"yt-dlp 2021.12.01 ist zu alt", "2023.03.04 oder neuer", "pipx upgrade yt-dlp"}},
      {"YTDLP_REFUSED: [youtube] x: Sign in to confirm you're not a bot",
       {"The site refused: [youtube] x: Sign in to confirm you're not a bot.",
        "A newer yt-dlp often helps"},
       {"Die Seite hat abgelehnt: [youtube] x: Sign in to confirm you're not a bot.",
        "Oft hilft ein neueres yt-dlp"}},
      {"YTDLP_OFFLINE: Unable to download webpage: ‹urlopen error [Errno -3]›",
       {"cannot be reached (Unable to download webpage: ‹urlopen error [Errno -3]›)",
        "Check the Internet connection"},
       {"nicht erreichbar (Unable to download webpage", "Prüfen Sie die Internetverbindung"}},
      {"YTDLP_TIMEOUT: 20", {"no answer within 20 seconds"}, {"innerhalb von 20 Sekunden"}},
      {"YTDLP_FAILED: no readable answer: garbage",
       {"yt-dlp failed: no readable answer: garbage", "A newer yt-dlp often helps"},
       {"yt-dlp ist gescheitert: no readable answer: garbage"}},
  };
  const auto english = Language("English");
  const auto german = Language("German");
  for (const Case& c : cases) {
    const std::string reason = ReasonOf(502, c.body);
    for (const auto& [langText, parts] :
         {std::pair{english, c.english}, std::pair{german, c.german}}) {
      const std::string said = SayServiceFailure(reason, langText);
      for (const char* part : parts) EXPECT_NE(said.find(part), std::string::npos) << said;
      EXPECT_EQ(said.find("127.0.0.1"), std::string::npos) << said;
      EXPECT_EQ(said.find("YTDLP_"), std::string::npos) << said;
      EXPECT_EQ(said.find("%"), std::string::npos) << said;
    }
  }
}

// What is no coded refusal reads as it did: a service's reason without a code, a code word that
// is only a part of the text, a transport failure.
TEST(ServiceFailure, AnyOtherReasonStaysAsItIs) {
  const auto english = Language("English");
  for (const std::string& reason :
       {ReasonOf(502, "\"Live at home\" is a live stream\n"),
        ReasonOf(502, "the site refused the stream with status 403"),
        ReasonOf(404, "song YTDLP_OLD: 2021.12.01"), ReasonOf(500, "<html>YTDLP_MISSING: x</html>"),
        std::string("Could not connect to server")}) {
    EXPECT_EQ(SayServiceFailure(reason, english), reason);
  }
  EXPECT_NE(ReasonOf(502, "x").find("status 502: x"), std::string::npos) << "as the client has it";
}

TEST(ServiceFailure, TheServicesTextNamesTheKindFirst) {
  EXPECT_EQ(ServiceFailureText(ServiceFailure::kYtDlpOld, "2021.12.01"), "YTDLP_OLD: 2021.12.01");
  EXPECT_EQ(ServiceFailureText(ServiceFailure::kSiteRefused, "HTTP Error 403"),
            "YTDLP_REFUSED: HTTP Error 403");
  // As yt-dlp words a missing connection; the program would take it for an error page.
  EXPECT_EQ(ServiceFailureText(ServiceFailure::kNoNetwork, "x: <urlopen error timed out>\nmore"),
            "YTDLP_OFFLINE: x: ‹urlopen error timed out› more");
}

}  // namespace
}  // namespace tunevale
