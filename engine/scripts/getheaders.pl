#!/usr/bin/perl
# Prints the header tags (">>name:") found in the first lines of every file
# of a folder: each distinct tag once, in the order first met (files in byte
# order of their names, tags in text order), separated by single blanks.
#
# Arguments: the folder; "w" to join paths the Windows way (anything else:
# Unix); how many lines to read from the top of each file.
#
# The folder is read with opendir rather than a listing command, so no
# character of its name can reach a shell.
use strict;
use warnings;

my ($folder, $platform, $maxLines) = @ARGV;
exit 2 unless defined $folder;
$maxLines = 8 unless defined $maxLines && $maxLines =~ /^\d+$/;
my $join = (defined $platform && $platform eq 'w') ? "\\" : "/";

opendir(my $dir, $folder) or die "cannot read folder: $!\n";
my @entries = sort grep { !/^\./ } readdir($dir);
closedir($dir);

my $collected = '';
foreach my $entry (@entries) {
    my $path = $folder . $join . $entry;
    # Only plain files: a subfolder holds no header, and opening a pipe or
    # a device would block the whole listing.
    next unless -f $path;
    my $fh;
    open($fh, '<:raw', $path) or next;
    my $text = topLines($fh, $maxLines);
    close($fh);
    next unless defined $text;

    $text =~ s/ +/\n/g;
    while ($text =~ /(>>[^\n:]+[:\n])/g) {
        my $tag = $1;
        next unless $tag =~ />>[^:]+:/;
        $collected .= $tag if index($collected, $tag) < 0;
    }
}

$collected =~ s/:/: /g;
$collected =~ s/^ +//;
$collected =~ s/ +$//;
print $collected;

# The first $count lines of the file, each ended by LF. CR and CR LF end a
# line as LF does: corpus files made on old Macs end their lines with CR, and
# read as one long line their headers would run into each other. Reads only
# as far as needed. undef when the file cannot be read.
sub topLines {
    my ($fh, $count) = @_;
    my $text = '';
    my $buffer;
    # Line ends are counted in each new block only: counting them over the
    # whole text read so far made a long file without line ends (whose one
    # line must be read whole) take time growing with the square of its size.
    my $ends = 0;
    my $counted = 0;    # line ends before this offset are in $ends
    while ($ends < $count) {
        my $got = read($fh, $buffer, 65536);
        return undef unless defined $got;
        last if $got == 0;
        $text .= $buffer;
        my $upTo = length($text);
        $upTo-- if substr($text, -1) eq "\r";    # its LF may come with the next block
        my $fresh = substr($text, $counted, $upTo - $counted);
        $ends += () = $fresh =~ /\r\n|\r|\n/g;
        $counted = $upTo;
    }
    # A UTF-8 byte-order mark at the file's start is no part of its text.
    $text = substr($text, 3) if substr($text, 0, 3) eq "\xEF\xBB\xBF";
    $text =~ s/\r\n?/\n/g;
    my $end = 0;
    for (my $line = 0; $line < $count; ++$line) {
        my $at = index($text, "\n", $end);
        if ($at < 0) {
            $end = length($text);
            last;
        }
        $end = $at + 1;
    }
    return substr($text, 0, $end);
}
