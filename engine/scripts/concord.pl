#! /usr/bin/perl
# Word counts of one corpus file: one line "count TAB word" per distinct word,
# written to the output file and printed. Works on bytes in whatever encoding
# the file has; only ASCII capitals are lowered.
#
# Perl is started afresh for every corpus file, so the script loads no
# module (loading warnings alone costs more than a millisecond a file) and
# changes the text with tr, one pass per step, where it can.

my $inputFilePath = $ARGV[0];
my $outFilePath = $ARGV[1];

my @lines = ();
# Three-argument open: the path is a path, never a mode or a command.
if (defined $inputFilePath && open(my $in, '<:raw', $inputFilePath)) {
    @lines = <$in>;
    close($in);
}

# The lines are joined with a blank, so each LF but the last is followed by
# one: a header line after an LF then no longer stands right after a line
# end and stays in the text.
my $s = join(' ', @lines);
$s =~ tr/\r/\n/;
# Header lines: the first one at the very top, then any that follow a lone line end.
$s =~ s/^>>[^\n]+\n/\n/;
$s =~ s/\n>>[^\n]+(?=\n)/\n/g;
# Punctuation, the Spanish marks included byte by byte (their UTF-8 forms
# C2 BB, C2 AB, C2 A1, C2 BF), so each of these bytes is blanked wherever
# it stands; every run of blanked bytes, LF, TAB and blank then becomes a
# single blank.
$s =~ tr/\x21-\x2F\x3A-\x40\x5B-\x60\x7B-\x7E\xA1\xAB\xBB\xBF\xC2\n\t / /s;
substr($s, 0, 1, '') if substr($s, 0, 1) eq ' ';
chop($s) if substr($s, -1) eq ' ';
$s =~ tr/A-Z/a-z/;

my %hash = ();
$hash{$_}++ foreach split(/ /, $s);

# Sorted, so that two calls on the same file give the same lines.
my $uniq_counts = join('', map { $hash{$_} . "\t" . $_ . "\n" } sort keys %hash);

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
