#! /usr/bin/perl
# sample_search_file.pl: the first matches of one corpus file, written as
# blocks of lines for reading (pretext, the match in angle brackets,
# posttext, an empty line). Prints the number of matches taken.
#
# Arguments: corpus file, output file, pattern with one blank on each side,
# context length (items on each side; below 0 means 10), matches to take
# (below 0 means all).
#
# The file is treated as bytes: nothing is decoded and no locale is set.
# CR LF and a lone CR end a line as LF does.

my ($filePath, $outputFile, $searchString, $contextArg, $matchesArg) = @ARGV;
$searchString = '' unless defined $searchString;

# Items are whole: a context length of 2.5 takes 2, as in the search script.
my $contextLength = $contextArg + 0;
$contextLength = 10 if $contextLength < 0;
$contextLength = int($contextLength);
my $matchesToProcess = $matchesArg + 0;

#include "failures.pli"
#include "repeatlimit.pli"

#include "trimblank.pli"

#include "corpustext.pli"

#include "contextitems.pli"

#include "itempattern.pli"
my $search = itemPattern($searchString);
regexFailed() unless defined $search;

# The text's two ends count as blanks: it is searched with a blank put at
# each end, in one copy made once, whose buffer the match variables share.
# A blank that ends one match may begin the next: each search starts at
# the last blank of the match before (a match holds two bytes at least, so
# the scan moves on). A position in $s is one less than in the copy; the
# context is cut from $s, and is empty beyond either end. An empty text
# holds no item and stays empty.
my $padded = length($s) ? ' ' . $s . ' ' : '';
my $out = '';
my $n_matches = 0;
{
    BEGIN { ${^WARNING_BITS} = $repeatLimitWarnings }
    while ($padded =~ /$search/g) {
        $n_matches++;
        my $tx = $1;
        my $matchEnd = pos($padded) - 1;
        my $p = $matchEnd - length($tx);
        my $pretext = itemsBefore($p, $contextLength);
        my $posttext = itemsAfter($matchEnd, $contextLength);
        $out .= $pretext . " \t" . $tx . "\t" . $posttext . " \n";
        last if $matchesToProcess > -1 && $n_matches >= $matchesToProcess;
        pos($padded) = pos($padded) - 1;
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
