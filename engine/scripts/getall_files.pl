#! /usr/bin/perl
# getall_files.pl: prints the names of the entries of one folder, files and
# sub-folders alike, names beginning with "." left out, in byte order,
# separated by NUL bytes (the one byte no file name can hold).
# Arguments: the platform ("m"; "w" is accepted and lists the same way) and
# the folder, a plain path. The folder is read directly, never through a
# shell, so any name a file system allows reaches the caller unchanged.

my $os = $ARGV[0];
my $folder = $ARGV[1];

my @names = ();
if (defined $folder && opendir(my $dh, $folder)) {
    @names = sort grep { !/^\./ } readdir($dh);
    closedir($dh);
}

binmode(STDOUT);
print join("\0", @names);
