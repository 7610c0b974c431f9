# Called in script mode by tavelin_embed_scripts: writes one table entry per
# template, the text held as a raw string literal so the bytes stay exact.
# A template line '#include "NAME.pli"' is replaced by the text of that file
# beside it, so a piece that two scripts need is kept once: each script is
# written out and run by perl on its own and can load nothing else.
set(body "// Generated from engine/scripts/*.pl; do not edit.\n#include \"engine/embeddedscripts.h\"\n\nnamespace engine {\n\nconst std::vector<EmbeddedScript>& embeddedScripts()\n{\n    static const std::vector<EmbeddedScript> scripts = {\n")
foreach(script IN LISTS SCRIPTS)
  get_filename_component(name "${script}" NAME_WE)
  file(READ "${script}" text)
  get_filename_component(dir "${script}" DIRECTORY)
  string(REGEX MATCHALL "#include \"[^\"\n]+\"\n" includes "${text}")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "#include \"([^\"\n]+)\"\n" "\\1" piece "${line}")
    if(NOT EXISTS "${dir}/${piece}")
      message(FATAL_ERROR "${script} includes ${piece}, which is not beside it")
    endif()
    file(READ "${dir}/${piece}" pieceText)
    string(REPLACE "${line}" "${pieceText}" text "${text}")
  endforeach()
  string(FIND "${text}" ")TAVELIN_PL\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${script} holds the raw-string delimiter")
  endif()
  string(APPEND body "        {\"${name}\", R\"TAVELIN_PL(${text})TAVELIN_PL\"},\n")
endforeach()
string(APPEND body "    };\n    return scripts;\n}\n\n} // namespace engine\n")
file(WRITE "${OUT}" "${body}")
