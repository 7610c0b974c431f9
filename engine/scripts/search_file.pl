#! /usr/bin/perl
# search_file.pl: every match of a pattern in one corpus file, with the
# words around it.
#
# Arguments: the corpus file, the output file, the pattern with one blank
# on each side, the context length (items before and after a match; below
# 0 means 10), the most matches to take ("-1": all), the corpus encoding
# ("utf8", "macroman", anything else Windows ANSI).
# Output file: one line per match, in text order: pretext TAB match TAB
# posttext LF. Standard output: the number of matches, a blank and the
# number of words, with no line end.
#
# The file is treated as bytes: nothing is decoded and no locale is set,
# so only ASCII letters, digits and "_" are word characters. CR LF and a
# lone CR end a line as LF does.

my $filePath = $ARGV[0];
my $outputFile = $ARGV[1];
my $searchString = $ARGV[2];
my $contextLength = $ARGV[3] + 0;
$contextLength = 10 if $contextLength < 0;
my $matchesToProcess = $ARGV[4] + 0;
my $encoding = defined $ARGV[5] ? $ARGV[5] : '';
my $itemsWanted = int($contextLength);

#include "failures.pli"
#include "repeatlimit.pli"

#include "trimblank.pli"

#include "corpustext.pli"

#include "wordcount.pli"
my $n_words = wordCount($s, $encoding);

#include "itempattern.pli"
my $pattern = itemPattern($searchString);
regexFailed() if !defined $pattern;

#include "contextrows.pli"

my $out;
if (!open($out, '>:raw', $outputFile)) {
    print STDERR "cannot write $outputFile: $!\n";
    exit 1;
}

# The text's two ends count as blanks: it is searched with a blank put at
# each end, in one copy made once, whose buffer the match variables share.
# A blank that ends one match may begin the next: each search starts at
# the last blank of the match before (a match holds two bytes at least, so
# the scan moves on). A position in $s is one less than in the copy; the
# columns are cut from $s, empty beyond either end. An empty text holds no
# item and stays empty.
my $padded = length($s) ? ' ' . $s . ' ' : '';
my $n_matches = 0;
{
    BEGIN { ${^WARNING_BITS} = $repeatLimitWarnings }
    while ($padded =~ /$pattern/g) {
        $n_matches++;
        my $tx = $1;
        my $matchEnd = pos($padded) - 1;
        my $p = $matchEnd - length($tx);
        print $out matchLine($p, $tx, $matchEnd - 1) or writeFailed();
        last if $matchesToProcess > -1 && $n_matches >= $matchesToProcess;
        pos($padded) = pos($padded) - 1;
    }
}
close($out) or writeFailed();

binmode(STDOUT);
print $n_matches . ' ' . $n_words or writeFailed();
close(STDOUT) or writeFailed();
