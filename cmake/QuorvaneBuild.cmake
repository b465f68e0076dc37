# Shared build helpers: warnings, sanitizers, linker, precompiled headers, unity batches,
# libraries and tests.

if(CMAKE_CXX_COMPILER_LAUNCHER STREQUAL "")
  unset(CMAKE_CXX_COMPILER_LAUNCHER)
endif()
if(NOT DEFINED CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(CCACHE_PROGRAM ccache)
  if(CCACHE_PROGRAM)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/compiler-launcher.sh.in ${CMAKE_BINARY_DIR}/compiler-launcher.sh
      @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_BINARY_DIR}/compiler-launcher.sh)
  endif()
endif()

# Writes `text` to `path` unless it holds it already, so that a reconfigure that changes nothing
# rebuilds nothing (for the copies of installed headers that the build adjusts).
function(quorvane_write_if_changed path text)
  set(old)
  if(EXISTS ${path})
    file(READ ${path} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${path} "${text}")
  endif()
endfunction()

add_compile_options(-Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14)
  # Before GCC 14 these two fire where the code is right: a designated initializer that leaves a
  # member to its default initializer (the way structs are filled here), and a std::optional read
  # behind its own check.
  add_compile_options(-Wno-missing-field-initializers -Wno-maybe-uninitialized)
endif()

# GCC collects its garbage from a few hundred megabytes of heap on, which took a tenth of the
# compile time of a large unity batch; from 2 GB on, it collects in almost none of them. The largest
# batches then peak at about 0.8 GB instead of 0.6 GB.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-expand=100 --param=ggc-min-heapsize=2097152)
endif()

# Line tables are enough for a backtrace with files and lines, and cost a fifth less compile time
# and a third less disk than full debug information; a debugging session wants `full`.
set(QUORVANE_DEBUG_INFO "lines" CACHE STRING "Debug information of RelWithDebInfo builds: lines (-g1) or full (-g)")
set_property(CACHE QUORVANE_DEBUG_INFO PROPERTY STRINGS lines full)
if(QUORVANE_DEBUG_INFO STREQUAL "lines")
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
elseif(NOT QUORVANE_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "QUORVANE_DEBUG_INFO must be lines or full, not '${QUORVANE_DEBUG_INFO}'")
endif()

# Thin archives: a static library names its objects instead of holding a second copy of them, which
# halves the build folder's size and makes archiving a library nearly free.
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")

