# Called in script mode by tavelin_embed_scripts: writes one table entry per
# template, the text held as a raw string literal so the bytes stay exact.
set(body "// Generated from engine/scripts/*.pl; do not edit.\n#include \"engine/embeddedscripts.h\"\n\nnamespace engine {\n\nconst std::vector<EmbeddedScript>& embeddedScripts()\n{\n    static const std::vector<EmbeddedScript> scripts = {\n")
foreach(script IN LISTS SCRIPTS)
  get_filename_component(name "${script}" NAME_WE)
  file(READ "${script}" text)
  string(FIND "${text}" ")TAVELIN_PL\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${script} holds the raw-string delimiter")
  endif()
  string(APPEND body "        {\"${name}\", R\"TAVELIN_PL(${text})TAVELIN_PL\"},\n")
endforeach()
string(APPEND body "    };\n    return scripts;\n}\n\n} // namespace engine\n")
file(WRITE "${OUT}" "${body}")
