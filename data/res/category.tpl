<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title data-text="PAGE_CategoriesTitle">Categories - Tunevale</title>
<style>
:root { --ink: #1d2430; --muted: #667085; --line: #e4e8ef; --page: #f4f6fa; --card: #fff; --accent: #2f6fde; }
:root.dark { color-scheme: dark; --ink: #e6e9ef; --muted: #98a2b3; --line: #2c3340; --page: #161a21; --card: #1e232c; --accent: #6e9cf0; }
body {
  margin: 0; padding: 20px 24px 32px; background: var(--page); color: var(--ink);
  font: 14px/1.45 system-ui, "Segoe UI", "Noto Sans", "DejaVu Sans", sans-serif;
}
header { display: flex; align-items: baseline; justify-content: space-between; gap: 12px; margin-bottom: 4px; }
h1 { margin: 0; font-size: 21px; font-weight: 600; }
header a { color: var(--accent); font-size: 13px; text-decoration: none; }
p.hint { margin: 0 0 16px; color: var(--muted); }
ul.categories {
  list-style: none; margin: 0; padding: 0; display: grid; gap: 10px;
  grid-template-columns: repeat(auto-fill, minmax(170px, 1fr));
}
ul.categories a {
  display: flex; align-items: center; gap: 10px; box-sizing: border-box; height: 100%; padding: 14px 16px;
  border: 1px solid var(--line); border-radius: 10px; background: var(--card);
  color: var(--ink); font-weight: 600; text-decoration: none; overflow-wrap: anywhere;
}
ul.categories a::before {
  content: "\266B"; flex: none; display: grid; place-items: center; width: 30px; height: 30px;
  border-radius: 50%; background: var(--accent); color: #fff; font-size: 15px;
}
ul.categories a:hover { border-color: var(--accent); color: var(--accent); }
</style>
</head>
<body>
<header>
<h1 data-text="PAGE_Categories">Categories</h1>
<a href="xmd:ACTION=Category" title="Load the list again" data-title="PAGE_RefreshHint" data-text="PAGE_Refresh">Refresh</a>
</header>
<p class="hint" data-text="PAGE_CategoryHint">Pick a category to see its most popular songs.</p>
<ul class="categories">
<!-- begin block categories -->
<li><a href="xmd:ACTION=Categories&amp;CATEGORYID={ID}">{CATEGORY_NAME}</a></li>
<!-- end block categories -->
</ul>
</body>
</html>