# The test executables' own code is compiled for the debugger rather than for speed: it spends its
# time waiting for the application and the backend, which keep the build type's optimisation, and
# -Og roughly halves the compile time of the coroutine-heavy test files. The benchmarks keep the
# build type's level, so that their figures are those of the product.
set(QUORVANE_TEST_OPTIMIZATION "-Og" CACHE STRING "Optimisation flag of the test executables' own sources (empty: the build type's)")
if(QUORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(CMAKE_CXX_COMPILER_LAUNCHER)
  # ccache needs this to cache translation units that use the precompiled header.
  add_compile_options(-fpch-preprocess)
endif()

# The project's libraries are shared: a changed library source then relinks that library alone,
# where static ones relinked every executable that uses it (up to 77 test executables for a core
# library). An executable relinks only when its own objects change (CMAKE_LINK_DEPENDS_NO_SHARED);
# it finds the libraries at run time through its build-tree RPATH, in the one folder they are all
# written to. Qt already compiles every object position-independent. OFF links everything
# statically.
option(QUORVANE_SHARED_LIBS "Build the project's libraries as shared libraries" ON)
if(QUORVANE_SHARED_LIBS)
  set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
  set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  set(QUORVANE_LIBRARY_TYPE SHARED)
else()
  set(QUORVANE_LIBRARY_TYPE STATIC)
endif()

# LLVM's linker when it is there: the test executables and the host each link every library they
# test, and GNU ld spent most of a one-file rebuild on those links.
set(QUORVANE_LINKER "lld" CACHE STRING "Linker for -fuse-ld (lld, gold, bfd; empty: the compiler's default)")
if(QUORVANE_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=${QUORVANE_LINKER}" QUORVANE_HAS_LINKER_${QUORVANE_LINKER})
  if(QUORVANE_HAS_LINKER_${QUORVANE_LINKER})
    add_link_options(-fuse-ld=${QUORVANE_LINKER})
  else()
    message(STATUS "Linker ${QUORVANE_LINKER} not found; using the compiler's default")
  endif()
endif()

# Unity batches: each library and test compiles its .cpp files several at a time in one translation
# unit. A batch loads the precompiled header once and compiles the inline and template code its
# files share (JSON, coroutines, Qt containers) once, which takes about 40 % off a cold build's
# compile time. Files of one batch share their anonymous namespaces, so file-local names must not
# repeat within a library (scripts/unity-clashes.py lists those that do). A batch also lends each
# file the includes of the files before it: scripts/check-includes.py compiles every file that is
# not first in its batch on its own, the check of include hygiene (within the build with
# -DQUORVANE_CHECK_INCLUDES=ON), and -DQUORVANE_UNITY=OFF builds every file alone (README).
#
# A batch is also what one changed file recompiles, so batches are cut by cost as well as by count:
# cmake/unity-costs.txt records the seconds each source takes to compile alone (written by
# scripts/build-times.py --unity-costs from a -DQUORVANE_UNITY=OFF build), and a batch takes files
# in order while its estimate stays within QUORVANE_UNITY_SECONDS. The estimate is the dearest
# file's cost plus a share of the others': files of one target share much of what they compile, so
# the others add about a fifth of their own cost on average, but up to a half where they share
# little (screens of one area, each with its own widgets and loads). A library's batch counts half
# of the others (QUORVANE_UNITY_LIBRARY_SHARE), so that even those stay within the bound (and a
# static build's change of a library source also relinks every executable that uses it). A test's
# batch counts a quarter (QUORVANE_UNITY_TEST_SHARE): its files share more, and its larger batches
# keep the cold build's compile time down. A source the table does not know counts as
# QUORVANE_UNITY_DEFAULT_SECONDS; one dearer than the bound alone is a batch of its own (and a file
# to split: scripts/build-times.py --rebuilds lists them).
#
# The batches are written here rather than by CMake's UNITY_BUILD, which names each file by its
# absolute path: the batch's text, and every __FILE__ in it, would then differ from one checkout
# folder to the next, and a fresh clone would miss the compiler cache for every batch. These name
# each file relative to the batch, which is the same in every checkout.
option(QUORVANE_UNITY "Compile each target's sources in unity batches" ON)
set(QUORVANE_UNITY_BATCH 8 CACHE STRING "Most sources in one unity batch")
set(QUORVANE_UNITY_SECONDS 12 CACHE STRING "Most estimated compile seconds of one unity batch")
set(QUORVANE_UNITY_DEFAULT_SECONDS 4 CACHE STRING "Compile seconds of a source that cmake/unity-costs.txt does not list")
set(QUORVANE_UNITY_LIBRARY_SHARE 50 CACHE STRING "Percent of the other files' cost a library batch's estimate counts")
set(QUORVANE_UNITY_TEST_SHARE 25 CACHE STRING "Percent of the other files' cost a test batch's estimate counts")
# The check of include hygiene as steps of the build itself (scripts/check-includes.py): each
# batch's files are checked once its object is built, beside the other compiles, and the build
# fails at its end naming every file that does not compile on its own. CI's builds have it.
option(QUORVANE_CHECK_INCLUDES "Check in the build that every file of a unity batch compiles on its own" OFF)
cmake_path(SET QUORVANE_INCLUDE_CHECK NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../scripts/check-includes.py")
if(QUORVANE_CHECK_INCLUDES AND QUORVANE_UNITY)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
endif()
# Reads a table of "<seconds> <name>" lines into the global properties <prefix><name>; a change to
# the table configures again.
function(quorvane_read_costs path prefix)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  file(STRINGS ${path} lines REGEX "^[0-9]+ ")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9]+) (.+)$")
      set_property(GLOBAL PROPERTY ${prefix}${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
    endif()
  endforeach()
endfunction()
set(QUORVANE_UNITY_COSTS ${CMAKE_CURRENT_LIST_DIR}/unity-costs.txt)
quorvane_read_costs(${QUORVANE_UNITY_COSTS} QUORVANE_UNITY_COST:)

# The order ctest runs the tests in. It starts the dearest first by the times of the build folder's
# earlier runs; a fresh clone has none, and ran them in the order they are declared, so that suites
# of two minutes started among the last and ran on while the other cores had nothing left to do.
# cmake/test-costs.txt holds each test's seconds from an earlier whole run (scripts/build-times.py
# BUILD_DIR --test-costs), which a fresh folder orders by. A test the table does not know runs after
# those it knows.
set(QUORVANE_TEST_COSTS ${CMAKE_CURRENT_LIST_DIR}/test-costs.txt)
quorvane_read_costs(${QUORVANE_TEST_COSTS} QUORVANE_TEST_COST:)
# cmake/test-shards.txt splits the longest suites, which would otherwise end the run alone, into n
# ctest entries each, name.1 to name.n (GoogleTest's GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX: the
# i-th of every n tests in their order), which run side by side, each in a process of its own with
# its own backend (and display). A suite listed there runs its tests in any grouping: none of them
# leans on what another left behind. Each entry keeps the suite's timeout and labels.
set(QUORVANE_TEST_SHARDS ${CMAKE_CURRENT_LIST_DIR}/test-shards.txt)
quorvane_read_costs(${QUORVANE_TEST_SHARDS} QUORVANE_TEST_SHARDS:)
set(QUORVANE_DISPLAY_TEST_PROCESSORS 3 CACHE STRING "ctest slots a test on its own display takes (the application, its backend, the display server)")

# `share`: the percent of the other files' cost that a batch's estimate counts.
function(quorvane_use_unity target share)
  if(QUORVANE_UNITY)
    # GCC takes the .cpp files a batch includes for headers and warns about every template of
    # theirs instantiated with a file-local type, which is harmless in a .cpp file.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    # The sources are complete only once the directory that declares the target is read.
    # (A deferred call reads its arguments when it runs: EVAL passes the name as it is now.)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL quorvane_write_unity_batches [[${target}]] ${share})")
  endif()
endfunction()

# `paths` grouped into batches, in order: `out` is a list with one entry a batch, its paths joined
# by "|". `share` as for quorvane_use_unity.
function(quorvane_plan_unity_batches paths share out)
  set(plan)
  set(batch)
  set(count 0)
  set(dearest 0)
  set(total 0)
  foreach(path IN LISTS paths)
    file(RELATIVE_PATH key ${PROJECT_SOURCE_DIR} ${path})
    get_property(cost GLOBAL PROPERTY QUORVANE_UNITY_COST:${key})
    # (A property never set leaves the variable undefined, not empty.)
    if(NOT cost MATCHES "^[0-9]+$")
      set(cost ${QUORVANE_UNITY_DEFAULT_SECONDS})
    endif()
    if(count GREATER 0)
      set(next_dearest ${dearest})
      if(cost GREATER next_dearest)
        set(next_dearest ${cost})
      endif()
      # A hundred times the estimate, to stay in whole numbers.
      math(EXPR estimate "100 * ${next_dearest} + ${share} * (${total} + ${cost} - ${next_dearest})")
      math(EXPR bound "100 * ${QUORVANE_UNITY_SECONDS}")
      if(count GREATER_EQUAL QUORVANE_UNITY_BATCH OR estimate GREATER bound)
        list(JOIN batch "|" text)
        list(APPEND plan "${text}")
        set(batch)
        set(count 0)
        set(dearest 0)
        set(total 0)
      endif()
    endif()
    list(APPEND batch ${path})
    math(EXPR count "${count} + 1")
    math(EXPR total "${total} + ${cost}")
    if(cost GREATER dearest)
      set(dearest ${cost})
    endif()
  endforeach()
  if(batch)
    list(JOIN batch "|" text)
    list(APPEND plan "${text}")
  endif()
  set(${out} "${plan}" PARENT_SCOPE)
endfunction()

function(quorvane_write_unity_batches target share)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batched)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source MATCHES "\\$<")
      continue()
    endif()
    # As CMake's own batches do, a file with defines, options or include folders of its own, or
    # one the build writes, is compiled alone.
    set(alone FALSE)
    foreach(property GENERATED SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS
        COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${source} ${property})
      if(value)
        set(alone TRUE)
      endif()
    endforeach()
    if(alone)
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    list(APPEND batched ${path})
  endforeach()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  file(GLOB stale ${folder}/batch_*.cpp)
  set(batches)
  quorvane_plan_unity_batches("${batched}" ${share} plan)
  set(index 0)
  set(verdicts)
  foreach(group IN LISTS plan)
    string(REPLACE "|" ";" group "${group}")
    set(text "// Generated by the build: a unity batch of ${target}.\n")
    foreach(path IN LISTS group)
      file(RELATIVE_PATH relative ${folder} ${path})
      string(APPEND text "#include \"${relative}\"\n")
    endforeach()
    set(batch ${folder}/batch_${index}.cpp)
    # Rewritten only when it changes, so that a reconfigure rebuilds nothing.
    file(CONFIGURE OUTPUT ${batch} CONTENT "${text}" @ONLY)
    list(APPEND batches ${batch})
    list(LENGTH group files)
    if(QUORVANE_CHECK_INCLUDES AND files GREATER 1)
      # After the batch's object: it is rebuilt whenever one of its files or their headers change,
      # and it is built only once the precompiled header and the generated headers are.
      set(verdict ${folder}/batch_${index}.includes)
      add_custom_command(OUTPUT ${verdict}
        COMMAND ${Python3_EXECUTABLE} ${QUORVANE_INCLUDE_CHECK} ${CMAKE_BINARY_DIR}
          --batch ${batch} --verdict ${verdict}
        DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/${target}_unity/batch_${index}.cpp.o
          ${QUORVANE_INCLUDE_CHECK}
        COMMENT "Checking that the files of ${target}'s batch ${index} compile on their own"
        VERBATIM)
      list(APPEND verdicts ${verdict})
    endif()
    list(REMOVE_ITEM stale ${batch})
    math(EXPR index "${index} + 1")
  endforeach()
  if(stale)
    file(REMOVE ${stale})
  endif()
  if(batches)
    set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batches})
  endif()
  if(verdicts)
    add_custom_target(${target}_includes ALL DEPENDS ${verdicts})
    set_property(GLOBAL APPEND PROPERTY QUORVANE_INCLUDE_VERDICTS ${verdicts})
    set_property(GLOBAL APPEND PROPERTY QUORVANE_INCLUDE_CHECKS ${target}_includes)
  endif()
