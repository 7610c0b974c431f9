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

# The file is taken as bytes: the punctuation set below is a set of bytes,
# whatever the corpus encoding.
my $text = '';
if (open(my $in, '<:raw', $filePath)) {
    local $/;
    my $all = <$in>;
    $text = $all if defined $all;
    close($in);
}

# A file made on Windows ends its lines in CR LF and an older Mac file in
# CR: both are read as the line end LF before the header rules look for
# line ends. A file without CR costs one look for it.
$text =~ s/\r\n?/\n/g if index($text, "\r") >= 0;

# A header line is a whole line of ">>" and something more, ended by LF;
# anywhere in the file it is neither a word nor a gap between words.
$text =~ s/^>>.+\n//mg;

# The no-break space, as the character it is in the corpus encoding, parts
# words as a blank does. It goes before the bytes below, which would take
# the first byte of its UTF-8 form and leave the second inside the word.
if ($encoding eq 'utf8') {
    $text =~ s/\xC2\xA0/ /g;
} elsif ($encoding eq 'macroman') {
    $text =~ tr/\xCA/ /;
} else {
    $text =~ tr/\xA0/ /;
}

# ASCII punctuation, and each byte of the UTF-8 forms of the marks
# ¿ ¡ « » … (C2 BF, C2 A1, C2 AB, C2 BB, E2 80 A6) on its own, deleted
# wherever it stands: "word^tag" is one word, "wordtag".
$text =~ tr/\x21-\x2F\x3A-\x40\x5B-\x60\x7B-\x7E\x80\xA1\xA6\xAB\xBB\xBF\xC2\xE2//d;
# Words are what is left between runs of CR, LF, TAB and blank; the run
# between two words may have held punctuation only.
$text =~ tr/\r\n\t / /s;
substr($text, 0, 1, '') if substr($text, 0, 1) eq ' ';
chop($text) if substr($text, -1) eq ' ';

my @words = split(/ /, $text);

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
