#!/bin/sh
# compare-pdf-pixels.sh OLD.pdf NEW.pdf [DPI]
#
# Whether two PDFs show the same thing: every page rasterised by pdftoppm and compared pixel by
# pixel, the embedded fonts listed by pdffonts, and the text from pdftotext. For a change to the
# drawing code that must not change what it draws: render the same job with the old and the new
# zarvok-print and compare. Exit 0 when they are the same, 1 when not. Needs poppler-utils.
set -eu

if [ $# -lt 2 ]; then
    echo "usage: $0 OLD.pdf NEW.pdf [DPI]" >&2
    exit 2
fi
old=$1
new=$2
dpi=${3:-150}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

status=0
pages_old=$(pdfinfo "$old" | awk '/^Pages:/{print $2}')
pages_new=$(pdfinfo "$new" | awk '/^Pages:/{print $2}')
if [ "$pages_old" != "$pages_new" ]; then
    echo "pages differ: $pages_old and $pages_new"
    exit 1
fi

pdftoppm -r "$dpi" "$old" "$tmp/old"
pdftoppm -r "$dpi" "$new" "$tmp/new"
for page in "$tmp"/old-*.ppm; do
    other=$tmp/new-${page##*/old-}
    # PPM holds nothing but the pixels after its header, so equal files are equal images.
    if ! cmp -s "$page" "$other"; then
        echo "page ${page##*/old-} differs in its pixels"
        status=1
    fi
done

# Font names carry a random subset tag (ABCDEF+IPAGothic): compare without it.
fonts() { pdffonts "$1" | tail -n +3 | sed 's/^[A-Z]\{6\}+//' | awk '{print $1, $2, $3, $4, $5, $6}' | sort; }
fonts "$old" >"$tmp/fonts-old"
fonts "$new" >"$tmp/fonts-new"
if ! cmp -s "$tmp/fonts-old" "$tmp/fonts-new"; then
    echo "embedded fonts differ:"
    diff "$tmp/fonts-old" "$tmp/fonts-new" || true
    status=1
fi
if grep -q ' no ' "$tmp/fonts-new"; then
    echo "a font of $new is not embedded"
    status=1
fi

pdftotext "$old" "$tmp/text-old"
pdftotext "$new" "$tmp/text-new"
if ! cmp -s "$tmp/text-old" "$tmp/text-new"; then
    echo "extracted text differs"
    status=1
fi

[ "$status" -eq 0 ] && echo "same: $pages_new pages at $dpi dpi, fonts and text"
exit "$status"
