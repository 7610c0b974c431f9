# The word boundary by decoded characters, for the step-by-step versions
# of the context-filter scripts: boundaries($text, $encoding) gives, for
# every byte position of the text, 1 where a boundary stands.
use File::Temp ();

sub boundaries {
    my ($text, $encoding) = @_;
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
            $code = $byte < 0x80 ? $byte
                  : $encoding eq 'utf8' ? undef
                  : $encoding eq 'macroman' ? macRomanCharacter($byte)
                  : iconvCharacter('CP1252', $byte);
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

# A Mac OS Roman byte as the program reads it, by the encoding's published
# table, which perl's Encode holds.
sub macRomanCharacter {
    my ($byte) = @_;
    require Encode;
    return ord(Encode::decode('MacRoman', chr($byte)));
}

# A Windows-1252 byte as the program reads it, by iconv: the
# bytes 80 to FF one a line, a byte without a character an empty line.
my %iconvTables;
sub iconvCharacter {
    my ($iconvName, $byte) = @_;
    if (!$iconvTables{$iconvName}) {
        my ($fh, $path) = File::Temp::tempfile(UNLINK => 1);
        binmode($fh);
        print $fh map { chr($_) . "\n" } 0x80 .. 0xFF;
        close($fh);
        open(my $stderr, '>&', \*STDERR) or die;
        open(STDERR, '>', '/dev/null') or die;
        open(my $out, '-|', 'iconv', '-c', '-f', $iconvName, '-t', 'UTF-8', $path) or die;
        binmode($out);
        my @lines = <$out>;
        close($out);
        open(STDERR, '>&', $stderr) or die;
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

1;
