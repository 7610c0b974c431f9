#! /usr/bin/perl
# Type/token figures of one corpus file over every word, punctuation removed.
# Arguments: file path, words-per-file limit ("-1": all words).
# Prints "ratio types tokens" with no line end; "0.00 0 0" without words.

my ($filePath, $n_words_to_process) = @ARGV;

# The file is taken as bytes: the punctuation class below is a class of
# bytes, whatever the corpus encoding.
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

# ASCII punctuation, and each byte of the UTF-8 forms of the marks
# ¿ ¡ « » … (C2 BF, C2 A1, C2 AB, C2 BB, E2 80 A6) on its own.
$text =~ s/[\x21-\x2F\x3A-\x40\x5B-\x60\x7B-\x7E\x80\xA1\xA6\xAB\xBB\xBF\xC2\xE2]+//g;
$text =~ s/ +/ /g;
$text =~ s/^ +//;
$text =~ s/ +$//;

my @words = split(/ +/, $text);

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
