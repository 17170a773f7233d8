<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title data-text="PAGE_PopularSongsTitle">Popular songs - Tunevale</title>
<style>
:root { --ink: #1d2430; --muted: #667085; --line: #e4e8ef; --page: #f4f6fa; --card: #fff; --accent: #2f6fde; --hover: #e8f0fd; }
:root.dark { color-scheme: dark; --ink: #e6e9ef; --muted: #98a2b3; --line: #2c3340; --page: #161a21; --card: #1e232c; --accent: #6e9cf0; --hover: #24314a; }
body {
  margin: 0; padding: 20px 24px 32px; background: var(--page); color: var(--ink);
  font: 14px/1.45 system-ui, "Segoe UI", "Noto Sans", "DejaVu Sans", sans-serif;
}
a.back { color: var(--accent); font-size: 13px; text-decoration: none; }
h1 { margin: 4px 0 2px; font-size: 21px; font-weight: 600; }
p.hint { margin: 0 0 14px; color: var(--muted); }
ol.keywords {
  margin: 0; padding: 0; list-style: none; counter-reset: song; background: var(--card);
  border: 1px solid var(--line); border-radius: 10px; overflow: hidden;
}
ol.keywords li { counter-increment: song; border-top: 1px solid var(--line); }
ol.keywords li:first-child { border-top: 0; }
ol.keywords a {
  display: flex; gap: 12px; padding: 9px 14px; color: var(--ink); text-decoration: none;
  overflow-wrap: anywhere;
}
ol.keywords a::before {
  content: counter(song); min-width: 24px; color: var(--muted); text-align: right;
  font-variant-numeric: tabular-nums;
}
ol.keywords a:hover { background: var(--hover); color: var(--accent); }
p.empty { display: none; padding: 30px 0; text-align: center; color: var(--muted); }
body.no-keywords p.empty { display: block; }
body.no-keywords ol.keywords { display: none; }
nav.pager { display: flex; justify-content: center; gap: 6px; margin: 18px 0; }
nav.pager a, nav.pager b {
  min-width: 34px; padding: 6px 10px; border-radius: 7px; text-align: center; text-decoration: none;
  border: 1px solid var(--line); background: var(--card); color: var(--accent); font-weight: 600;
}
nav.pager b { background: var(--accent); border-color: var(--accent); color: #fff; }
</style>
<script>
// A song name may hold "&" and other characters that a plain link would cut off, so the
// search command is built with the name encoded.
function searchFor(link) {
  location.href = "xmd:ACTION=Search&KEYWORD=" + encodeURIComponent(link.getAttribute("data-keyword"));
  return false;
}
document.addEventListener("DOMContentLoaded", function () {
  if (!document.querySelector("ol.keywords li")) document.body.classList.add("no-keywords");
});
</script>
</head>
<body>
<a class="back" href="xmd:ACTION=Category" data-text="PAGE_AllCategories">&#8249; All categories</a>
<h1 data-text="PAGE_PopularSongs">Popular songs</h1>
<p class="hint" data-text="PAGE_PopularHint">Click a song to search for it.</p>
<ol class="keywords">
<!-- begin block keywords -->
<li><a href="xmd:ACTION=Search&amp;KEYWORD={KEYWORD}" data-keyword="{KEYWORD}" onclick="return searchFor(this)">{KEYWORD}</a></li>
<!-- end block keywords -->
</ol>
<p class="empty" data-text="PAGE_NoSongsOnPage">This page of the category holds no songs. Try another page.</p>
<nav class="pager">
<!-- begin block pages -->
{PAGE}
<!-- end block pages -->
</nav>
</body>
</html>
