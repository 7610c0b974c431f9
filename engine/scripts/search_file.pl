#! /usr/bin/perl
# search_file.pl: every match of a pattern in one corpus file, with the
# words around it.
#
# Arguments: the corpus file, the output file, the pattern with one blank
# on each side, the context length (items before and after a match; below
# 0 means 10), the most matches to take ("-1": all).
# Output file: one line per match, in text order: pretext TAB match TAB
# posttext LF. Standard output: the number of matches, a blank and the
# number of words, with no line end.
#
# The file is treated as bytes: nothing is decoded and no locale is set,
# so only ASCII letters, digits and "_" are word characters. The only line
# end known here is LF; a CR stays inside the item before it.

my $filePath = $ARGV[0];
my $outputFile = $ARGV[1];
my $searchString = $ARGV[2];
my $contextLength = $ARGV[3] + 0;
$contextLength = 10 if $contextLength < 0;
my $matchesToProcess = $ARGV[4] + 0;
my $itemsWanted = int($contextLength);

my $s = '';
if (defined $filePath && open(my $in, '<:raw', $filePath)) {
    local $/;
    my $all = <$in>;
    $s = $all if defined $all;
    close($in);
}

# Header lines (">>field: value") are neither searched nor counted.
$s =~ s/^>>[^\n]+\n/\n/;
$s =~ s/\n>>[^\n]+(?=\n)/\n/g;

# Items separated by single blanks, none at either end.
# (Each run of LF, TAB and blank becomes one blank: the same as replacing
# LF runs, then TAB runs, then blank runs, in one pass.)
$s =~ tr/\n\t /   /s;
$s = substr($s, 1) if substr($s, 0, 1) eq ' ';
$s = substr($s, 0, -1) if substr($s, -1) eq ' ';

# Words: items that keep something once punctuation is gone. The class is
# ASCII punctuation plus the bytes of the UTF-8 forms of the Spanish marks
# and the ellipsis (C2 BF, C2 A1, C2 AB, C2 BB, E2 80 A6), each byte a
# member by itself.
my $s_no_punct = $s;
$s_no_punct =~ s/[\x21-\x2F\x3A-\x40\x5B-\x60\x7B-\x7E\xC2\xBF\xA1\xAB\xBB\xE2\x80\xA6]+//g;
$s_no_punct =~ tr/ / /s;
$s_no_punct = substr($s_no_punct, 1) if substr($s_no_punct, 0, 1) eq ' ';
$s_no_punct = substr($s_no_punct, 0, -1) if substr($s_no_punct, -1) eq ' ';
my $n_words = length($s_no_punct) ? ($s_no_punct =~ tr/ //) + 1 : 0;
undef $s_no_punct;

# The pattern compiles on its own first: one with an unbalanced ")" would
# otherwise close the capture group around it and shift the columns. The
# empty group in front keeps the numbers of its groups as they are when
# it is wrapped, so a back reference that is valid there stays valid.
my $pattern = eval { qr/()$searchString/; qr/($searchString)/ };
if (!defined $pattern) {
    print STDERR "tavelin-regex-error: $@";
    exit 2;
}

# The context columns are cut from a window around the match rather than by
# splitting everything before and after it, which would cost the whole text
# for every match. The result is the same: the items of split / / (an empty
# first item after a leading blank kept, trailing empty items dropped),
# the last (pretext) or first (posttext) $itemsWanted of them, joined by blanks.
sub pretextColumn {
    my ($start) = @_;
    my $end = $start;
    $end-- if $end > 0 && substr($s, $end - 1, 1) eq ' ';
    return '' if $end <= 0 || !($itemsWanted > 0);
    my $from = 0;
    my $count = 0;
    my $search = $end - 1;
    while (1) {
        my $blank = $search >= 0 ? rindex($s, ' ', $search) : -1;
        $count++;
        last if $blank < 0;
        if ($count >= $itemsWanted) {
            $from = $blank + 1;
            last;
        }
        $search = $blank - 1;
    }
    return substr($s, $from, $end - $from);
}

sub posttextColumn {
    my ($end) = @_;
    return '' if $end >= length($s) || !($itemsWanted > 0);
    my $count = 0;
    my $search = $end;
    while (1) {
        my $blank = index($s, ' ', $search);
        $count++;
        return substr($s, $end) if $blank < 0;
        return substr($s, $end, $blank - $end) if $count >= $itemsWanted;
        $search = $blank + 1;
    }
}

# A write or close that fails (a full disk) ends the script with status 3
# and a marked message, so the run can stop and say why instead of loading
# a part of the matches as if it were all.
sub writeFailed {
    print STDERR "tavelin-write-error: $!\n";
    exit 3;
}

my $out;
if (!open($out, '>:raw', $outputFile)) {
    print STDERR "cannot write $outputFile: $!\n";
    exit 1;
}

my $n_matches = 0;
while ($s =~ /$pattern/g) {
    $n_matches++;
    my $tx = $1;
    my $matchEnd = pos($s);
    my $p = $matchEnd - length($tx);
    print $out pretextColumn($p), "\t", $tx, "\t", posttextColumn($matchEnd), "\n" or writeFailed();
    last if $matchesToProcess > -1 && $n_matches >= $matchesToProcess;
}
close($out) or writeFailed();

binmode(STDOUT);
print $n_matches . ' ' . $n_words or writeFailed();
close(STDOUT) or writeFailed();