endfunction()

# The last step of the check of include hygiene: every batch's verdict read, every file that does
# not compile on its own named, and the build failed when there is one.
function(quorvane_add_include_report)
  get_property(verdicts GLOBAL PROPERTY QUORVANE_INCLUDE_VERDICTS)
  get_property(checks GLOBAL PROPERTY QUORVANE_INCLUDE_CHECKS)
  if(NOT verdicts)
    return()
  endif()
  set(listing ${CMAKE_BINARY_DIR}/include-check/verdicts.txt)
  list(JOIN verdicts "\n" text)
  file(CONFIGURE OUTPUT ${listing} CONTENT "${text}\n" @ONLY)
  set(stamp ${CMAKE_BINARY_DIR}/include-check/verdicts.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${Python3_EXECUTABLE} ${QUORVANE_INCLUDE_CHECK} ${CMAKE_BINARY_DIR}
      --verdicts ${listing}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${verdicts} ${listing} ${QUORVANE_INCLUDE_CHECK}
    COMMENT "Reading the verdicts of the check of include hygiene"
    VERBATIM)
  add_custom_target(quorvane_include_report ALL DEPENDS ${stamp})
  add_dependencies(quorvane_include_report ${checks})
endfunction()

# Every first-party target reuses the precompiled header of its layer. The layer is known only once
# every target's links are, so this records the target and quorvane_finish_targets picks it.
function(quorvane_use_pch target)
  set_property(GLOBAL APPEND PROPERTY QUORVANE_PCH_TARGETS ${target})
