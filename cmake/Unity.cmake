# Unity builds: the sources of a target compile a few at a time as one
# source, so the Qt, GoogleTest and standard templates they share are
# compiled once per batch instead of once per file. The names a source keeps
# to itself (static functions, anonymous namespaces) must therefore differ
# from those of the other sources of its target.
#
# tavelin_unity(<target>)
function(tavelin_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 4)
endfunction()
