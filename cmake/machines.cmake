# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Reads the row of cmake/machines.txt whose column `key` (processor or
# triplet) is `value`, into HI_THERE_MACHINE_<COLUMN> in the caller, the
# column's name upper-cased with `-` as `_`, and `-` read as empty. A
# machine missing from the table stops configure, naming the table: every
# fact that differs between machines is kept there.
set(HI_THERE_MACHINE_TABLE "${CMAKE_CURRENT_LIST_DIR}/machines.txt")
set(HI_THERE_MACHINE_COLUMNS
    processor debian triplet qemu control-flow static-pie cross kernel injection glibc-machine)

macro(hi_there_machine key value)
    file(STRINGS "${HI_THERE_MACHINE_TABLE}" _hi_there_rows REGEX "^[^#]")
    list(FIND HI_THERE_MACHINE_COLUMNS "${key}" _hi_there_key)
    set(_hi_there_found "")
    foreach(_hi_there_row IN LISTS _hi_there_rows)
        string(REGEX REPLACE "[ \t]+" ";" _hi_there_fields "${_hi_there_row}")
        list(LENGTH _hi_there_fields _hi_there_count)
        list(LENGTH HI_THERE_MACHINE_COLUMNS _hi_there_want)
        if(NOT _hi_there_count EQUAL _hi_there_want)
            message(FATAL_ERROR "hi-there: ${HI_THERE_MACHINE_TABLE}: a row has "
                "${_hi_there_count} columns, not ${_hi_there_want}: ${_hi_there_row}")
        endif()
        list(GET _hi_there_fields ${_hi_there_key} _hi_there_cell)
        if(_hi_there_cell STREQUAL "${value}")
            set(_hi_there_found "${_hi_there_fields}")
        endif()
    endforeach()
    if(NOT _hi_there_found)
        message(FATAL_ERROR "hi-there: no machine with the ${key} ${value} in the machine "
            "table; add its row to ${HI_THERE_MACHINE_TABLE}")
    endif()
    foreach(_hi_there_column IN LISTS HI_THERE_MACHINE_COLUMNS)
        list(FIND HI_THERE_MACHINE_COLUMNS "${_hi_there_column}" _hi_there_at)
        list(GET _hi_there_found ${_hi_there_at} _hi_there_cell)
        string(TOUPPER "${_hi_there_column}" _hi_there_name)
        string(REPLACE "-" "_" _hi_there_name "${_hi_there_name}")
        if(_hi_there_cell STREQUAL "-")
            set(_hi_there_cell "")
        endif()
        string(REPLACE "," ";" _hi_there_cell "${_hi_there_cell}")
        set(HI_THERE_MACHINE_${_hi_there_name} "${_hi_there_cell}")
    endforeach()
endmacro()
