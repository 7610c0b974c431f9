#! /usr/bin/perl
# search_file_regexcontext.pl: every whole-word match of a pattern in one
# corpus file whose words before it, after it, or both, pass the user's
# filter expressions.
#
# Arguments: the corpus file, the output file, the pattern with one blank
# on each side, the pretext filter flag ("1" on, "0" off), the posttext
# filter flag, the pretext filter (or the context length when that filter
# is off), the posttext filter (or the context length), the most matches to
# keep ("-1": all), the corpus encoding ("utf8", "macroman", anything else
# Windows ANSI), and what the program read of the reach of the pretext and
# of the posttext filter (contextfilters.pli; empty or missing when it
# could not tell).
# Output file: one line per kept match, in text order: pretext column TAB
# match TAB posttext column LF. A side whose filter is on holds the text
# its filter matched; a side whose filter is off holds context items.
# Standard output: kept matches, a blank, words; no line end.
#
# The file is treated as bytes: nothing is decoded and no locale is set.
# The word characters of the boundary around the pattern are "_" and the
# letters and digits of the corpus encoding (a caret between a word and its
# tag is not one).

my $filePath = $ARGV[0];
my $outputFile = $ARGV[1];
my $searchString = $ARGV[2];
my $pretextSearchIsRegex = $ARGV[3] + 0;
my $posttextSearchIsRegex = $ARGV[4] + 0;
my $matchesToProcess = $ARGV[7] + 0;
my $encoding = defined $ARGV[8] ? $ARGV[8] : '';
my $pretextReachArgument = $ARGV[9];
my $posttextReachArgument = $ARGV[10];

my $contextLength;
my $pretextSearch;
my $posttextSearch;
if ($pretextSearchIsRegex == 0) {
    $contextLength = $ARGV[5] + 0;
} else {
    $pretextSearch = $ARGV[5];
}
if ($posttextSearchIsRegex == 0) {
    $contextLength = $ARGV[6] + 0;
} else {
    $posttextSearch = $ARGV[6];
}
$contextLength = 10 if defined $contextLength && $contextLength < 0;
my $itemsWanted = defined $contextLength ? int($contextLength) : 0;

#include "failures.pli"
#include "repeatlimit.pli"
#include "trimblank.pli"

#include "corpustext.pli"

#include "wordcount.pli"
my $n_words = wordCount($s, $encoding);

$searchString = trimOneBlank($searchString);
#include "wordboundary.pli"
my $boundary = wordBoundary($s, $encoding);
# Each pattern compiles on its own before it is wrapped: one with an
# unbalanced ")" would otherwise close the group around it. The empty group
# in front keeps the numbers of its groups as they are when it is wrapped.
my $pattern = eval { qr/()$searchString/; qr/$boundary($searchString)$boundary/ };
regexFailed() if !defined $pattern;

#include "contextcolumns.pli"

#include "contextfilters.pli"

# The output file is opened at the first kept match (or at the end), so a
# filter that perl cannot compile leaves it untouched.

my $out;
sub writeLine {
    if (!defined $out) {
        if (!open($out, '>:raw', $outputFile)) {
            print STDERR "cannot write $outputFile: $!\n";
            exit 1;
        }
    }
    print $out @_ or writeFailed();
}

my $n_matches = 0;
{
    BEGIN { ${^WARNING_BITS} = $repeatLimitWarnings }
    while ($s =~ /$pattern/g) {
        my $tx = $1;
        my $start = $-[0];
        my $end = $+[0];
        my ($pretext, $posttext);
        my $keep = 0;
        if ($pretextSearchIsRegex == 0 && $posttextSearchIsRegex == 1) {
            $posttext = posttextTest($end);
            if (defined $posttext) {
                $pretext = pretextColumn($start);
                $keep = 1;
            }
        } elsif ($pretextSearchIsRegex == 1 && $posttextSearchIsRegex == 0) {
            $pretext = pretextTest($start);
            if (defined $pretext) {
                $posttext = posttextColumn($end);
                $keep = 1;
            }
        } elsif ($pretextSearchIsRegex == 1 && $posttextSearchIsRegex == 1) {
            $pretext = pretextTest($start);
            if (defined $pretext) {
                $posttext = posttextTest($end);
                $keep = 1 if defined $posttext;
            }
        }
        if ($keep) {
            writeLine($pretext, "\t", $tx, "\t", $posttext, "\n");
            $n_matches++;
        }
        last if $matchesToProcess > -1 && $n_matches >= $matchesToProcess;
    }
}
writeLine() if !defined $out;
close($out) or writeFailed();

binmode(STDOUT);
print $n_matches . ' ' . $n_words or writeFailed();
close(STDOUT) or writeFailed();
