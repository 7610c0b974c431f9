#! /usr/bin/perl
# Word counts of one corpus file: one line "count TAB word" per distinct word,
# written to the output file and printed. Works on bytes in the file's own
# encoding, which the third argument names ("utf8", "macroman", anything
# else Windows ANSI); only ASCII capitals are lowered.
#
# Perl is started afresh for every corpus file, so the script loads no
# module (loading warnings alone costs more than a millisecond a file) and
# changes the text with tr, one pass per step, where it can.

my $inputFilePath = $ARGV[0];
my $outFilePath = $ARGV[1];
my $encoding = defined $ARGV[2] ? $ARGV[2] : '';

my @lines = ();
# Three-argument open: the path is a path, never a mode or a command.
if (defined $inputFilePath && open(my $in, '<:raw', $inputFilePath)) {
    @lines = <$in>;
    close($in);
}
# A UTF-8 byte-order mark at the file's start is no part of its text, in
# any encoding.
$lines[0] = substr($lines[0], 3) if @lines && substr($lines[0], 0, 3) eq "\xEF\xBB\xBF";

# The lines are joined with a blank, so each LF but the last is followed by
# one.
my $s = join(' ', @lines);
# A header line after an LF stands behind that blank. It goes while the LF
# is still told apart from a CR, so that a line after a lone CR that
# begins with a blank of its own is no header line.
$s =~ s/\n >>[^\r\n]+(?=[\r\n])/\n/g;
$s =~ tr/\r/\n/;
# Header lines: the first one at the very top, then any that follow a lone line end.
$s =~ s/^>>[^\n]+\n/\n/;
$s =~ s/\n>>[^\n]+(?=\n)/\n/g;
# The Spanish marks (inverted exclamation and question marks, guillemets)
# and the no-break space as the characters they are in the file's encoding,
# and no other byte: their bytes are also parts of letters (the UTF-8
# a-acute is C3 A1) or letters themselves (Mac OS Roman BF is o-slash),
# which stay whole.
if ($encoding eq 'utf8') {
    $s =~ s/\xC2[\xA0\xA1\xAB\xBB\xBF]/ /g;
} elsif ($encoding eq 'macroman') {
    $s =~ tr/\xC1\xC7\xC8\xC0\xCA/ /;
} else {
    $s =~ tr/\xA1\xAB\xBB\xBF\xA0/ /;
}
# Punctuation; every run of blanked bytes, LF, TAB and blank then becomes
# a single blank.
$s =~ tr/\x21-\x2F\x3A-\x40\x5B-\x60\x7B-\x7E\n\t / /s;
substr($s, 0, 1, '') if substr($s, 0, 1) eq ' ';
chop($s) if substr($s, -1) eq ' ';
$s =~ tr/A-Z/a-z/;

my %hash = ();
$hash{$_}++ foreach split(/ /, $s);

# Sorted, so that two calls on the same file give the same lines.
my $uniq_counts = join('', map { $hash{$_} . "\t" . $_ . "\n" } sort keys %hash);

#include "failures.pli"

if (defined $outFilePath && open(my $out, '>:raw', $outFilePath)) {
    print $out $uniq_counts or writeFailed();
    close($out) or writeFailed();
}
binmode(STDOUT);
print $uniq_counts;
