# Called in script mode by tavelin_embed_scripts: writes one table entry per
# template, the text held as a raw string literal so the bytes stay exact.
#
# Each script is written out and run by perl on its own and can load
# nothing else, so a piece that two scripts need is kept once, in a .pli
# file beside them: a template line that is exactly
#     #include "NAME.pli"
# is replaced by the text of that piece. A piece includes nothing itself.
# Any other line that looks like an include (indented, with a comment after
# it, "# include", another kind of file) fails the build, as does a missing
# piece: perl would take such a line for a comment and the script would
# run without the piece.
#
# Perl's line directive heads each piece (# line 1 "NAME.pli") and the
# template's own text after it, so that an error perl reports names the
# file of engine/scripts/ and the line in it where the error was raised.

cmake_minimum_required(VERSION 3.25)

# Fails, naming the file and line, when the file holds a CR. It is looked
# for in the file's bytes: file(READ) drops a CR that comes before LF, so
# the text carried would not be the file's, and the program turns every CR
# of a template into a line end of its own besides.
function(refuse_cr path)
  file(READ "${path}" hex HEX)
  set(offset 0)
  while(TRUE)
    string(FIND "${hex}" "0d" at)
    if(at EQUAL -1)
      return()
    endif()
    math(EXPR odd "(${offset} + ${at}) % 2")
    if(odd EQUAL 0)
      break()
    endif()
    math(EXPR offset "${offset} + ${at} + 1")
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${hex}" ${at} -1 hex)
  endwhile()
  math(EXPR at "${offset} + ${at}")
  file(READ "${path}" hex HEX)
  string(SUBSTRING "${hex}" 0 ${at} before)
  string(REGEX MATCHALL ".." bytes "${before}")
  list(FILTER bytes INCLUDE REGEX "^0a$")
  list(LENGTH bytes line)
  math(EXPR line "${line} + 1")
  message(FATAL_ERROR "${path}:${line}: holds a CR; the scripts and their pieces end their lines with LF alone")
endfunction()

# The number of line ends in text.
function(count_lines text out_var)
  string(REGEX REPLACE "[^\n]" "" ends "${text}")
  string(LENGTH "${ends}" count)
  set(${out_var} ${count} PARENT_SCOPE)
endfunction()

# Fails, naming the file and line, when text holds a line that looks like
# an include; first_line is the number of its first line in path.
function(refuse_include_looking text path first_line why)
  string(REGEX MATCH "(^|\n)[ \t]*#[ \t]*include[ \t]*[\"<]" found "${text}")
  if(found STREQUAL "")
    return()
  endif()
  string(FIND "${text}" "${found}" at)
  string(SUBSTRING "${text}" 0 ${at} before)
  count_lines("${before}" line)
  if(found MATCHES "^\n")
    math(EXPR line "${line} + 1")
  endif()
  math(EXPR line "${first_line} + ${line}")
  message(FATAL_ERROR "${path}:${line}: ${why}")
endfunction()

# For expand_includes: adds a stretch of the template's own text to text,
# under a line directive when a piece came before it, and moves line past
# it.
function(append_template_text part)
  if(part STREQUAL "")
    return()
  endif()
  refuse_include_looking("${part}" "${script}" ${line} "${looksWrong}")
  if(afterPiece)
    string(APPEND text "# line ${line} \"${scriptName}\"\n")
  endif()
  string(APPEND text "${part}")
  count_lines("${part}" lines)
  math(EXPR line "${line} + ${lines}")
  set(text "${text}" PARENT_SCOPE)
  set(line ${line} PARENT_SCOPE)
endfunction()

# The template's text with every include line replaced by its piece.
function(expand_includes script out_var)
  get_filename_component(dir "${script}" DIRECTORY)
  get_filename_component(scriptName "${script}" NAME)
  set(looksWrong "an include line is exactly #include \"NAME.pli\" on a line of its own, NAME made of letters, digits, \"_\" and \"-\"")
  refuse_cr("${script}")
  file(READ "${script}" rest)
  set(text "")
  set(line 1)           # the number in the template of the first line of rest
  set(afterPiece FALSE) # the template's text goes on after a piece
  while(TRUE)
    string(REGEX MATCH "(^|\n)#include \"([A-Za-z0-9_-]+\\.pli)\"(\n|$)" found "${rest}")
    if(found STREQUAL "")
      break()
    endif()
    set(piece "${CMAKE_MATCH_2}")
    string(FIND "${rest}" "${found}" at)
    string(LENGTH "${found}" length)
    if(found MATCHES "^\n")
      math(EXPR at "${at} + 1")
      math(EXPR length "${length} - 1")
    endif()
    string(SUBSTRING "${rest}" 0 ${at} head)
    math(EXPR next "${at} + ${length}")
    string(SUBSTRING "${rest}" ${next} -1 rest)

    append_template_text("${head}")

    if(NOT EXISTS "${dir}/${piece}" OR IS_DIRECTORY "${dir}/${piece}")
      message(FATAL_ERROR "${script}:${line}: includes ${piece}, which is not beside it in ${dir}")
    endif()
    refuse_cr("${dir}/${piece}")
    file(READ "${dir}/${piece}" pieceText)
    refuse_include_looking("${pieceText}" "${dir}/${piece}" 1 "a piece includes nothing; only the scripts include pieces")
    if(NOT pieceText STREQUAL "" AND NOT pieceText MATCHES "\n$")
      string(APPEND pieceText "\n")
    endif()
    string(APPEND text "# line 1 \"${piece}\"\n${pieceText}")
    math(EXPR line "${line} + 1")
    set(afterPiece TRUE)
  endwhile()
  append_template_text("${rest}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

set(body "// Generated from engine/scripts/*.pl; do not edit.\n#include \"engine/embeddedscripts.h\"\n\nnamespace engine {\n\nconst std::vector<EmbeddedScript>& embeddedScripts()\n{\n    static const std::vector<EmbeddedScript> scripts = {\n")
foreach(script IN LISTS SCRIPTS)
  get_filename_component(name "${script}" NAME_WE)
  expand_includes("${script}" text)
  string(FIND "${text}" ")TAVELIN_PL\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${script} holds the raw-string delimiter")
  endif()
  string(APPEND body "        {\"${name}\", R\"TAVELIN_PL(${text})TAVELIN_PL\"},\n")
endforeach()
string(APPEND body "    };\n    return scripts;\n}\n\n} // namespace engine\n")
file(WRITE "${OUT}" "${body}")
