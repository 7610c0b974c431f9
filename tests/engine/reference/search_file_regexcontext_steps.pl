#! /usr/bin/perl
# The context-filter search script written step by step (whole-text splits
# for the counted context). The tests compare the shipped script with it.
use File::Basename ();
require(File::Basename::dirname(__FILE__) . '/boundaries.pl') if !defined &boundaries;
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

# A filter is tested without the blanks at its ends, every one of them.
sub trimAll {
    my ($t) = @_;
    $t = trimOne($t) while substr($t, 0, 1) eq ' ' || (length($t) && substr($t, length($t) - 1) eq ' ');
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
        $posttextSearch = trimAll($posttextSearch);
        return ($t =~ /^ ($posttextSearch) /) ? $1 : undef;
    };
    my $preTest = sub {
        my $t = ' ' . trimOne($pre) . ' ';
        $pretextSearch = trimAll($pretextSearch);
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

