# Shared build rules of the Huvola tree.

# Sources whose name ends in _avx2 hold the AVX2 kernels; only they are built
# with -mavx2, so the rest of the program runs on any x86-64 processor.
function(huvola_mark_avx2_sources)
  foreach(src IN LISTS ARGN)
    if(src MATCHES "_avx2\\.(cpp|cc)$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-mavx2")
    endif()
  endforeach()
endfunction()

# Collects the sources of a folder tree (headers included, for moc and IDEs).
function(huvola_glob_sources out_var dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    "${dir}/*.cpp" "${dir}/*.cc" "${dir}/*.h" "${dir}/*.hpp")
  huvola_mark_avx2_sources(${found})
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# Unity builds (HUVOLA_UNITY_BUILD): a target's sources compile in batches,
# so that the Qt, GoogleTest and toolkit headers are parsed once per batch
# instead of once per file; on a small machine the header parsing is most of
# the build. A file that cannot share a batch (a helper of the same name in
# another file's anonymous namespace, headers that clash) compiles alone:
#   huvola_unity_alone(<source>...)   (paths relative to the current folder)
function(huvola_unity_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
