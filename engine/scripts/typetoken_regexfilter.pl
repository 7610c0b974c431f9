#! /usr/bin/perl
# Type/token figures of one corpus file over the words that a filter matches
# as a whole. Arguments: file path, words-per-file limit ("-1": all words),
# filter (a Perl regular expression), corpus encoding ("utf8", "macroman",
# anything else Windows ANSI).
# Prints "ratio types tokens" with no line end; "0.00 0 0" without words.

my ($filePath, $n_words_to_process, $filter, $encoding) = @ARGV;
$encoding = '' unless defined $encoding;

# Perl is started afresh for every corpus file, so the script loads no
# module and makes one pass per step over the whole text: the text as the
# search scripts read it, header lines gone, items separated by single
# blanks.
#include "corpustext.pli"

#include "failures.pli"
#include "repeatlimit.pli"

#include "nobreakspace.pli"
$s =~ tr/ //s;
substr($s, 0, 1, '') if substr($s, 0, 1) eq ' ';
chop($s) if substr($s, -1) eq ' ';

my @items = split(/ +/, $s);

# The filter is compiled only when there is an item to offer it, so a file
# without items never meets an invalid filter. An invalid one stops the
# script before anything is printed, with status 2 and a marked message,
# as the run's other scripts report a pattern perl cannot compile.
my @words = ();
if (@items) {
    my $match = eval { qr/()$filter/; qr/^($filter)$/ };
    regexFailed() if !defined $match;
    {
        BEGIN { ${^WARNING_BITS} = $repeatLimitWarnings }
        @words = grep { $_ =~ $match } @items;
    }
}

if (!@words) {
    print "0.00 0 0";
    exit 0;
}

my $limit = 0 + $n_words_to_process;
my $counted = scalar(@words);
if ($limit > 0 && $limit < $counted) {
    $counted = $limit;
}

my %types;
for (my $i = 0; $i < @words && $i < $counted; $i++) {
    $types{$words[$i]} = 1;
}
my $unique = scalar(keys %types);

print $unique / $counted, " ", $unique, " ", $counted;
