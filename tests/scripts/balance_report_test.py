#!/usr/bin/python3
"""scripts/balance-report on two seeds and one hour: the page it names opens in headless Chromium
with every plot drawn (each inline SVG laid out with visible curves) and the table filled."""

import html
import json
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
# Run in the page once it loaded: the drawn size of each plot and of its curves, into the title.
PROBE = """<script>
window.addEventListener('load', () => {
  const plots = [...document.querySelectorAll('figure.plot svg')].map(svg => {
    const box = svg.getBoundingClientRect();
    const drawn = [...svg.querySelectorAll('path')].filter(p => {
      const b = p.getBBox();
      return b.width > 0 || b.height > 0;
    }).length;
    return {width: box.width, height: box.height, drawn};
  });
  const rows = document.querySelectorAll('table tr').length;
  document.title = 'PROBE' + JSON.stringify({plots, rows});
});
</script>"""


def fail(why):
    print(f"balance_report_test: {why}", file=sys.stderr)
    sys.exit(1)


def main():
    binary = sys.argv[sys.argv.index("--binary") + 1]
    with tempfile.TemporaryDirectory(prefix="balance-test-") as folder:
        out = pathlib.Path(folder)
        run = subprocess.run(
            [str(ROOT / "scripts" / "balance-report"), "--hours", "1", "--seeds", "2", "--jobs",
             "2", "--binary", binary, "--out", str(out / "report")],
            capture_output=True, text=True, check=False)
        if run.returncode != 0:
            fail(f"the report failed: {run.stderr.strip()}")
        page = pathlib.Path(run.stdout.strip())
        if not page.is_file() or page.parent != out / "report":
            fail(f"the report named no page in its folder: {run.stdout!r}")
        text = page.read_text(encoding="utf-8")
        for outside in ("<script", "src=\"http", "href=\"http", "<img", "<link"):
            if outside in text:
                fail(f"the page is not self-contained: {outside}")
        probed = out / "probed.html"
        probed.write_text(text.replace("</body>", PROBE + "</body>"), encoding="utf-8")
        dom = subprocess.run(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--dump-dom",
             f"--user-data-dir={out / 'profile'}", probed.as_uri()],
            capture_output=True, text=True, timeout=120, check=False)
        start = dom.stdout.find("PROBE")
        if start < 0:
            fail(f"Chromium ran no probe: exit {dom.returncode}, {dom.stderr[-500:]}")
        result = json.loads(html.unescape(dom.stdout[start + 5:dom.stdout.index("</title>")]))
        plots = result["plots"]
        if len(plots) != 4:
            fail(f"expected the four plots, found {len(plots)}")
        for i, plot in enumerate(plots):
            if plot["width"] < 200 or plot["height"] < 100:
                fail(f"plot {i} is not laid out: {plot}")
            if plot["drawn"] < 5:
                fail(f"plot {i} draws no curves: {plot}")
        # A header and one row per goal: levels 5, 10, 20 and discoveries 10, 20, 30.
        if result["rows"] != 7:
            fail(f"the table has {result['rows']} rows")
    print("balance_report_test: the page opens with its four plots drawn")


if __name__ == "__main__":
    main()
