#! /usr/bin/perl
# The context-filter search script written step by step (whole-text splits
# for the counted context). The tests compare the shipped script with it.
my ($filePath, $outputFile, $searchString, $f1, $f2, $a6, $a7, $mtp, $enc) = @ARGV;
$enc = '' unless defined $enc;
my $preFlag = $f1 + 0;
my $postFlag = $f2 + 0;
my ($contextLength, $pretextSearch, $posttextSearch);
if ($preFlag == 0) { $contextLength = $a6 + 0; } else { $pretextSearch = $a6; }
if ($postFlag == 0) { $contextLength = $a7 + 0; } else { $posttextSearch = $a7; }
$contextLength = 10 if defined $contextLength && $contextLength < 0;
$contextLength = int($contextLength) if defined $contextLength;
my $matchesToProcess = $mtp + 0;

my $s = '';
if (open(my $in, '<:raw', $filePath)) {
    while (my $line = <$in>) {
        $s .= $line;
    }
    close($in);
}
$s =~ s/\r\n?/\n/g;
$s =~ s/^>>[^\n]+\n/\n/;
$s =~ s/\n>>[^\n]+(?=\n)/\n/g;
$s =~ s/\n+/ /g;
$s =~ s/\t+/ /g;
$s =~ s/ +/ /g;
$s =~ s/^ +//;
$s =~ s/ +$//;
my $s_no_punct = $s;
# The marks and the no-break space as the encoding writes them.
my %marks = (utf8 => "\xC2\xA1|\xC2\xBF|\xC2\xAB|\xC2\xBB|\xE2\x80\xA6", macroman => "\xC1|\xC0|\xC7|\xC8|\xC9",
             ansi => "\xA1|\xBF|\xAB|\xBB|\x85");
