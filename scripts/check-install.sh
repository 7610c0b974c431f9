#!/usr/bin/env bash
# Installs the program from build/ into a fresh prefix, moves that prefix
# and starts the moved copy, with a working folder and a resource lookup
# that cannot reach this source tree: it must come up and keep running
# until it is stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "${1:-build}" --prefix "$scratch/prefix" > /dev/null
mv "$scratch/prefix" "$scratch/moved"
program="$scratch/moved/bin/tavelin"
[ -x "$program" ] || { echo "check-install: no program in the installed prefix" >&2; exit 1; }
# A path into this tree's resources, as bytes or as a Qt string literal
# (UTF-16), would break with the tree's next move.
if perl -e '
  my ($file, $text) = @ARGV;
  open(my $fh, "<:raw", $file) or die "$file: $!\n";
  local $/;
  my $bytes = <$fh>;
  my $wide = join("", map { $_ . "\0" } split //, $text);
  exit((index($bytes, $text) >= 0 || index($bytes, $wide) >= 0) ? 0 : 1);
' "$program" "$PWD/resources"; then
  echo "check-install: the program looks for its resources in the source tree" >&2
  exit 1
fi

mkdir "$scratch/home" "$scratch/tmp"
status=0
( cd "$scratch/home" &&
  env -u TAVELIN_RESOURCES HOME="$scratch/home" TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=offscreen \
    timeout --signal=TERM 5 "$program" ) > "$scratch/output" 2>&1 || status=$?
# 124: still running when the time-out stopped it, as a started program is.
if [ "$status" -ne 124 ]; then
  echo "check-install: the installed program ended with status $status:" >&2
  cat "$scratch/output" >&2
  exit 1
fi
echo "check-install: the installed program runs from $scratch/moved"
