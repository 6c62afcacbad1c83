# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack once the files are installed into its staging folder, before the package is
# made: the programs lose their .comment section (the compilers' names), as Debian's own
# packaging tools strip it; cpack's strip leaves it.
file(GLOB programs "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
foreach(program IN LISTS programs)
    execute_process(COMMAND "${CPACK_KELVANE_OBJCOPY}" --remove-section=.comment "${program}"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "objcopy could not take .comment out of ${program}")
    endif()
endforeach()
