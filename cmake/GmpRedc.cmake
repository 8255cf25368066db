# GmpRedc.cmake - whether the installed GMP provides its internal REDC
# functions (mpn_redc_1, mpn_redc_n, mpn_binvert) with the behaviour the
# Montgomery arithmetic expects: cmake/gmp_redc_check.cpp is built against
# it and run, and QUORVEL_HAVE_GMP_REDC is 1 only when it links and its
# results agree with the plain REDC loop.  Otherwise the loop runs instead.
if(NOT DEFINED QUORVEL_HAVE_GMP_REDC)
  try_run(_redc_run _redc_compile ${CMAKE_BINARY_DIR}/gmp_redc_check
    ${CMAKE_CURRENT_LIST_DIR}/gmp_redc_check.cpp
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${GMP_INCLUDE_DIR}"
    LINK_LIBRARIES ${GMP_LIBRARY}
    COMPILE_OUTPUT_VARIABLE _redc_compile_out
    RUN_OUTPUT_VARIABLE _redc_run_out)
  if(_redc_compile AND _redc_run EQUAL 0)
    set(_have 1)
  else()
    set(_have 0)
  endif()
  set(QUORVEL_HAVE_GMP_REDC ${_have} CACHE BOOL "GMP's internal REDC passed the configure-time check")
  message(STATUS "GMP's internal REDC: ${_have} ${_redc_run_out}")
endif()
add_compile_definitions(QUORVEL_HAVE_GMP_REDC=$<BOOL:${QUORVEL_HAVE_GMP_REDC}>)
