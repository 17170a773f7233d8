# yt-dlp's extractor for the stand-in site (tunevale-site), for the tests: found by yt-dlp
# when this folder's parent is on PYTHONPATH. The search asks the site named by the
# environment variable TUNEVALE_STANDIN_SITE ("http://127.0.0.1:PORT").
import os

from yt_dlp.extractor.common import InfoExtractor, SearchInfoExtractor
from yt_dlp.utils import ExtractorError


class TunevaleSiteIE(InfoExtractor):
    IE_NAME = 'tunevalesite'
    _VALID_URL = r'(?P<base>https?://(?:127\.0\.0\.1|localhost):\d+)/watch\?v=(?P<id>[A-Za-z0-9_-]+)'

    def _real_extract(self, url):
        base, video_id = self._match_valid_url(url).group('base', 'id')
        try:
            info = self._download_json(f'{base}/api/video', video_id, query={'v': video_id})
        except ExtractorError as error:
            # The site's own words, as a site that wants a sign-in gives them.
            if getattr(error.cause, 'code', None) == 403:
                raise ExtractorError(error.cause.read().decode().strip(), expected=True)
            raise
        return info


class TunevaleSiteSearchIE(SearchInfoExtractor):
    IE_NAME = 'tunevalesite:search'
    _SEARCH_KEY = 'tvsitesearch'
    # Where each hit leads, and the extractor for it.
    _HIT = '/watch?v={}'
    _HIT_IE = TunevaleSiteIE

    def _search_results(self, query):
        base = os.environ['TUNEVALE_STANDIN_SITE']
        page = 1
        while True:
            listing = self._download_json(f'{base}/api/search', query,
                                          query={'q': query, 'page': page})
            for entry in listing['entries']:
                yield self.url_result(base + self._HIT.format(entry['id']), self._HIT_IE,
                                      entry['id'], entry['title'], duration=entry['duration'])
            if not listing['more']:
                return
            page += 1


# Hits that only yt-dlp's generic extractor reads: a page with an HTML5 audio element, and a
# stream's own address.
class TunevaleSiteEmbedSearchIE(TunevaleSiteSearchIE):
    IE_NAME = 'tunevalesite:embedsearch'
    _SEARCH_KEY = 'tvembedsearch'
    _HIT = '/embed?v={}'
    _HIT_IE = 'Generic'


class TunevaleSiteDirectSearchIE(TunevaleSiteSearchIE):
    IE_NAME = 'tunevalesite:directsearch'
    _SEARCH_KEY = 'tvdirectsearch'
    _HIT = '/media/{}.mp3'
    _HIT_IE = 'Generic'
