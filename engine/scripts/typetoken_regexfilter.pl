#! /usr/bin/perl
# Type/token figures of one corpus file over the words that a filter matches
# as a whole. Arguments: file path, words-per-file limit ("-1": all words),
# filter (a Perl regular expression), corpus encoding ("utf8", "macroman",
# anything else Windows ANSI).
# Prints "ratio types tokens" with no line end; "0.00 0 0" without words.

my ($filePath, $n_words_to_process, $filter, $encoding) = @ARGV;
$encoding = '' unless defined $encoding;

# Perl is started afresh for every corpus file, so the script loads no
# module and makes one pass per step over the whole text.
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
# anywhere in the file it is neither an item nor a gap between items.
$text =~ s/^>>.+\n//mg;

# The no-break space, as the character it is in the corpus encoding, parts
# items as a blank does.
if ($encoding eq 'utf8') {
    $text =~ s/\xC2\xA0/ /g;
} elsif ($encoding eq 'macroman') {
    $text =~ tr/\xCA/ /;
} else {
    $text =~ tr/\xA0/ /;
}

# Items are what is left between runs of CR, LF, TAB and blank.
$text =~ tr/\r\n\t / /s;
substr($text, 0, 1, '') if substr($text, 0, 1) eq ' ';
chop($text) if substr($text, -1) eq ' ';

my @items = split(/ +/, $text);

# The filter is compiled only when there is an item to offer it, so a file
# without items never meets an invalid filter. An invalid one stops the
# script before anything is printed, with status 2 and a marked message,
# as the run's other scripts report a pattern perl cannot compile.
my @words = ();
if (@items) {
    my $match = eval { qr/()$filter/; qr/^($filter)$/ };
    if (!defined $match) {
        my $why = $@;
        $why =~ s/ at \S+ line \d+\.\n?\z//;
        print STDERR "tavelin-regex-error: ", $why, "\n";
        exit 2;
    }
    @words = grep { $_ =~ $match } @items;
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
