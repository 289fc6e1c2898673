# Lists the function symbols the shared library defines (nm -D --defined-only) and compares them
# with the eight exports. Called with -DNM=<nm> -DLIBRARY=<path>.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(functions "")
foreach(line IN LISTS lines)
  # "address type name": T and t are code, W and w weak code, i an indirect function.
  if(line MATCHES "^[0-9a-fA-F]* *([TtWwi]) ([^ ]+)$")
    list(APPEND functions ${CMAKE_MATCH_2})
  endif()
endforeach()
list(SORT functions)
set(expected destroy_device_batch get_build_type get_compiler_name get_device_batch
    get_library_hook_server get_version model_name num_models_supported)
if(NOT functions STREQUAL expected)
  message(FATAL_ERROR "defined functions: ${functions}\nexpected: ${expected}\nfull listing:\n${listing}")
endif()
message(STATUS "exactly the eight exports: ${functions}")
