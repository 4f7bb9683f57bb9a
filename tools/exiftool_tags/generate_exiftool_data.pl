#!/usr/bin/perl
# Writes the C++ source of the ExifTool tag tables (kv/exiftool_data.h) from
# the ExifTool that the build found, so the tables always match the ExifTool
# the program talks to.
#
#   perl generate_exiftool_data.pl EXIFTOOL_SCRIPT OUTPUT.cpp
#
# forbidden_tags: every tag ExifTool can report minus the ones it can write,
# adjusted by the two lists below.
use strict;
use warnings;

my ($exiftool, $output) = @ARGV;
die "usage: $0 EXIFTOOL_SCRIPT OUTPUT.cpp\n" unless defined $output;

# Reported tags that must never be written back although this ExifTool
# release may be able to write them: GPSPosition is a composite of the GPS
# coordinates, which are written back on their own.
my @always_forbidden = qw(
    ExifToolVersion FileSize FileType MIMEType FileAccessDate FileInodeChangeDate
    Megapixels ProfileDescription ProfileCMMType ColorComponents EncodingProcess
    GPSPosition Aperture ShutterSpeed Warning Error
);

# Tags that are written back: the image's own description, its size and
# orientation, and the file dates the saved file is meant to keep.
my @never_forbidden = qw(
    Orientation ExifImageWidth ExifImageHeight ImageWidth ImageHeight XResolution
    Make Model DateTimeOriginal CreateDate ModifyDate FileCreateDate FileModifyDate
    Software CreatorTool ICC_Profile
);

my @filesystem_tags = qw(FileAccessDate FileCreateDate FileModifyDate);

# Runs ExifTool with one -list option and returns the words of its first
# section (later sections, such as the command-line shortcuts, are not tags).
sub exiftool_list {
    my ($option) = @_;
    open(my $pipe, '-|', $^X, $exiftool, $option) or die "cannot run $exiftool $option: $!\n";
    my $header = <$pipe>;
    die "no output from $exiftool $option\n" unless defined $header;
    my @words;
    while (my $line = <$pipe>) {
        last unless $line =~ /^\s/;
        push @words, split(' ', $line);
    }
    close($pipe) or die "$exiftool $option failed\n";
    die "$exiftool $option listed nothing\n" unless @words;
    return @words;
}

sub version {
    open(my $pipe, '-|', $^X, $exiftool, '-ver') or die "cannot run $exiftool -ver: $!\n";
    my $v = <$pipe>;
    close($pipe);
    chomp $v if defined $v;
    return $v // 'unknown';
}

my %writable = map { $_ => 1 } exiftool_list('-listw');
my %forbidden = map { $_ => 1 } grep { !$writable{$_} } exiftool_list('-list');
$forbidden{$_} = 1 for @always_forbidden;
delete $forbidden{$_} for @never_forbidden;

my @forbidden = sort keys %forbidden;   # byte order
for my $name (@forbidden) {
    die "unexpected tag name '$name'\n" unless $name =~ /^[A-Za-z0-9_-]+$/;
}

my %extensions = map { lc($_) => 1 } exiftool_list('-listwf');
my @extensions = sort keys %extensions;
for my $ext (@extensions) {
    die "unexpected file extension '$ext'\n" unless $ext =~ /^[a-z0-9]+$/;
}

sub literal_rows {
    my @rows;
    my $row = '   ';
    for my $name (@_) {
        my $item = " \"$name\"sv,";
        if (length($row) + length($item) > 100) {
            push @rows, $row;
            $row = '   ';
        }
        $row .= $item;
    }
    push @rows, $row if $row ne '   ';
    return join("\n", @rows);
}

my $version = version();
my $text = <<"CPP";
// Generated at build time by tools/exiftool_tags/generate_exiftool_data.pl
// from ExifTool $version. Do not edit.
#include "kv/exiftool_data.h"

#include <iterator>

namespace kv::exiftool_data {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view forbidden_names[] = {
@{[literal_rows(@forbidden)]}
};

constexpr std::string_view extension_names[] = {
@{[literal_rows(@extensions)]}
};

constexpr std::string_view filesystem_names[] = {
@{[literal_rows(@filesystem_tags)]}
};

}  // namespace

const std::vector<std::string_view> forbidden_tags(std::begin(forbidden_names), std::end(forbidden_names));
const std::set<std::string_view> writable_file_extensions(std::begin(extension_names), std::end(extension_names));
const std::vector<std::string_view> filesystem_tags(std::begin(filesystem_names), std::end(filesystem_names));

}  // namespace kv::exiftool_data
CPP

my $tmp = "$output.tmp";
open(my $out, '>', $tmp) or die "cannot write $tmp: $!\n";
print $out $text or die "cannot write $tmp: $!\n";
close($out) or die "cannot write $tmp: $!\n";
rename($tmp, $output) or die "cannot rename $tmp to $output: $!\n";
