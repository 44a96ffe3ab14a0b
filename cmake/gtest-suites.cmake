# Read by ctest as it reads the tests (TEST_INCLUDE_FILES): lists a GoogleTest
# program's tests, once after each build of it, and adds one entry per suite,
# one per case for the suites in CASES, or one for the whole program with
# WHOLE. Nothing runs at build time, where a cross-built program has no Wine
# prefix yet.
# Set by the file that includes this: PROGRAM, EMULATOR, PREFIX, LABEL, WHOLE,
# CASES, SUITES_FILE, INCLUDE_FILE (its own name) and CMAKE (the cmake program,
# which ctest does not name).
if(WHOLE)
    add_test("${PREFIX}" ${EMULATOR} "${PROGRAM}")
    set_tests_properties("${PREFIX}" PROPERTIES LABELS ${LABEL} RESOURCE_GROUPS lanes:1)
    return()
endif()
# Listed again after a build of the program, or a change in how it is divided.
if(NOT EXISTS "${SUITES_FILE}" OR "${PROGRAM}" IS_NEWER_THAN "${SUITES_FILE}"
   OR "${INCLUDE_FILE}" IS_NEWER_THAN "${SUITES_FILE}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${SUITES_FILE}")
    execute_process(COMMAND ${EMULATOR} "${PROGRAM}" --gtest_list_tests
        OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
    string(REPLACE ";" "" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(entries "")
    set(suite "")
    set(runner "")
    if(EMULATOR)
        set(runner "[=[${EMULATOR}]=] ")
    endif()
    foreach(line IN LISTS lines)
        # A suite's line is its name and a dot; its cases follow, indented,
        # each with what it is an instance of, if anything, after a '#'.
        if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
            set(suite "${CMAKE_MATCH_1}")
            list(FIND CASES "${suite}" by_case)
            if(by_case GREATER -1)
                continue()
            endif()
            set(name "${PREFIX}.${suite}")
            set(filter "${suite}.*")
            # A whole suite takes up to half a minute: started before the short
            # entries, so that the run does not end on one (ctest starts the
            # highest COST first while it has no times of its own).
            set(cost 150)
        elseif(line MATCHES "^  ([A-Za-z0-9_/]+)" AND by_case GREATER -1)
            set(name "${PREFIX}.${suite}.${CMAKE_MATCH_1}")
            set(filter "${suite}.${CMAKE_MATCH_1}")
            set(cost 0)
        else()
            continue()
        endif()
        string(APPEND entries "add_test([=[${name}]=] ${runner}[=[${PROGRAM}]=] [=[--gtest_filter=${filter}]=])\n"
            "set_tests_properties([=[${name}]=] PROPERTIES LABELS ${LABEL} RESOURCE_GROUPS lanes:1 COST ${cost})\n")
    endforeach()
    if(NOT status EQUAL 0 OR NOT entries)
        # An entry that fails and says why, rather than no tests at all; with
        # no list written, it is asked for again next time.
        add_test("${PREFIX}.list" "${CMAKE}" -E echo "${PROGRAM} could not list its tests (${status}): ${listing}")
        set_tests_properties("${PREFIX}.list" PROPERTIES WILL_FAIL TRUE LABELS ${LABEL})
        return()
    endif()
    file(WRITE "${SUITES_FILE}" "${entries}")
endif()
include("${SUITES_FILE}")
