#! /usr/bin/perl
# Type/token figures of one corpus file over the words that a filter matches
# as a whole. Arguments: file path, words-per-file limit ("-1": all words),
# filter (a Perl regular expression).
# Prints "ratio types tokens" with no line end; "0.00 0 0" without words.

my ($filePath, $n_words_to_process, $filter) = @ARGV;

my @lines;
if (open(my $in, '<:raw', $filePath)) {
    local $/ = "\n";
    while (my $line = <$in>) {
        next if $line =~ /\A>>.+\n\z/;
        push @lines, $line;
    }
    close($in);
}

my $text = join(' ', @lines);
$text =~ s/\r+/ /g;
$text =~ s/\n+/ /g;
$text =~ s/\t+/ /g;
$text =~ s/ +/ /g;
$text =~ s/^ +//;
$text =~ s/ +$//;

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

my $limit = do { no warnings; 0 + $n_words_to_process };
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