endfunction()

# quorvane_set_layer(target logic|server): a logic target must not link QtWidgets, a server target
# neither QtWidgets nor QtGui. quorvane_finish_targets fails the configure when one does.
function(quorvane_set_layer target layer)
  if(NOT layer MATCHES "^(logic|server)$")
    message(FATAL_ERROR "quorvane_set_layer(${target}): unknown layer '${layer}'")
  endif()
  set_property(TARGET ${target} PROPERTY QUORVANE_LAYER ${layer})
  set_property(GLOBAL APPEND PROPERTY QUORVANE_LAYERED_TARGETS ${target})
endfunction()

# The targets that `target` links itself (LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES), with
# $<LINK_ONLY:...> and single-condition generator expressions opened and aliases resolved; names
# that are no target (plain flags, system libraries) are left out.
function(quorvane_direct_links target out)
  set(links)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND links ${direct})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND links ${interface})
  endif()
  set(found)
  foreach(item IN LISTS links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    string(REGEX REPLACE "^\\$<\\$<[^>]*>:(.*)>$" "\\1" item "${item}")
    if(TARGET ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        set(item ${aliased})
      endif()
      list(APPEND found ${item})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Every target that `target` links, directly or through others, imported ones (Qt6::Widgets, ...)
# included. Conditions other than LINK_ONLY are taken as true: the check errs on the safe side.
# Called only once every target exists (quorvane_finish_targets), by the layer check, the test
# mains, the precompiled headers and the architecture listing: each target's closure is walked
# once and kept, and a walk takes a linked target whose closure is known whole instead of walking
# it again (each target's own links are read once too). Walking every closure anew read the links
# of some 32,000 targets, two thirds of the configure step.
function(quorvane_link_closure target out)
  get_property(known GLOBAL PROPERTY QUORVANE_LINK_CLOSURE_${target} SET)
  if(known)
    get_property(closure GLOBAL PROPERTY QUORVANE_LINK_CLOSURE_${target})
    set(${out} "${closure}" PARENT_SCOPE)
    return()
  endif()
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_property(known GLOBAL PROPERTY QUORVANE_LINK_CLOSURE_${current} SET)
    if(known)
      get_property(closure GLOBAL PROPERTY QUORVANE_LINK_CLOSURE_${current})
      list(APPEND seen ${closure})
      continue()
    endif()
    get_property(read GLOBAL PROPERTY QUORVANE_DIRECT_LINKS_${current} SET)
    if(NOT read)
      quorvane_direct_links(${current} links)
      set_property(GLOBAL PROPERTY QUORVANE_DIRECT_LINKS_${current} "${links}")
    endif()
    get_property(links GLOBAL PROPERTY QUORVANE_DIRECT_LINKS_${current})
    list(APPEND queue ${links})
  endwhile()
  list(REMOVE_DUPLICATES seen)
  list(REMOVE_ITEM seen ${target})
  set_property(GLOBAL PROPERTY QUORVANE_LINK_CLOSURE_${target} "${seen}")
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Qt's own imported names for a closure's widget and GUI modules.
function(quorvane_qt_layer target out)
  quorvane_link_closure(${target} closure)
  set(layer core)
  foreach(name Qt6::Gui Qt::Gui)
    if(name IN_LIST closure)
      set(layer gui)
    endif()
  endforeach()
  foreach(name Qt6::Widgets Qt::Widgets)
    if(name IN_LIST closure)
      set(layer widgets)
    endif()
  endforeach()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# The libraries every folder of the project defines, whatever function made them, in the order
# they were made (a folder's own before those of the folders it adds).
function(quorvane_collect_libraries directory out)
  set(found)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT|INTERFACE)_LIBRARY$")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    quorvane_collect_libraries(${subdirectory} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Every library of the project, in the order it was made, one a line, for
# scripts/check-architecture.py: "name<TAB>folder<TAB>closure<TAB>direct links<TAB>sources<TAB>made",
# the lists joined by ";", the sources relative to the project's root, `made` the place of the
# library among those quorvane_add_library made (empty for others). The rules of which layer may
# link which are checked there, beside the rules of which may include which.
function(quorvane_write_link_closures)
  quorvane_collect_libraries(${PROJECT_SOURCE_DIR} libraries)
  get_property(made_in_order GLOBAL PROPERTY QUORVANE_LIBRARIES)
  set(text "")
  foreach(target IN LISTS libraries)
    list(FIND made_in_order ${target} made)
    if(made LESS 0)
      set(made "")
    endif()
    quorvane_link_closure(${target} closure)
    quorvane_direct_links(${target} direct)
    get_target_property(source_dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${source_dir})
    get_target_property(sources ${target} SOURCES)
    set(files)
    if(sources)
      foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
          continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} inside)
        if(inside)
          file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
          list(APPEND files ${path})
        endif()
      endforeach()
    endif()
    list(JOIN closure ";" joined)
    list(JOIN direct ";" direct_joined)
    list(JOIN files ";" files_joined)
    string(APPEND text "${target}\t${folder}\t${joined}\t${direct_joined}\t${files_joined}\t${made}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/architecture/links.txt CONTENT "${text}" @ONLY)
endfunction()

# Called once, after every target exists: checks the layers, gives each test its main and each
# first-party target its precompiled header.
function(quorvane_finish_targets)
  get_property(layered GLOBAL PROPERTY QUORVANE_LAYERED_TARGETS)
  set(violations)
  foreach(target IN LISTS layered)
    get_target_property(wanted ${target} QUORVANE_LAYER)
    quorvane_qt_layer(${target} qt)
    if(qt STREQUAL "widgets" OR (wanted STREQUAL "server" AND qt STREQUAL "gui"))
      list(APPEND violations "  ${target} (${wanted}) links Qt ${qt}")
    endif()
  endforeach()
  if(violations)
    list(JOIN violations "\n" text)
    message(FATAL_ERROR "Logic libraries must not link QtWidgets, nor the server QtGui:\n${text}\n"
      "Move the widget code into app/core/ui (or the area's screen code).")
  endif()

  quorvane_write_link_closures()

  get_property(tests GLOBAL PROPERTY QUORVANE_TESTS)
  foreach(name IN LISTS tests)
    quorvane_qt_layer(${name} qt)
    get_property(platform_appearance GLOBAL PROPERTY QUORVANE_TEST_${name}_PLATFORM_APPEARANCE)
    if(qt STREQUAL "widgets" AND platform_appearance)
      target_link_libraries(${name} PRIVATE quorvane_testing_main_widgets_platform)
    else()
      target_link_libraries(${name} PRIVATE quorvane_testing_main_${qt})
    endif()
  endforeach()

  get_property(pch_targets GLOBAL PROPERTY QUORVANE_PCH_TARGETS)
  foreach(target IN LISTS pch_targets)
    quorvane_qt_layer(${target} qt)
    if(qt STREQUAL "widgets")
      set(pch quorvane_pch_widgets)
    else()
      set(pch quorvane_pch_core)
    endif()
    # A test compiled at its own optimisation level needs a header compiled at that level.
    if(QUORVANE_TEST_OPTIMIZATION AND ${target} IN_LIST tests)
      string(APPEND pch _test)
    endif()
    # Linking the carrier gives the target the very defines and flags the header was built with.
    target_link_libraries(${target} PRIVATE ${pch})
    target_precompile_headers(${target} REUSE_FROM ${pch})
    quorvane_skip_pch_for_empty_mocs(${target})
  endforeach()
endfunction()

# A target's moc output for its headers is compiled in one file,
# <target>_autogen/mocs_compilation.cpp, which loads the precompiled header like every other file:
# about 1.2 s, also for the empty file that moc writes when none of the target's headers declares a
# Qt object or gadget, as in most tests. Such a target compiles that file without the header. moc
# reads the headers listed among the sources and those beside a source of the same name; a source's
# own Q_OBJECT goes to the <name>.moc it includes, not to this file. A header this missed would make
# the file fail to compile, not build wrongly.
function(quorvane_skip_pch_for_empty_mocs target)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
    if(path MATCHES "\\.(h|hh|hpp|hxx)$")
      set(headers ${path})
    elseif(path MATCHES "^(.*)\\.(cpp|cc|cxx)$")
      set(headers ${CMAKE_MATCH_1}.h ${CMAKE_MATCH_1}.hh ${CMAKE_MATCH_1}.hpp ${CMAKE_MATCH_1}.hxx
        ${CMAKE_MATCH_1}_p.h)
    else()
      continue()
    endif()
    foreach(header IN LISTS headers)
      if(EXISTS ${header})
        file(STRINGS ${header} found REGEX "Q_(OBJECT|GADGET|NAMESPACE)" LIMIT_COUNT 1)
        if(found)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# quorvane_add_library(name [LAYER logic|server] SOURCES ... LIBS ... [PUBLIC_INCLUDE ...])
# A library without sources becomes an interface target, so that an area with no code yet still
# has its place in the dependency graph. LAYER: see quorvane_set_layer.
function(quorvane_add_library name)
  cmake_parse_arguments(ARG "" "LAYER" "SOURCES;LIBS;PUBLIC_INCLUDE" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} ${QUORVANE_LIBRARY_TYPE} ${ARG_SOURCES})
    # No <name>_EXPORTS define: nothing reads it, and without it a library's files compile with the
    # very defines of the precompiled header they load. Position-independent in both forms: a
    # static library's files then compile with the shared one's very command line, so the two
    # builds share their compiler cache.
    set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "" POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    target_include_directories(${name} PUBLIC ${ARG_PUBLIC_INCLUDE})
    quorvane_use_pch(${name})
    quorvane_use_unity(${name} ${QUORVANE_UNITY_LIBRARY_SHARE})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    target_include_directories(${name} INTERFACE ${ARG_PUBLIC_INCLUDE})
  endif()
  if(ARG_LAYER)
    quorvane_set_layer(${name} ${ARG_LAYER})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORVANE_LIBRARIES ${name})
