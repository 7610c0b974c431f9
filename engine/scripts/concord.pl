#! /usr/bin/perl
# Word counts of one corpus file: one line "count TAB word" per distinct word,
# written to the output file and printed. Works on bytes in whatever encoding
# the file has; only ASCII capitals are lowered.
use strict;
use warnings;
no warnings 'uninitialized';

my $inputFilePath = $ARGV[0];
my $outFilePath = $ARGV[1];

my @lines = ();
# Three-argument open: the path is a path, never a mode or a command.
if (defined $inputFilePath && open(my $in, '<:raw', $inputFilePath)) {
    @lines = <$in>;
    close($in);
}

my $s = join(' ', @lines);
$s =~ s/\r/\n/g;
# Header lines: the first one at the very top, then any that follow a lone line end.
$s =~ s/^>>[^\n]+\n/\n/;
$s =~ s/\n>>[^\n]+(?=\n)/\n/g;
# Punctuation, the Spanish marks included byte by byte (their UTF-8 forms
# C2 BB, C2 AB, C2 A1, C2 BF), so each of these bytes is blanked wherever it stands.
$s =~ s/[?;:!,.'"()\[\]\-\xA1\xAB\xBB\xBF\xC2]/ /g;
$s =~ s/[\x21-\x2F\x3A-\x40\x5B-\x60\x7B-\x7E]/ /g;
$s =~ s/\n+/ /g;
$s =~ s/\t+/ /g;
$s =~ s/ +/ /g;
$s =~ s/^ +//;
$s =~ s/ +$//;
$s =~ tr/A-Z/a-z/;

my %hash = ();
foreach my $word (split(/ /, $s)) {
    $hash{$word}++;
}

# Sorted, so that two calls on the same file give the same lines.
my $uniq_counts = '';
foreach my $word (sort keys %hash) {
    $uniq_counts .= $hash{$word} . "\t" . $word . "\n";
}

# A write or close that fails (a full disk) ends the script with status 3
# and a marked message, so the run can stop and say why instead of loading
# a part of the matches as if it were all.
sub writeFailed {
    print STDERR "tavelin-write-error: $!\n";
    exit 3;
}

if (defined $outFilePath && open(my $out, '>:raw', $outFilePath)) {
    print $out $uniq_counts or writeFailed();
    close($out) or writeFailed();
}
binmode(STDOUT);
print $uniq_counts;