my %nbsp = (utf8 => "\xC2\xA0", macroman => "\xCA", ansi => "\xA0");
my $e = ($enc eq 'utf8' || $enc eq 'macroman') ? $enc : 'ansi';
$s_no_punct =~ s/$nbsp{$e}/ /g;
$s_no_punct =~ s/(?:[\!\"\#\$\%\&\'\(\)\*\+\,\-\.\/\:\;\<\=\>\?\@\[\\\]\^\_\`\{\|\}\~]|$marks{$e})+//g;
$s_no_punct =~ s/ +/ /g;
$s_no_punct =~ s/(^ +| +$)//g;
my @words = split(/ +/, $s_no_punct);
my $n_words = scalar(@words);

$searchString =~ s/^ //;
$searchString =~ s/ $//;

sub trimOne {
    my ($t) = @_;
    $t = substr($t, 1) if substr($t, 0, 1) eq ' ';
    $t = substr($t, 0, length($t) - 1) if length($t) && substr($t, length($t) - 1) eq ' ';
    return $t;
}

my $out = '';
my $n_matches = 0;
# The boundary by characters: the text decoded in its encoding (a byte
# that begins no well-formed UTF-8 character is one character of its own),
# a character being a word character when it is "_" or Unicode calls it
# L, Nd or M. No boundary falls inside a character.
my @isBoundary = boundaries($s, $enc);
use re 'eval';
my $boundary = qr/(?(?{ $isBoundary[pos()] })|(*FAIL))/;
while ($s =~ /$boundary($searchString)$boundary/g) {
    my $tx = $1;
    my $pre = substr($s, 0, $-[0]);
    my $post = substr($s, $+[0]);
    my ($pretext, $posttext);
    my @preItems = split(/ /, $pre);
    my @postItems = split(/ /, $post);
    my $byCountPre = (@preItems < $contextLength) ? join(' ', @preItems) : join(' ', @preItems[(@preItems - $contextLength) .. $#preItems]);
    my $byCountPost = (@postItems < $contextLength) ? join(' ', @postItems) : join(' ', @postItems[0 .. $contextLength - 1]);
    my $postTest = sub {
        my $t = ' ' . trimOne($post) . ' ';
        $posttextSearch = trimOne($posttextSearch);
        return ($t =~ /^ ($posttextSearch) /) ? $1 : undef;
    };
    my $preTest = sub {
        my $t = ' ' . trimOne($pre) . ' ';
        $pretextSearch = trimOne($pretextSearch);
        return ($t =~ / ($pretextSearch) $/) ? $1 : undef;
    };
    my $keep = 0;
    if ($preFlag == 0 && $postFlag == 1) {
        $posttext = $postTest->();
        if (defined $posttext) { $pretext = $byCountPre; $keep = 1; }
    } elsif ($preFlag == 1 && $postFlag == 0) {
        $pretext = $preTest->();
        if (defined $pretext) { $posttext = $byCountPost; $keep = 1; }
    } elsif ($preFlag == 1 && $postFlag == 1) {
        $pretext = $preTest->();
        if (defined $pretext) {
            $posttext = $postTest->();
            $keep = 1 if defined $posttext;
        }
    }
    if ($keep) {
        $out .= $pretext . "\t" . $tx . "\t" . $posttext . "\n";
        $n_matches++;
    }
    last if ($matchesToProcess > -1 && $n_matches >= $matchesToProcess);
}
open(my $o, '>:raw', $outputFile);
print $o $out;
close($o);
print $n_matches . ' ' . $n_words;

sub boundaries {
    my ($text, $encoding) = @_;
    my $name = $encoding eq 'macroman' ? 'MACINTOSH' : 'CP1252';
    my @starts;
    my @word;
    pos($text) = 0;
    while (pos($text) < length($text)) {
        push @starts, pos($text);
        my $code;
        if ($encoding eq 'utf8'
            && $text =~ /\G([\xC2-\xDF][\x80-\xBF]|\xE0[\xA0-\xBF][\x80-\xBF]|[\xE1-\xEC\xEE\xEF][\x80-\xBF]{2}|\xED[\x80-\x9F][\x80-\xBF]|\xF0[\x90-\xBF][\x80-\xBF]{2}|[\xF1-\xF3][\x80-\xBF]{3}|\xF4[\x80-\x8F][\x80-\xBF]{2})/gc) {
            my $c = $1;
            utf8::decode($c);
            $code = ord($c);
        } else {
            $text =~ /\G(.)/gcs;
            my $byte = ord($1);
            $code = $byte < 0x80 ? $byte : $encoding eq 'utf8' ? undef : iconvCharacter($name, $byte);
        }
        push @word, defined $code && chr($code) =~ /\A[_\p{L}\p{Nd}\p{M}]\z/ ? 1 : 0;
    }
    my @at = (0) x (length($text) + 1);
    for my $i (0 .. $#starts) {
        my $before = $i > 0 ? $word[$i - 1] : 0;
        $at[$starts[$i]] = $before != $word[$i] ? 1 : 0;
    }
    $at[length($text)] = 1 if @word && $word[-1];
    return @at;
}

# A byte of a one-byte encoding as the program reads it, by iconv: the
# bytes 80 to FF one a line, a byte without a character an empty line.
my %iconvTables;
sub iconvCharacter {
    my ($iconvName, $byte) = @_;
    if (!$iconvTables{$iconvName}) {
        my $path = "$outputFile.bytes";
        open(my $fh, '>:raw', $path) or die;
        print $fh map { chr($_) . "\n" } 0x80 .. 0xFF;
        close($fh);
        open(my $stderr, '>&', \*STDERR) or die;
        open(STDERR, '>', '/dev/null') or die;
        open(my $out, '-|', 'iconv', '-c', '-f', $iconvName, '-t', 'UTF-8', $path) or die;
        binmode($out);
        my @lines = <$out>;
        close($out);
        open(STDERR, '>&', $stderr) or die;
        unlink($path);
        my %table;
        for my $b (0x80 .. 0xFF) {
            my $text = shift @lines;
            chomp $text;
            $table{$b} = ord($text) if utf8::decode($text) && length($text) == 1;
        }
        $iconvTables{$iconvName} = \%table;
    }
    return $iconvTables{$iconvName}{$byte};
}