endfunction()

# quorvane_add_engine_module(name SOURCES ... LIBS ... USER target [ENTRY_SOURCES ...]
#   [RUN_FORM_SOURCES ...]): the code over a heavy library (core/runtime/EngineModule.h). In the
# shared form `name` is a shared library that `target` links, and the files naming its entry
# (ENTRY_SOURCES, of `target`) take the entry's address directly. In the run form it is a module of
# its own in lib/quorvane (target `name`_module), which `target` loads on first use through its
# entry; RUN_FORM_SOURCES are `target`'s calls into it there, and `name` is an empty interface.
function(quorvane_add_engine_module name)
  cmake_parse_arguments(ARG "" "USER" "SOURCES;LIBS;ENTRY_SOURCES;RUN_FORM_SOURCES" ${ARGN})
  if(QUORVANE_SHARED_LIBS)
    set(library ${name})
    add_library(${library} SHARED ${ARG_SOURCES})
    target_link_libraries(${ARG_USER} PUBLIC ${name})
    if(ARG_ENTRY_SOURCES)
      set_source_files_properties(${ARG_ENTRY_SOURCES} PROPERTIES COMPILE_DEFINITIONS QUORVANE_ENGINES_LINKED)
    endif()
  else()
    set(library ${name}_module)
    add_library(${library} MODULE ${ARG_SOURCES})
    add_library(${name} INTERFACE)
    set_target_properties(${library} PROPERTIES OUTPUT_NAME ${name} LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/quorvane
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_sources(${ARG_USER} PRIVATE ${ARG_RUN_FORM_SOURCES})
    # Alone here too, as in the shared form (where the entry's files have a define of their own):
    # the user's other files then fall into the same unity batches in both forms, and the run form
    # finds its batches in the compiler cache after the test build instead of compiling them again.
    if(ARG_ENTRY_SOURCES OR ARG_RUN_FORM_SOURCES)
      set_source_files_properties(${ARG_ENTRY_SOURCES} ${ARG_RUN_FORM_SOURCES} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    add_dependencies(${ARG_USER} ${library})
    install(TARGETS ${library} LIBRARY DESTINATION lib/quorvane)
  endif()
  set_target_properties(${library} PROPERTIES DEFINE_SYMBOL "" POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${library} PRIVATE ${ARG_LIBS})
endfunction()

# quorvane_add_test(name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [NO_LEAK_CHECK] [DISPLAY]
#                   [SESSION_BUS])
# One test executable with the shared GoogleTest main, over the least application object its links
# allow: QCoreApplication, QGuiApplication or QApplication (on the offscreen platform).
# NO_LEAK_CHECK turns off LeakSanitizer for the test in sanitizer builds (say why where it is used).
# DISPLAY runs the test on a real display server instead: an Xvfb of its own (own-display.sh,
# 1920x1080) with the xcb platform, as the executable meets a desktop; it runs beside other tests,
# counted as QUORVANE_DISPLAY_TEST_PROCESSORS of ctest's slots (the application, its backend and
# the display server each take a core while it works).
# SESSION_BUS runs the test on a private D-Bus session bus of its own (dbus-run-session).
function(quorvane_add_test name)
  if(NOT QUORVANE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "NO_LEAK_CHECK;DISPLAY;SESSION_BUS;PLATFORM_APPEARANCE" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  quorvane_use_pch(${name})
  quorvane_use_unity(${name} ${QUORVANE_UNITY_TEST_SHARE})
  set_property(GLOBAL APPEND PROPERTY QUORVANE_TESTS ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_property(GLOBAL PROPERTY QUORVANE_TEST_${name}_TIMEOUT ${ARG_TIMEOUT})
  set_property(GLOBAL PROPERTY QUORVANE_TEST_${name}_LABELS "${ARG_LABELS}")
  set_property(GLOBAL PROPERTY QUORVANE_TEST_${name}_NO_LEAK_CHECK ${ARG_NO_LEAK_CHECK})
  set_property(GLOBAL PROPERTY QUORVANE_TEST_${name}_DISPLAY ${ARG_DISPLAY})
  set_property(GLOBAL PROPERTY QUORVANE_TEST_${name}_SESSION_BUS ${ARG_SESSION_BUS})
  # A widget test starts with the application's fonts and theme, but for the tests of how the
  # start-up itself loads them (PLATFORM_APPEARANCE): those start with the platform's.
  set_property(GLOBAL PROPERTY QUORVANE_TEST_${name}_PLATFORM_APPEARANCE ${ARG_PLATFORM_APPEARANCE})
endfunction()

# quorvane_add_screen_entry(name SUFFIX suffix SCREEN geometry [WORK_AREA x,y,w,h] FILTER filter)
# One more ctest entry, name.suffix, of the DISPLAY test `name`: the tests the GoogleTest filter
# `filter` selects, on an Xvfb of their own whose one screen has `geometry` (1366x768x24, a laptop's)
# instead of the test's 1920x1080, and WORK_AREA as its free area (what a taskbar leaves). The
# test's other entries leave those tests out, so that each test runs once.
function(quorvane_add_screen_entry name)
  if(NOT QUORVANE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SUFFIX;SCREEN;WORK_AREA;FILTER" "" ${ARGN})
  if(NOT ARG_SUFFIX OR NOT ARG_SCREEN OR NOT ARG_FILTER)
    message(FATAL_ERROR "quorvane_add_screen_entry(${name}) needs SUFFIX, SCREEN and FILTER")
  endif()
  get_property(display GLOBAL PROPERTY QUORVANE_TEST_${name}_DISPLAY)
  if(NOT display)
    message(FATAL_ERROR "quorvane_add_screen_entry: ${name} is not a DISPLAY test")
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORVANE_TEST_${name}_SCREEN_ENTRIES ${ARG_SUFFIX})
  set(screen ${ARG_SCREEN})
  if(ARG_WORK_AREA)
    set(screen --work-area ${ARG_WORK_AREA} ${ARG_SCREEN})
  endif()
  set_property(GLOBAL PROPERTY QUORVANE_TEST_${name}_SCREEN_${ARG_SUFFIX} "${screen}")
  set_property(GLOBAL PROPERTY QUORVANE_TEST_${name}_FILTER_${ARG_SUFFIX} ${ARG_FILTER})
endfunction()

# Registers every test executable with CTest and finishes every target (quorvane_finish_targets).
# Called once the testing library exists, so that the areas can declare tests before it.
function(quorvane_add_collected_tests)
  quorvane_finish_targets()
  quorvane_add_include_report()
  get_property(tests GLOBAL PROPERTY QUORVANE_TESTS)
  foreach(name IN LISTS tests)
    get_property(timeout GLOBAL PROPERTY QUORVANE_TEST_${name}_TIMEOUT)
    get_property(labels GLOBAL PROPERTY QUORVANE_TEST_${name}_LABELS)
    get_property(no_leak_check GLOBAL PROPERTY QUORVANE_TEST_${name}_NO_LEAK_CHECK)
    get_property(display GLOBAL PROPERTY QUORVANE_TEST_${name}_DISPLAY)
    get_property(session_bus GLOBAL PROPERTY QUORVANE_TEST_${name}_SESSION_BUS)
    get_property(shards GLOBAL PROPERTY QUORVANE_TEST_SHARDS:${name})
    get_property(screen_entries GLOBAL PROPERTY QUORVANE_TEST_${name}_SCREEN_ENTRIES)
    if(display)
      set(platform xcb)
    else()
      set(platform offscreen)
    endif()
    set(env "QT_QPA_PLATFORM=${platform};QUORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR};QUORVANE_BINARY_DIR=${PROJECT_BINARY_DIR}")
    # The first fault ends the test with its backtrace; undefined behaviour prints its stack too, and
    # a leak the whole stack of its allocation (the system libraries keep no frame pointers).
    # Sanitized code runs two to three times slower.
    if(QUORVANE_SANITIZE)
      math(EXPR timeout "${timeout} * 3")
      if(no_leak_check)
        list(APPEND env "ASAN_OPTIONS=halt_on_error=1:detect_leaks=0")
      else()
        list(APPEND env "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0")
        list(APPEND env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan-suppressions.txt:print_suppressions=0")
      endif()
      list(APPEND env "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
      # The tests' own waits stretch by the same factor (their limits are safety nets only).
      list(APPEND env "QUORVANE_TEST_TIME_FACTOR=3")
    endif()
    # The tests that entries on other screens run are not run again here.
    set(left_out)
    foreach(suffix IN LISTS screen_entries)
      get_property(filter GLOBAL PROPERTY QUORVANE_TEST_${name}_FILTER_${suffix})
      list(APPEND left_out ${filter})
    endforeach()
    if(left_out)
      list(JOIN left_out ":" left_out)
      list(APPEND env "GTEST_FILTER=-${left_out}")
    endif()
    if(display)
      find_program(QUORVANE_XVFB Xvfb REQUIRED)
      set(command sh ${PROJECT_SOURCE_DIR}/cmake/own-display.sh 1920x1080x24 $<TARGET_FILE:${name}>)
    elseif(session_bus)
      find_program(QUORVANE_DBUS_RUN_SESSION dbus-run-session REQUIRED)
      set(command ${QUORVANE_DBUS_RUN_SESSION} -- $<TARGET_FILE:${name}>)
    else()
      set(command ${name})
    endif()
    if(shards GREATER 1)
      set(entries)
      foreach(index RANGE 1 ${shards})
        list(APPEND entries ${name}.${index})
      endforeach()
    else()
      set(entries ${name})
    endif()
    set(index 0)
    foreach(entry IN LISTS entries)
      add_test(NAME ${entry} COMMAND ${command})
      set(entry_env "${env}")
      if(shards GREATER 1)
        list(APPEND entry_env "GTEST_TOTAL_SHARDS=${shards}" "GTEST_SHARD_INDEX=${index}")
        math(EXPR index "${index} + 1")
      endif()
      get_property(cost GLOBAL PROPERTY QUORVANE_TEST_COST:${entry})
      if(NOT cost MATCHES "^[0-9]+$")
        set(cost 0)
      endif()
      set_tests_properties(${entry} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${entry_env}" COST ${cost})
      if(display)
        set_tests_properties(${entry} PROPERTIES PROCESSORS ${QUORVANE_DISPLAY_TEST_PROCESSORS})
      endif()
      if(labels)
        set_tests_properties(${entry} PROPERTIES LABELS "${labels}")
      endif()
    endforeach()
    foreach(suffix IN LISTS screen_entries)
      get_property(screen GLOBAL PROPERTY QUORVANE_TEST_${name}_SCREEN_${suffix})
      get_property(filter GLOBAL PROPERTY QUORVANE_TEST_${name}_FILTER_${suffix})
      set(entry ${name}.${suffix})
      set(entry_env "${env}")
      list(FILTER entry_env EXCLUDE REGEX "^GTEST_FILTER=")
      list(APPEND entry_env "GTEST_FILTER=${filter}")
      add_test(NAME ${entry} COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/own-display.sh ${screen} $<TARGET_FILE:${name}>)
      get_property(cost GLOBAL PROPERTY QUORVANE_TEST_COST:${entry})
      if(NOT cost MATCHES "^[0-9]+$")
        set(cost 0)
      endif()
      set_tests_properties(${entry} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${entry_env}" COST ${cost}
        PROCESSORS ${QUORVANE_DISPLAY_TEST_PROCESSORS})
      if(labels)
        set_tests_properties(${entry} PROPERTIES LABELS "${labels}")
      endif()
    endforeach()
  endforeach()
endfunction()

# quorvane_add_benchmark(name SOURCES ... LIBS ...)
function(quorvane_add_benchmark name)
  if(NOT QUORVANE_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  quorvane_use_pch(${name})
endfunction()

# quorvane_add_resources(target name PREFIX ... [BASE ...] FILES ...): qt_add_resources without the
# files' modification times. rcc writes each file's time into the code it generates, so every fresh
# clone, whose files are as new as the clone, would miss the compiler cache for the resources.
# Nothing reads a resource's time.
function(quorvane_add_resources target name)
  qt_add_resources(${target} ${name} OPTIONS --format-version 1 ${ARGN})
endfunction()
