#!/usr/bin/env bash
# Each command's help is its man page's synopsis and options as pandoc reads the page: the same
# words in the same order (the layout is the help's own, the page's is man's).
#   man_help_matches_page.sh VELDRA PAGES_DIR [PANDOC]
set -u
veldra=$1 pages=$2 pandoc=${3:-pandoc}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0 compared=0
for source in "$pages"/veldra-*.1.md; do
  command=$(basename "$source" .1.md); command=${command#veldra-}
  awk '/^# /{keep = ($0 == "# SYNOPSIS" || $0 == "# OPTIONS")} keep' "$source" |
    "$pandoc" --from markdown-smart --to plain --columns=1000 | tr -s '[:space:]' '\n' >"$work/page.words"
  "$veldra" help "$command" | tr -s '[:space:]' '\n' >"$work/help.words"
  if cmp -s "$work/page.words" "$work/help.words"; then
    compared=$((compared + 1))
  else
    echo "FAIL: veldra help $command is not its page's synopsis and options (page <, help >):"
    diff "$work/page.words" "$work/help.words" | head -n 10
    status=1
  fi
done
[[ $compared -gt 0 || $status -ne 0 ]] || { echo "FAIL: no pages in $pages"; exit 1; }
echo "veldra help COMMAND: $compared commands print their page's synopsis and options"
exit $status
