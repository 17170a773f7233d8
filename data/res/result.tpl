<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{SC_KEY} - Tunevale</title>
<style>
:root {
  --ink: #1d2430; --muted: #667085; --line: #e4e8ef; --page: #f4f6fa; --card: #fff;
  --shade: #f8fafc; --accent: #2f6fde; --accent-soft: #e8f0fd; --ok: #1f9d63; --ok-soft: #e4f6ed;
  --star: #f5a623; --star-off: #d5dbe4;
}
:root.dark { color-scheme: dark;
    --ink: #e6e9ef; --muted: #98a2b3; --line: #2c3340; --page: #161a21; --card: #1e232c;
    --shade: #222833; --accent: #6e9cf0; --accent-soft: #24314a; --ok: #4cc38a; --ok-soft: #1f3a2f;
    --star-off: #465061;
  }
* { box-sizing: border-box; }
body {
  margin: 0; padding: 20px 24px 32px; background: var(--page); color: var(--ink);
  font: 14px/1.45 system-ui, "Segoe UI", "Noto Sans", "DejaVu Sans", sans-serif;
}
a { color: var(--accent); }
header.search h1 { margin: 0 0 2px; font-size: 21px; font-weight: 600; }
header.search h1 q { quotes: "\201C" "\201D"; }
p.count { margin: 0 0 14px; color: var(--muted); }
p.count strong { color: var(--ink); }
.banner:empty { display: none; }
.banner { margin: 0 0 14px; }
section.group { margin: 0 0 18px; }
section.group h2 {
  margin: 0 0 6px; font-size: 12px; font-weight: 600; letter-spacing: .06em;
  text-transform: uppercase; color: var(--muted);
}
ol.entries {
  list-style: none; margin: 0; padding: 0; background: var(--card);
  border: 1px solid var(--line); border-radius: 10px; overflow: hidden;
}
li.entry {
  display: grid; grid-template-columns: 1fr auto; align-items: center; gap: 4px 16px;
  padding: 9px 14px; border-left: 3px solid transparent; border-top: 1px solid var(--line);
}
li.entry:first-child { border-top: 0; }
.suggesttab_gray, .downloadtab_gray { background: var(--shade); }
li.entry:hover { background: var(--accent-soft); }
li.entry.playing { border-left-color: var(--accent); background: var(--accent-soft); }
.title { font-size: 15px; font-weight: 500; overflow-wrap: anywhere; }
.meta { display: flex; flex-wrap: wrap; align-items: center; gap: 4px 12px; color: var(--muted); font-size: 12.5px; }
.time { font-variant-numeric: tabular-nums; }
.stars {
  letter-spacing: 1px; font-size: 13px; color: transparent; -webkit-background-clip: text;
  background-clip: text;
  background-image: linear-gradient(90deg, var(--star) var(--filled, 0%), var(--star-off) var(--filled, 0%));
}
.tag { display: none; padding: 1px 8px; border-radius: 999px; font-size: 11.5px; font-weight: 600; }
.tag.suggested { display: inline-block; background: var(--accent-soft); color: var(--accent); }
li.playing .tag.now { display: inline-block; background: var(--accent); color: #fff; }
li.queued .tag.queued { display: inline-block; background: var(--ok-soft); color: var(--ok); }
.actions { display: flex; gap: 8px; }
.actions a {
  display: inline-flex; align-items: center; gap: 6px; padding: 6px 12px; border-radius: 7px;
  font-weight: 600; font-size: 13px; text-decoration: none; white-space: nowrap;
  border: 1px solid var(--line); background: var(--card); color: var(--ink);
}
.actions a:hover { border-color: var(--accent); color: var(--accent); }
.actions a.download { background: var(--accent); border-color: var(--accent); color: #fff; }
.actions a.download:hover { filter: brightness(1.08); color: #fff; }
li.queued .actions a.download { background: var(--ok); border-color: var(--ok); }
.actions svg { width: 13px; height: 13px; fill: currentColor; }
nav.pager { display: flex; flex-wrap: wrap; justify-content: center; align-items: center; gap: 6px; margin: 18px 0; }
nav.pager a, nav.pager .current {
  min-width: 34px; padding: 6px 10px; border-radius: 7px; text-align: center; text-decoration: none;
  border: 1px solid var(--line); background: var(--card); font-weight: 600;
}
nav.pager .current { background: var(--accent); border-color: var(--accent); color: #fff; }
nav.pager .current:empty { display: none; }
p.notice { margin: 0 0 14px; padding: 8px 12px; border-radius: 6px; background: var(--accent-soft); }
p.empty { display: none; padding: 40px 0; text-align: center; color: var(--muted); font-size: 15px; }
body.no-entries p.empty { display: block; }
</style>
<script>
// The program calls these with an entry number after a preview started and after a song was
// queued for download; HideIcon once the preview stopped, ended or failed, and ShowDIcons
// with the video ids of every song the download list holds that has not failed.
function entryRow(entry) { return document.getElementById("entry" + entry); }
function HideIcon() {
  var rows = document.querySelectorAll("li.entry.playing");
  for (var i = 0; i < rows.length; i++) rows[i].classList.remove("playing");
}
function ShowIcon(entry) {
  HideIcon();
  var row = entryRow(entry);
  if (row) {
    row.classList.add("playing");
    row.scrollIntoView({ block: "nearest" });
  }
}
function ShowDIcon(entry) {
  var row = entryRow(entry);
  if (row) row.classList.add("queued");
}
function ShowDIcons(songs) {
  var queued = new Set(songs);
  var rows = document.querySelectorAll("li.entry");
  for (var i = 0; i < rows.length; i++) {
    rows[i].classList.toggle("queued", queued.has(rows[i].getAttribute("data-song")));
  }
}
document.addEventListener("DOMContentLoaded", function () {
  var stars = document.querySelectorAll(".stars");
  for (var i = 0; i < stars.length; i++) {
    // Popularity is the rating times ten: "45" for four and a half of five stars.
    var rating = Math.max(0, Math.min(50, parseInt(stars[i].getAttribute("data-popularity"), 10) || 0));
    stars[i].style.setProperty("--filled", rating * 2 + "%");
    stars[i].title = (rating / 10).toFixed(1) + " of 5";
  }
  // Suggestions' lengths come as "04:27", the site's as "4:34": both read as the site's.
  var times = document.querySelectorAll(".time");
  for (var t = 0; t < times.length; t++) times[t].textContent = times[t].textContent.replace(/^0(\d:)/, "$1");
  var groups = document.querySelectorAll("section.group");
  for (var g = 0; g < groups.length; g++) {
    if (!groups[g].querySelector("li.entry")) groups[g].hidden = true;
  }
  if (!document.querySelector("li.entry")) document.body.classList.add("no-entries");
  var count = document.querySelector("p.count");
  if (count && !count.querySelector(".number").textContent.trim()) count.hidden = true;
});
</script>
</head>
<body>
<header class="search">
<h1><span data-text="PAGE_ResultsFor">Results for</span> <q>{SC_KEY}</q></h1>
<p class="count"><span class="number">{SEARCHCOUNT}</strong></span> <span data-text="PAGE_VideoCount">videos</span></p>
</header>
<div class="banner">{TOPBANNERINFO}</div>
<!-- begin block cutshort -->
<p class="notice"><span data-text="PAGE_CutShortBefore">This page was too long to read to its end: only its first</span> {SHOWN} <span data-text="PAGE_CutShortAfter">videos are shown.</span></p>
<!-- end block cutshort -->

<section class="group">
<h2 data-text="PAGE_Suggested">Suggested</h2>
<ol class="entries">
<!-- begin block suggest -->
<li class="entry {SUGGESTTAB_CLASS}" id="entry{ID}" data-song="{YT_ID}">
  <div>
    <div class="title">{YT_TITLE}</div>
    <div class="meta"><span class="time">{RUN_TIME}</span><span class="stars" data-popularity="{POPULARITY}">★★★★★</span><span class="tag suggested" data-text="PAGE_Suggested">Suggested</span><span class="tag now" data-text="PAGE_Playing">Playing</span><span class="tag queued" data-text="PAGE_Queued">Queued</span></div>
  </div>
  <div class="actions">
    <a class="play" href="xmd:ACTION=Play&amp;ID={YT_ID}&amp;TITLE={YT_TITLE_URL}&amp;LONG={YT_LONG}&amp;PID={ID}" title="Listen to a preview" data-title="PAGE_PreviewHint"><svg viewBox="0 0 16 16"><path d="M4 2.5v11l9-5.5z"/></svg><span data-text="PAGE_Preview">Preview</span></a>
    <a class="download" href="xmd:ACTION=Download&amp;ID={YT_ID}&amp;TITLE={YT_TITLE_URL}&amp;LONG={YT_LONG}&amp;PID={ID}" title="Save as MP3 or AAC" data-title="PAGE_DownloadHint"><svg viewBox="0 0 16 16"><path d="M7 1h2v7.2l2.6-2.6 1.4 1.4L8 12 3 7l1.4-1.4L7 8.2zM2 13h12v2H2z"/></svg><span data-text="PAGE_Download">Download</span></a>
  </div>
</li>
<!-- end block suggest -->
</ol>
</section>

<section class="group">
<h2 data-text="PAGE_Videos">Videos</h2>
<ol class="entries">
<!-- begin block youtube -->
<li class="entry {DOWNLOADTAB_CLASS}" id="entry{ID}" data-song="{YT_ID}">
  <div>
    <div class="title">{YT_TITLE}</div>
    <div class="meta"><span class="time">{RUN_TIME}</span><span class="stars" data-popularity="{POPULARITY}">★★★★★</span><span class="tag now" data-text="PAGE_Playing">Playing</span><span class="tag queued" data-text="PAGE_Queued">Queued</span></div>
  </div>
  <div class="actions">
    <a class="play" href="xmd:ACTION=Play&amp;ID={YT_ID}&amp;TITLE={YT_TITLE_URL}&amp;LONG={YT_LONG}&amp;PID={ID}" title="Listen to a preview" data-title="PAGE_PreviewHint"><svg viewBox="0 0 16 16"><path d="M4 2.5v11l9-5.5z"/></svg><span data-text="PAGE_Preview">Preview</span></a>
    <a class="download" href="xmd:ACTION=Download&amp;ID={YT_ID}&amp;TITLE={YT_TITLE_URL}&amp;LONG={YT_LONG}&amp;PID={ID}" title="Save as MP3 or AAC" data-title="PAGE_DownloadHint"><svg viewBox="0 0 16 16"><path d="M7 1h2v7.2l2.6-2.6 1.4 1.4L8 12 3 7l1.4-1.4L7 8.2zM2 13h12v2H2z"/></svg><span data-text="PAGE_Download">Download</span></a>
  </div>
</li>
<!-- end block youtube -->
</ol>
</section>

<p class="empty" data-text="PAGE_NoSongs">No songs were found. Try other words, or fewer of them.</p>

<nav class="pager">
<!-- begin block pages -->
<span class="current">{CURRENTPAGE}</span><a href="xmd:ACTION=FlipPage&amp;PAGE={PAGE_ID}">{PAGE}</a>
<!-- end block pages -->
<span class="current">{LAST_CURRENTPAGE}</span>
</nav>

<div class="banner">{BOTTOMBANNERINFO}</div>
</body>
</html>
