#!/usr/bin/env bash
# The catalogues: current with the sources (tools/po/extract.py --check: the
# template as the sources would write it now), and each one complete and
# clean: msgfmt -c --statistics reports every message translated, none
# fuzzy, none untranslated; tools/po/check.py finds none missing or left
# over, every text GBK (and each 繁體 one Big5 too), the screens' line breaks
# and widths kept. The game in each language is played by the unit tests
# (tests/languages_test.cpp), in tmux (tests/e2e/languages_test.sh, with the
# main build's end-to-end tests), under wine (20-windows.sh) and in the page
# (tests/web/).
set -euo pipefail
cd "$(dirname "$0")/../.."

. .ci/lib.sh

need=()
command -v msgfmt >/dev/null || need+=(gettext)
command -v python3 >/dev/null || need+=(python3)
ci_install languages "${need[@]}"

echo "languages: the template is current"
python3 tools/po/extract.py --check

for po in po/*.po; do
  stats=$(LC_ALL=C msgfmt -c --statistics -o /dev/null "$po" 2>&1) || { echo "$po: msgfmt -c failed: $stats" >&2; exit 1; }
  echo "languages: $po: $stats"
  case $stats in
    *fuzzy* | *untranslated*) echo "$po: not complete" >&2; exit 1 ;;
    *"translated message"*) ;;
    *) echo "$po: msgfmt said nothing of its messages" >&2; exit 1 ;;
  esac
done

echo "languages: complete, GBK and Big5, the console's lines"
python3 tools/po/check.py
echo "languages: all green"
