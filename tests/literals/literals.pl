#!/usr/bin/perl
# SPDX-License-Identifier: GPL-3.0-or-later
# Every text a user can see has one home, the named constants of core/texts*.h: a window or the
# program's start that spells one out itself is a second home, which a change of wording or a
# check of the wordings would miss.
#
#   literals.pl DIR...           lists each string literal in the C++ sources (*.cpp, *.h) under
#                                the DIRs that a user could see, and fails when there is one
#   literals.pl --expect FILE    checks the check: the literals it finds in FILE must be exactly
#                                those on the lines marked "// seen"
#
# A literal could be seen when, with its escapes read, it holds a letter, a digit or a byte of a
# character beyond ASCII. Some such literals are names the program gives to the system, never
# shown to anyone; they pass, and only they:
#   - the names of the windows' controls ("cmdRename", "Label1", "frmMain"), and any literal
#     handed to setObjectName or findChild: they are how windows and tests find a control;
#   - the names of Qt properties, styles and style sheets, the desktop entry, environment
#     variables, shared libraries and their symbols (setProperty, property, setStyle,
#     setStyleSheet, setDesktopFileName, getenv, qgetenv, qEnvironmentVariable, dlopen, dlsym);
#   - Qt resource paths (":/icons/quorbix.png");
#   - the names in %kNotShown below, each with the reason it is never shown;
#   - #include lines.
# Comments are no code and are passed over; a literal made of several pieces in a row ("a" "b")
# is one literal.
use strict;
use warnings;

# Literals that hold letters but are told only to the system.
my %kNotShown = (
  # Qt's platform plugins and the Wayland socket's default name, with which the program chooses
  # where Qt opens its windows.
  'xcb' => 1, ';xcb' => 1, 'wayland' => 1, 'wayland-0' => 1,
  # Qt's own option that hands it that platform, in the arguments made for QApplication.
  '-platform' => 1,
);

# Calls whose literal arguments are names for the system.
my %kNameCalls = map { $_ => 1 } qw(
  setObjectName findChild findChildren setProperty property setStyle setStyleSheet
  setDesktopFileName
  getenv qgetenv qEnvironmentVariable qEnvironmentVariableIsSet qEnvironmentVariableIsEmpty
  qputenv qunsetenv setenv unsetenv dlopen dlsym
);

# Calls that only turn a literal into another string type: the call around them decides.
my %kWrappers = map { $_ => 1 } qw(
  QStringLiteral QLatin1String QLatin1StringView QLatin1Char QByteArrayLiteral QStringView
  QString QByteArray fromLatin1 fromUtf8 fromLocal8Bit string string_view
);

# The controls' names: a kind prefix and a role, or a default name with its number.
my $kControlName = qr/^(?:(?:frm|cmd|txt|lbl|cdg)[A-Za-z]+|(?:Label|List|File|Dir|Drive|Combo)[0-9]+)$/;

# The text a literal stands for: its escapes read as the bytes they make.
sub decoded {
  my ($body) = @_;
  my %simple = (n => "\n", r => "\r", t => "\t", a => "\a", b => "\b", f => "\f", v => "\013",
                '\\' => '\\', '"' => '"', "'" => "'", '?' => '?');
  $body =~ s{\\(?:x([0-9A-Fa-f]+)|([0-7]{1,3})|u([0-9A-Fa-f]{4})|U([0-9A-Fa-f]{8})|(.))}{
    defined $1 ? chr(hex $1) : defined $2 ? chr(oct $2) : defined $3 ? chr(hex $3)
      : defined $4 ? chr(hex $4) : exists $simple{$5} ? $simple{$5} : $5
  }gse;
  return $body;
}

sub couldBeSeen {
  my ($text, $call) = @_;
  return 0 unless $text =~ /[A-Za-z0-9]|[^\x00-\x7f]/;
  return 0 if $kNameCalls{$call};
  return 0 if $text =~ $kControlName;
  return 0 if $text =~ m{^:/};
  return 0 if $kNotShown{$text};
  return 1;
}

