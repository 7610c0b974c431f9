#! /usr/bin/perl
# The search script written step by step, splitting the whole text before
# and after every match, which is searched for with a blank on each side in
# the text with a blank put at each end; the next search starts at the last
# blank of the match. Slow on big files; the tests compare the shipped
# script's output with this one's, byte for byte.
my ($filePath, $outputFile, $searchString, $cl, $mtp, $enc) = @ARGV;
$enc = '' unless defined $enc;
my $contextLength = $cl + 0;
$contextLength = 10 if $contextLength < 0;
$contextLength = int($contextLength);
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

my $bare = $searchString;
$bare =~ s/^ //;
$bare =~ s/ \z//;
my $padded = length($s) ? ' ' . $s . ' ' : '';
my $out = '';
my $n_matches = 0;
while ($padded =~ /( (?:$bare) )/g) {
    $n_matches++;
    my $tx = $1;
    # Positions in $s: the padding blanks stand just outside it.
    my $end = pos($padded) - 1;
    my $p = $end - length($tx);
    $p = 0 if $p < 0;
    $end = length($s) if $end > length($s);
    my @pre = split(/ /, substr($s, 0, $p));
    my @post = split(/ /, substr($s, $end));
    my $pretext = (@pre < $contextLength) ? join(' ', @pre) : join(' ', @pre[(@pre - $contextLength) .. $#pre]);
    my $posttext = (@post < $contextLength) ? join(' ', @post) : join(' ', @post[0 .. $contextLength - 1]);
    $out .= $pretext . "\t" . $tx . "\t" . $posttext . "\n";
    last if ($matchesToProcess > -1 && $n_matches >= $matchesToProcess);
    pos($padded) = pos($padded) - 1;
}
open(my $o, '>:raw', $outputFile);
print $o $out;
close($o);
print $n_matches . ' ' . $n_words;
