#! /usr/bin/perl
# Writes the word characters of the context-filter scripts' word boundary
# from this perl's Unicode tables: the letters (L), decimal digits (Nd) and
# combining marks (M) outside ASCII, as the bytes they are in Mac OS Roman,
# in Windows-1252 and in UTF-8.
#
# The scripts decode nothing and perl starts once per corpus file, so the
# tables are written as bytes into the boundary piece that both scripts
# include, between the two marker lines below:
#   perl scripts/wordcharacters.pl          prints the generated lines
#   perl scripts/wordcharacters.pl --write  puts them into the piece
#   perl scripts/wordcharacters.pl --check  exits 1 when the piece differs
use strict;
use warnings;
use File::Temp ();
use File::Basename qw(dirname);

my $begin = '# Word characters outside ASCII, written by scripts/wordcharacters.pl; run it';
my $end = '# End of the written word characters.';
my @templates = (dirname(__FILE__) . '/../engine/scripts/wordboundary.pli');

sub isWordCharacter {
    my ($code) = @_;
    return chr($code) =~ /[\p{L}\p{Nd}\p{M}]/;
}

# A byte class body ("\x8A\x8C-\x8F") of the bytes given, in order.
sub classBody {
    my @bytes = @_;
    my $body = '';
    while (@bytes) {
        my $first = shift @bytes;
        my $last = $first;
        $last = shift @bytes while @bytes && $bytes[0] == $last + 1;
        $body .= sprintf('\x%02X', $first);
        $body .= ($last == $first + 1 ? '' : '-') . sprintf('\x%02X', $last) if $last > $first;
    }
    return $body;
}

# The characters of the bytes 80 to FF in Windows-1252 as the program reads
# them: by iconv. One byte a line; iconv -c leaves the line of a byte
# without a character empty.
sub iconvCharacters {
    my ($iconvName) = @_;
    my ($fh, $path) = File::Temp::tempfile(UNLINK => 1);
    binmode($fh);
    print $fh map { chr($_) . "\n" } 0x80 .. 0xFF;
    close($fh);
    # A byte without a character makes iconv complain, which says nothing here.
    open(my $stderr, '>&', \*STDERR) or die "stderr: $!\n";
    open(STDERR, '>', '/dev/null') or die "/dev/null: $!\n";
    open(my $out, '-|', 'iconv', '-c', '-f', $iconvName, '-t', 'UTF-8', $path) or die "iconv: $!\n";
    binmode($out);
    my @lines = <$out>;
    close($out);
    open(STDERR, '>&', $stderr) or die "stderr: $!\n";
    die "iconv gave " . scalar(@lines) . " lines\n" if @lines != 128;
    my %characters;
    for my $byte (0x80 .. 0xFF) {
        my $text = shift @lines;
        chomp $text;
        utf8::decode($text) or die "iconv gave no UTF-8\n";
        $characters{$byte} = ord($text) if length($text) == 1;
    }
    return \%characters;
}

# The characters of the bytes 80 to FF in Mac OS Roman by its published
# table, as the program reads them and perl's Encode holds it (glibc's
# MACINTOSH table makes C6 the Greek capital delta, not the increment sign).
sub macRomanCharacters {
    require Encode;
    my %characters = map { $_ => ord(Encode::decode('MacRoman', chr($_))) } 0x80 .. 0xFF;
    return \%characters;
}

sub oneByteLetters {
    my ($characters) = @_;
    my @bytes = grep { defined $characters->{$_} && isWordCharacter($characters->{$_}) } 0x80 .. 0xFF;
    return classBody(@bytes);
}

# UTF-8: one entry per first byte of a two-byte form, and per first two
# bytes of a longer form, with what may follow them in a word character:
# "<first bytes>=<class>" or, for four-byte forms, an alternation of
# "<third byte><class of fourth>".
sub utf8Entries {
    my %follow;
    for my $code (0x80 .. 0x10FFFF) {
        next if $code >= 0xD800 && $code <= 0xDFFF;
        next if !isWordCharacter($code);
        my $bytes = chr($code);
        utf8::encode($bytes);
        my @b = map { ord } split //, $bytes;
        if (@b == 2) {
            push @{$follow{pack('C', $b[0])}{''}}, $b[1];
        } elsif (@b == 3) {
            push @{$follow{pack('C2', @b[0, 1])}{''}}, $b[2];
        } else {
            push @{$follow{pack('C2', @b[0, 1])}{pack('C', $b[2])}}, $b[3];
        }
    }
    my @entries;
    for my $prefix (sort keys %follow) {
        my $third = $follow{$prefix};
        # Thirds with the same fourth-byte class share one alternative.
        my $rest;
        if (exists $third->{''}) {
            $rest = '[' . classBody(@{$third->{''}}) . ']';
        } else {
            my %byClass;
            push @{$byClass{classBody(@{$third->{$_}})}}, ord($_) for sort keys %$third;
            $rest = join('|', map { '[' . classBody(@{$byClass{$_}}) . "][$_]" }
                sort { $byClass{$a}[0] <=> $byClass{$b}[0] } keys %byClass);
        }
        push @entries, join('', map { sprintf('\x%02X', ord) } split //, $prefix) . '=' . $rest;
    }
    return @entries;
}

sub generated {
    my @lines = ($begin, '# again rather than editing these lines (Unicode ' . Unicode::UCD::UnicodeVersion() . ').');
    push @lines, "my \$macromanLetters = '" . oneByteLetters(macRomanCharacters()) . "';";
    push @lines, "my \$ansiLetters = '" . oneByteLetters(iconvCharacters('CP1252')) . "';";
    # One double-quoted string, so that perl reads it as one constant; each
    # entry starts with an LF, which no entry holds.
    push @lines, 'my $utf8Letters =';
    my @entries = utf8Entries();
    my $line = '';
    for my $entry (@entries) {
        if (length($line) + length($entry) > 100) {
            push @lines, '    "' . $line . '" .';
            $line = '';
        }
        $line .= '\n' . $entry;
    }
    push @lines, '    "' . $line . '\n";';
    push @lines, $end;
    return join("\n", @lines) . "\n";
}

require Unicode::UCD;
my $mode = $ARGV[0] // '';
my $block = generated();
if ($mode eq '') {
    print $block;
    exit 0;
}
my $differs = 0;
for my $template (@templates) {
    open(my $in, '<:raw', $template) or die "$template: $!\n";
    my $text = do { local $/; <$in> };
    close($in);
    my $from = index($text, $begin);
    my $to = index($text, $end);
    die "$template has no marker lines\n" if $from < 0 || $to < $from;
    $to += length($end) + 1;
    next if substr($text, $from, $to - $from) eq $block;
    $differs = 1;
    print STDERR "$template: the word characters differ\n" if $mode eq '--check';
    next if $mode ne '--write';
    substr($text, $from, $to - $from) = $block;
    open(my $out, '>:raw', $template) or die "$template: $!\n";
    print $out $text;
    close($out) or die "$template: $!\n";
}
exit($mode eq '--check' ? $differs : 0);