# The literals of one source that a user could see, as [line, text] pairs.
sub seenLiterals {
  my ($file) = @_;
  open(my $in, '<', $file) or die "$file: $!\n";
  local $/;
  my $src = <$in>;
  close($in);

  my @found;
  my @calls;        # the name before each open bracket, innermost last
  my $lastWord = '';
  my $templateOf = '';  # the name before an open "<", to be the call's name after its ">"
  my $angles = 0;
  my $pending;      # the literal being read, while its pieces follow one another
  my $line = 1;
  my $atLineStart = 1;

  my $finish = sub {
    return unless $pending;
    my $call = '';
    for (my $i = $#calls; $i >= 0; --$i) {
      next if $kWrappers{$calls[$i]};
      $call = $calls[$i];
      last;
    }
    push @found, [$pending->{line}, $pending->{text}] if couldBeSeen($pending->{text}, $call);
    undef $pending;
  };
  my $literal = sub {
    my ($text) = @_;
    if ($pending) {
      $pending->{text} .= $text;
    } else {
      $pending = {line => $line, text => $text};
    }
  };

  pos($src) = 0;
  while (pos($src) < length($src)) {
    my $start = pos($src);
    if ($src =~ /\G(\s+)/gc) {
      $atLineStart = 1 if $1 =~ /\n/;
    } elsif ($src =~ m{\G//[^\n]*}gc || $src =~ m{\G/\*.*?\*/}gsc) {
      # a comment
    } elsif ($atLineStart && $src =~ /\G#\s*include\b[^\n]*/gc) {
      # an #include line
    } elsif ($src =~ /\G(?:u8|u|U|L)?R"([^()\\\s]{0,16})\((.*?)\)\1"/gsc) {
      $literal->($2);
      $lastWord = '';
    } elsif ($src =~ /\G(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"/gsc) {
      $literal->(decoded($1));
      $lastWord = '';
    } else {
      $finish->();
      if ($src =~ /\G(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)+'/gc) {
        $lastWord = '';
      } elsif ($src =~ /\G([A-Za-z_]\w*)/gc) {
        $lastWord = $1;
      } elsif ($src =~ /\G\.?[0-9](?:[0-9A-Za-z_.']|[eEpP][+-])*/gc) {
        $lastWord = '';
      } elsif ($src =~ /\G::/gc) {
        # keeps the name after it: std::getenv is getenv
      } elsif ($src =~ /\G(?:->|>>|>=|<<|<=)/gc) {
        $lastWord = '';
      } elsif ($src =~ /\G</gc) {
        # findChild<QMessageBox*>("...") is a call of findChild
        $templateOf = $lastWord if $angles++ == 0;
        $lastWord = '';
      } elsif ($src =~ /\G>/gc) {
        $lastWord = $angles > 0 && --$angles == 0 ? $templateOf : '';
      } elsif ($src =~ /\G([({\[])/gc) {
        push @calls, $lastWord;
        $lastWord = '';
        $angles = 0;
      } elsif ($src =~ /\G[)}\];]/gc) {
        pop @calls unless substr($src, $start, 1) eq ';';
        $lastWord = '';
        $angles = 0;
      } else {
        pos($src) = $start + 1;
        $lastWord = '';
      }
    }
    my $read = substr($src, $start, pos($src) - $start);
    $line += ($read =~ tr/\n//);
    $atLineStart = 0 unless $read =~ /^\s+$/;
  }
  $finish->();
  return @found;
}

sub shown {
  my ($text) = @_;
  $text =~ s/([\\"])/\\$1/g;
  $text =~ s/\n/\\n/g;
  $text =~ s/\r/\\r/g;
  return "\"$text\"";
}

if (@ARGV == 2 && $ARGV[0] eq '--expect') {
  my $file = $ARGV[1];
  open(my $in, '<', $file) or die "$file: $!\n";
  my %marked;
  while (my $text = <$in>) {
    $marked{$.} = 1 if $text =~ m{//\s*seen\b};
  }
  close($in);
  die "$file: no line is marked \"// seen\"\n" unless %marked;
  my %got = map { $_->[0] => $_->[1] } seenLiterals($file);
  my $wrong = 0;
  for my $n (sort { $a <=> $b } keys %marked) {
    next if exists $got{$n};
    print "$file:$n: a text a user sees, not found\n";
    $wrong = 1;
  }
  for my $n (sort { $a <=> $b } keys %got) {
    next if $marked{$n};
    print "$file:$n: ", shown($got{$n}), " taken for a text a user sees\n";
    $wrong = 1;
  }
  exit $wrong;
}

die "usage: literals.pl DIR... | literals.pl --expect FILE\n" unless @ARGV;
my @files;
for my $dir (@ARGV) {
  die "$dir: not a directory\n" unless -d $dir;
  open(my $list, '-|', 'find', $dir, '-type', 'f', '(', '-name', '*.cpp', '-o', '-name', '*.h',
       ')') or die "find: $!\n";
  push @files, map { chomp; $_ } <$list>;
  close($list) or die "find $dir failed\n";
}
die "no C++ sources under @ARGV\n" unless @files;
my $count = 0;
for my $file (sort @files) {
  for my $hit (seenLiterals($file)) {
    print "$file:$hit->[0]: ", shown($hit->[1]), "\n";
    ++$count;
  }
}
if ($count > 0) {
  print "$count texts a user can see are spelled out here; each belongs in core/texts*.h as a ",
        "named constant.\n";
  exit 1;
}
print scalar(@files), " sources, no text a user can see outside core/texts*.h.\n";
exit 0;
