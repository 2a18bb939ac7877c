#!/usr/bin/env bash
# The manuals: the API reference builds without a warning (Doxygen fails the build on any);
# every man page renders through pandoc (man and HTML) and groff without a warning and reads
# with man; each command's help is its page's synopsis and options word for word as pandoc
# reads the page.
# A part whose tool is missing is skipped with the reason.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELDRA_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" docs
have() { command -v "$1" >/dev/null 2>&1; }
status=0
fail() { echo "FAIL: $*"; status=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A configure that ran before the tools were installed finds them now.
cmake "$build" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }

echo "== API reference (Doxygen, warnings are errors)"
if ! have doxygen; then
  echo "API reference: SKIPPED: doxygen not found (scripts/install-deps.sh docs)"
elif cmake --build "$build" --target veldra_api_docs >"$work/doxygen.log" 2>&1; then
  echo "API reference: $(find "$build/docs/api/html" -name '*.html' | wc -l) pages, no warnings"
else
  fail "the API reference does not build cleanly:"; grep -E 'warning|error' "$work/doxygen.log" | head -n 30
fi

echo "== man pages (pandoc, groff -ww, man -l)"
if ! have pandoc || ! have groff; then
  echo "man pages: SKIPPED: $(have pandoc || echo pandoc) $(have groff || echo groff) not found (scripts/install-deps.sh docs)"
else
  pages=0
  for source in "$root"/docs/man/*.md; do
    page=$(basename "$source" .md)
    if ! pandoc --standalone --from markdown-smart --to man "$source" -o "$work/$page" 2>"$work/pandoc.log" ||
        [[ -s "$work/pandoc.log" ]]; then
      fail "$page: pandoc:"; cat "$work/pandoc.log"; continue
    fi
    pandoc --standalone --from markdown-smart --to html5 --lua-filter "$root/docs/man/links.lua" \
      --metadata "title=$page" "$source" -o "$work/$page.html" 2>"$work/pandoc.log" && [[ ! -s "$work/pandoc.log" ]] ||
      fail "$page: pandoc's HTML: $(cat "$work/pandoc.log")"
    warnings=$(groff -man -ww -z "$work/$page" 2>&1)
    [[ -z "$warnings" ]] || fail "$page: groff warns: $warnings"
    if have man; then
      rendered=$(MANWIDTH=80 man -l "$work/$page" 2>"$work/man.log")
      [[ ! -s "$work/man.log" ]] || fail "$page: man -l: $(head -n 3 "$work/man.log")"
      sections=(NAME SYNOPSIS DESCRIPTION EXAMPLES 'SEE ALSO')
      [[ $page == *.1 ]] && sections+=(OPTIONS 'EXIT STATUS')
      for section in "${sections[@]}"; do
        grep -qx "$section" <<<"$rendered" || fail "$page has no $section section"
      done
    fi
    pages=$((pages + 1))
  done
  echo "man pages: $pages rendered"

  # The help the tool prints and the page as pandoc reads it: the same words in the same order.
  if ! cmake --build "$build" --target veldra >"$work/build.log" 2>&1; then
    fail "veldra does not build:"; tail -n 20 "$work/build.log"
  else
    "$root/tests/cli/man_help_matches_page.sh" "$build/cli/veldra" "$root/docs/man" || status=1
  fi
fi
exit $status
