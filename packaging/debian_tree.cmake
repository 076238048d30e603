# Run by CPack on the package's tree before it packs it, to make it as Debian's own packages are:
# the programs stripped as dh_strip strips them (the compilers' .comment and .note sections too),
# the manual pages and the changelog gzip -9n files (no name or time inside, so that a package
# made again is the same).
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_SNIPEX_STRIP} --remove-section=.comment --remove-section=.note --strip-unneeded
                          "${program}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip ${program}: ${status}")
  endif()
endforeach()

file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man[1-9]/*.[1-9]")
file(GLOB_RECURSE changelogs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/snipex/changelog")
foreach(file IN LISTS pages changelogs)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file}: ${status}")
  endif()
endforeach()
