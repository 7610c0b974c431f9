# The embedding of the Perl templates (cmake/WriteEmbeddedScripts.cmake), on
# small templates of its own: which lines it expands, which it refuses, and
# the file and line that perl names for an error once a piece is expanded.
# Run as: cmake -DWRITER=<WriteEmbeddedScripts.cmake> -DWORK=<scratch folder>
#               -P embedscripts_test.cmake
# Every failed check is reported; the run fails when any did.

cmake_minimum_required(VERSION 3.25)

if(NOT WRITER OR NOT WORK)
  message(FATAL_ERROR "WRITER and WORK must be given")
endif()

# A fresh folder for one case; the template is always s.pl in it.
function(fresh_case name)
  set(dir "${WORK}/${name}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  set(CASE_DIR "${dir}" PARENT_SCOPE)
endfunction()

function(put name text)
  file(WRITE "${CASE_DIR}/${name}" "${text}")
endfunction()

# Embeds s.pl of the case. ok_var: whether it succeeded; text_var: the
# template text as embedded, or the message of the failure with its white
# space runs made single blanks (cmake wraps long messages).
function(embed ok_var text_var)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DOUT=${CASE_DIR}/out.cpp" "-DSCRIPTS=${CASE_DIR}/s.pl" -P "${WRITER}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(REGEX REPLACE "[ \t\n]+" " " err "${err}")
    set(${ok_var} FALSE PARENT_SCOPE)
    set(${text_var} "${err}" PARENT_SCOPE)
    return()
  endif()
  file(READ "${CASE_DIR}/out.cpp" source)
  set(open "R\"TAVELIN_PL(")
  string(FIND "${source}" "${open}" from)
  string(FIND "${source}" ")TAVELIN_PL\"" to REVERSE)
  string(LENGTH "${open}" skip)
  math(EXPR from "${from} + ${skip}")
  math(EXPR length "${to} - ${from}")
  string(SUBSTRING "${source}" ${from} ${length} text)
  set(${ok_var} TRUE PARENT_SCOPE)
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

function(fail what)
  message(SEND_ERROR "${what}")
endfunction()

function(expect_text what got expected)
  if(NOT got STREQUAL expected)
    fail("${what}:\n--- got\n${got}\n--- expected\n${expected}\n---")
  endif()
endfunction()

# --- what is expanded ---------------------------------------------------------
# Only a line that is exactly #include "NAME.pli"; each piece is marked with
# perl's line directive, and so is the template's own text after it. A
# mention of an include inside a line, or an English comment, stays as it is.
fresh_case(expands)
put(a.pli "sub a { 1 }\n")
put(b.pli "my $b = 2;")
put(s.pl [=[print "one\n";
#include "a.pli"
#include "b.pli"
print "four\n";
# where it says #include "a.pli" the piece is put
# include the rest with care
a(); #include "a.pli"
#include "a.pli"]=])
embed(ok text)
if(NOT ok)
  fail("a template with exact include lines is refused: ${text}")
else()
  expect_text("the expanded template" "${text}" [=[print "one\n";
# line 1 "a.pli"
sub a { 1 }
# line 1 "b.pli"
my $b = 2;
# line 4 "s.pl"
print "four\n";
# where it says #include "a.pli" the piece is put
# include the rest with care
a(); #include "a.pli"
# line 1 "a.pli"
sub a { 1 }
]=])
endif()

# A template without includes is carried as it is, byte for byte.
fresh_case(plain)
put(s.pl "#! /usr/bin/perl\n# no pieces; a \"quote\", [a;b] and a \\ stay\n\n")
embed(ok text)
expect_text("a template without includes" "${text}" "#! /usr/bin/perl\n# no pieces; a \"quote\", [a;b] and a \\ stay\n\n")

# --- what fails the build, naming the file and line to mend ---------------------
# Each case: its name, the line of s.pl that holds the fault (after "x\n"),
# and what the message must name.
set(refusals
  "indented|  #include \"p.pli\"|s.pl:2:"
  "a comment after it|#include \"p.pli\" # the piece|s.pl:2:"
  "a blank after the hash|# include \"p.pli\"|s.pl:2:"
  "no blank before the name|#include\"p.pli\"|s.pl:2:"
  "a CR line end|#include \"p.pli\"\r|s.pl:2:"
  "angle brackets|#include <p.pli>|s.pl:2:"
  "another kind of file|#include \"p.pl\"|s.pl:2:"
  "a path|#include \"../p.pli\"|s.pl:2:"
  "a missing piece|#include \"missing.pli\"|s.pl:2: missing.pli"
  "a piece that includes|#include \"nested.pli\"|nested.pli:2:"
  "a piece with an include-looking line|#include \"looks.pli\"|looks.pli:1:"
  "a CR in a piece|#include \"cr.pli\"|cr.pli:2:")
foreach(refusal IN LISTS refusals)
  string(REPLACE "|" ";" parts "${refusal}")
  list(GET parts 0 what)
  list(GET parts 1 line)
  list(GET parts 2 named)
  fresh_case(refusal)
  put(p.pli "my $p = 1;\n")
  put(nested.pli "# a piece\n#include \"p.pli\"\n")
  put(looks.pli "   # include \"p.pli\"\n")
  put(cr.pli "my $a = 1;\nmy $b = 2;\r\n")
  put(s.pl "x\n${line}\ny\n")
  embed(ok text)
  if(ok)
    fail("${what}: embedded, as:\n${text}")
  else()
    string(REPLACE " " ";" words "${named}")
    foreach(word IN LISTS words)
      string(FIND "${text}" "${word}" at)
      if(at EQUAL -1)
        fail("${what}: the message does not name ${word}: ${text}")
      endif()
    endforeach()
  endif()
endforeach()

# The raw-string delimiter cannot be carried.
fresh_case(delimiter)
put(s.pl "print ')TAVELIN_PL\"';\n")
embed(ok text)
if(ok)
  fail("a template holding the raw-string delimiter is embedded")
endif()

# --- what perl names for an error ---------------------------------------------
# An error raised in a piece names the piece and its own line; one raised in
# the template after the piece names the template's line.
find_program(PERL perl)
if(NOT PERL)
  fail("perl is not on the path")
else()
  fresh_case(lines)
  put(p.pli "# a piece\nsub p {\n    die \"inside\"\n}\n")
  put(s.pl [=[my $said = '';
#include "p.pli"
eval { p() };
$said .= $@;
eval { die "after" };
$said .= $@;
print $said;
]=])
  embed(ok text)
  if(NOT ok)
    fail("the line-number template is refused: ${text}")
  else()
    file(WRITE "${CASE_DIR}/expanded.pl" "${text}")
    execute_process(COMMAND "${PERL}" "${CASE_DIR}/expanded.pl" OUTPUT_VARIABLE said ERROR_VARIABLE err)
    expect_text("what perl names" "${said}" "inside at p.pli line 3.\nafter at s.pl line 5.\n")
  endif()
endif()
