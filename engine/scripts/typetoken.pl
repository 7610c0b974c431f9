#! /usr/bin/perl
# Type/token figures of one corpus file over every word, punctuation removed.
# Arguments: file path, words-per-file limit ("-1": all words), corpus
# encoding ("utf8", "macroman", anything else Windows ANSI).
# Prints "ratio types tokens" with no line end; "0.00 0 0" without words.
#
# Perl is started afresh for every corpus file, so the script loads no
# module and makes one pass per step over the whole text.

my ($filePath, $n_words_to_process, $encoding) = @ARGV;
$encoding = '' unless defined $encoding;

# The text as the search scripts read it: header lines gone, items
# separated by single blanks. The punctuation set below is a set of bytes,
# whatever the corpus encoding.
#include "corpustext.pli"

#include "nobreakspace.pli"

# ASCII punctuation, and each byte of the UTF-8 forms of the marks
# ¿ ¡ « » … (C2 BF, C2 A1, C2 AB, C2 BB, E2 80 A6) on its own, deleted
# wherever it stands: "word^tag" is one word, "wordtag".
$s =~ tr/\x21-\x2F\x3A-\x40\x5B-\x60\x7B-\x7E\x80\xA1\xA6\xAB\xBB\xBF\xC2\xE2//d;
# Words are what is left between runs of blanks; the run between two words
# may have held punctuation only.
$s =~ tr/ //s;
substr($s, 0, 1, '') if substr($s, 0, 1) eq ' ';
chop($s) if substr($s, -1) eq ' ';

my @words = split(/ /, $s);

if (!@words) {
    print "0.00 0 0";
    exit 0;
}

my $limit = 0 + $n_words_to_process;
my $counted = scalar(@words);
if ($limit > 0 && $limit < $counted) {
    $counted = $limit;
}

# The words whose index is below the limit: a limit with a fraction takes
# the word it falls in (2.5 takes three).
my $lastIndex = $counted == int($counted) ? $counted - 1 : int($counted);
my %types;
@types{@words[0 .. $lastIndex]} = ();
my $unique = scalar(keys %types);

print $unique / $counted, " ", $unique, " ", $counted;
