#! /usr/bin/perl
# sample_search_file_regexcontext.pl: the first whole-word matches of one
# corpus file whose context passes the pretext and/or posttext filter,
# written as blocks of lines for reading (pretext, the match in angle
# brackets, posttext, an empty line). Prints the number of matches taken.
#
# Arguments: corpus file, output file, pattern with one blank on each side,
# pretext filter flag ("1"/"0"), posttext filter flag ("1"/"0"), pretext
# filter or context length, posttext filter or context length, matches to
# take (below 0 means all), corpus encoding ("utf8", "macroman", anything
# else Windows ANSI), the reach of the pretext and of the posttext filter
# (contextfilters.pli; empty or missing when the program could not tell).
#
# The file is treated as bytes: nothing is decoded and no locale is set.
# The word characters of the boundary around the pattern are the
# underscore and the letters and digits of the corpus encoding.

my ($filePath, $outputFile, $searchString, $preFlagArg, $postFlagArg,
    $preArg, $postArg, $matchesArg, $encoding, $pretextReachArgument, $posttextReachArgument) = @ARGV;
$encoding = '' unless defined $encoding;
$searchString = '' unless defined $searchString;

my $pretextSearchIsRegex = $preFlagArg + 0;
my $posttextSearchIsRegex = $postFlagArg + 0;
my $contextLength;
my $pretextSearch;
my $posttextSearch;
$contextLength = $preArg + 0 if $pretextSearchIsRegex == 0;
$contextLength = $postArg + 0 if $posttextSearchIsRegex == 0;
$contextLength = 10 if defined $contextLength && $contextLength < 0;
# Items are whole: a context length of 2.5 takes 2, as in the search script.
$contextLength = int($contextLength) if defined $contextLength;
$pretextSearch = defined $preArg ? $preArg : '' if $pretextSearchIsRegex != 0;
$posttextSearch = defined $postArg ? $postArg : '' if $posttextSearchIsRegex != 0;
my $matchesToProcess = $matchesArg + 0;

#include "failures.pli"
#include "repeatlimit.pli"
#include "trimblank.pli"

#include "corpustext.pli"

#include "contextitems.pli"

#include "contextfilters.pli"

my $pattern = trimOneBlank($searchString);
#include "wordboundary.pli"
my $boundary = wordBoundary($s, $encoding);
# Each pattern compiles on its own before it is wrapped: one with an
# unbalanced ")" would otherwise close the group around it. The empty group
# in front keeps the numbers of its groups as they are when it is wrapped.
my $search = eval { qr/()$pattern/; qr/$boundary($pattern)$boundary/ };
regexFailed() unless defined $search;

my $out = '';
my $n_matches = 0;
{
    BEGIN { ${^WARNING_BITS} = $repeatLimitWarnings }
    while ($s =~ /$search/g) {
        my $tx = $1;
        my $start = $-[1];
        my $end = $+[1];
        my $keep = 0;
        my ($pretextColumn, $posttextColumn);
        if ($pretextSearchIsRegex == 0 && $posttextSearchIsRegex == 1) {
            $posttextColumn = posttextTest($end);
            $keep = defined $posttextColumn;
            $pretextColumn = itemsBefore($start, $contextLength) if $keep;
        } elsif ($pretextSearchIsRegex == 1 && $posttextSearchIsRegex == 0) {
            $pretextColumn = pretextTest($start);
            $keep = defined $pretextColumn;
            $posttextColumn = itemsAfter($end, $contextLength) if $keep;
        } elsif ($pretextSearchIsRegex == 1 && $posttextSearchIsRegex == 1) {
            $pretextColumn = pretextTest($start);
            if (defined $pretextColumn) {
                $posttextColumn = posttextTest($end);
                $keep = defined $posttextColumn;
            }
        }
        if ($keep) {
            $out .= $pretextColumn . "\t" . $tx . "\t" . $posttextColumn . "\n";
            $n_matches++;
        }
        last if $matchesToProcess > -1 && $n_matches >= $matchesToProcess;
    }
}

$out =~ s/\n/\n\n/g;
$out =~ s/\t([^\t]+)\t/\t< $1 >\t/g;
$out =~ s/\t/\n/g;
$out =~ s/\n +/\n/g;

if (defined $outputFile && open(my $o, '>', $outputFile)) {
    binmode $o;
    print $o $out or writeFailed();
    close $o or writeFailed();
}
print $n_matches or writeFailed();
close(STDOUT) or writeFailed();
