# Turns every Perl template in engine/scripts/ into a C++ source that holds
# its text, so the program carries its scripts without a resource folder.
function(tavelin_embed_scripts out_var)
  set(gen_dir "${CMAKE_CURRENT_BINARY_DIR}/generated")
  set(out_cpp "${gen_dir}/embeddedscripts.cpp")
  file(GLOB scripts CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/scripts/*.pl")
  file(GLOB pieces CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/scripts/*.pli")
  add_custom_command(
    OUTPUT "${out_cpp}"
    COMMAND ${CMAKE_COMMAND} -DOUT=${out_cpp} "-DSCRIPTS=${scripts}"
            -P "${PROJECT_SOURCE_DIR}/cmake/WriteEmbeddedScripts.cmake"
    DEPENDS ${scripts} ${pieces} "${PROJECT_SOURCE_DIR}/cmake/WriteEmbeddedScripts.cmake"
    VERBATIM)
  set(${out_var} "${out_cpp}" PARENT_SCOPE)
endfunction()
