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

#include "corpustext.pli"

# The context columns are the last (first) items of the whole text before
# (after) a match, split at single blanks with empty items at the end
# dropped. Walking outwards from the match gives the same items without
# splitting the whole text for every match.
sub itemsBefore {
    my ($at, $count) = @_;
    my $end = $at;
    $end-- while $end > 0 && substr($s, $end - 1, 1) eq ' ';
    my $start = $end;
    my $itemEnd = $end;
    my $taken = 0;
    while ($end > 0 && $taken < $count) {
        $taken++;
        my $blank = $itemEnd > 0 ? rindex($s, ' ', $itemEnd - 1) : -1;
        if ($blank < 0) {
            $start = 0;
            last;
        }
        $start = $blank + 1;
        $itemEnd = $blank;
    }
    return substr($s, $start, $end - $start);
}

sub itemsAfter {
    my ($at, $count) = @_;
    my $end = length($s);
    $end-- while $end > $at && substr($s, $end - 1, 1) eq ' ';
    return '' if $end <= $at;
    my $stop = $at;
    my $from = $at;
    my $taken = 0;
    while ($taken < $count) {
        $taken++;
        my $blank = index($s, ' ', $from);
        if ($blank < 0 || $blank >= $end) {
            $stop = $end;
            last;
        }
        $stop = $blank;
        $from = $blank + 1;
    }
    return substr($s, $at, $stop - $at);
}

# A pattern or filter that perl cannot compile stops the script before it
# writes anything, with status 2 and a marked message, so that the run can
# tell it from a file without matches.
sub regexFailure {
    my ($why) = @_;
    $why =~ s/ at \S+ line \d+\.\n?\z//;
    print STDERR "tavelin-regex-error: ", $why, "\n";
    exit 2;
}

#include "itempattern.pli"
my $search = itemPattern($searchString);
regexFailure($@) unless defined $search;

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

$out =~ s/\n/\n\n/g;
$out =~ s/\t([^\t]+)\t/\t< $1 >\t/g;
$out =~ s/\t/\n/g;
$out =~ s/\n +/\n/g;

# A write or close that fails (a full disk) ends the script with status 3
# and a marked message, so the run can stop and say why instead of loading
# a part of the matches as if it were all.
sub writeFailed {
    print STDERR "tavelin-write-error: $!\n";
    exit 3;
}

if (defined $outputFile && open(my $o, '>', $outputFile)) {
    binmode $o;
    print $o $out or writeFailed();
    close $o or writeFailed();
}
print $n_matches or writeFailed();
close(STDOUT) or writeFailed();
