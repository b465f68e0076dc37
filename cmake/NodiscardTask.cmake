# A coroutine that nobody awaits must be started through startOwnedTask (BackgroundTask.h), which
# ties it to an owner and reports its failure. QCoro 0.8 does not mark its Task [[nodiscard]], so a
# call whose task is dropped (`monitor->checkNow();`) compiled silently and its failure vanished.
# This makes it a compile error: QCoro's headers are copied into the build folder with the class
# marked [[nodiscard]], that copy is searched before the installed one by every target (the
# precompiled headers included), and discarding a nodiscard value is an error.
#
# The whole of QCoro's header folders is copied, not qcorotask.h alone: QCoro's headers include one
# another with quotes, which find the file beside the including one first, so a lone copy would sit
# beside the original in one translation unit and define Task twice. The copy stays a system
# folder, as the installed one is: QCoro's own templates drop tasks on purpose (waitFor, connect)
# and must not warn where they are instantiated. Call sites in our code are not system code, so
# they are still diagnosed.
#
# The same copy mends how a co_returned lvalue of another type is stored (see below).
#
# The copy is rewritten only when it would change, so a reconfigure rebuilds nothing; a QCoro whose
# header no longer has the one line we mark fails the configure instead of building unchecked.

function(quorvane_nodiscard_qcoro_task)
  get_target_property(folders QCoro6::Core INTERFACE_INCLUDE_DIRECTORIES)
  set(task_header)
  foreach(folder IN LISTS folders)
    if(EXISTS ${folder}/qcoro/qcorotask.h)
      set(root ${folder})
      set(task_header ${folder}/qcoro/qcorotask.h)
      break()
    endif()
  endforeach()
  if(NOT task_header)
    message(FATAL_ERROR "QCoro's qcorotask.h is not under any of QCoro6::Core's include folders: ${folders}")
  endif()

  set(copy ${CMAKE_BINARY_DIR}/qcoro-nodiscard)
  set(written)
  foreach(sub qcoro QCoro)
    file(GLOB headers RELATIVE ${root}/${sub} ${root}/${sub}/*)
    foreach(name IN LISTS headers)
      if(IS_DIRECTORY ${root}/${sub}/${name})
        continue()
      endif()
      file(READ ${root}/${sub}/${name} text)
      if(sub STREQUAL "qcoro" AND name STREQUAL "qcorotask.h")
        set(plain "template<typename T>\nclass Task {")
        string(FIND "${text}" "${plain}" first)
        string(FIND "${text}" "${plain}" last REVERSE)
        if(first EQUAL -1 OR NOT first EQUAL last)
          message(FATAL_ERROR "${task_header} does not define `class Task {` once as QCoro 0.8 does: "
            "mark the task type [[nodiscard]] for this QCoro version in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
        endif()
        string(REPLACE "${plain}" "template<typename T>\nclass [[nodiscard]] Task {" text "${text}")
        # QCoro 0.8's promise takes a co_returned value of another type by forwarding reference
        # and moves from it, so `co_return m_cached;` of a non-const lvalue (a member, a cache
        # entry) emptied what it returned. The copy forwards instead: lvalues are copied.
        set(moving "    void return_value(U &&value) noexcept {\n        mValue = std::move(value);\n    }")
        string(FIND "${text}" "${moving}" first)
        string(FIND "${text}" "${moving}" last REVERSE)
        if(first EQUAL -1 OR NOT first EQUAL last)
          message(FATAL_ERROR "${task_header} does not move a forwarded co_return value once as QCoro 0.8 does: "
            "check how this QCoro version stores co_returned lvalues in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
        endif()
        string(REPLACE "${moving}" "    void return_value(U &&value) noexcept {\n        mValue = std::forward<U>(value);\n    }" text "${text}")
      endif()
      set(target ${copy}/${sub}/${name})
      quorvane_write_if_changed(${target} "${text}")
      list(APPEND written ${target})
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${root}/${sub}/${name})
    endforeach()
  endforeach()
  # A header QCoro no longer ships must not linger in the copy.
  file(GLOB_RECURSE present ${copy}/*)
  foreach(path IN LISTS present)
    if(NOT path IN_LIST written)
      file(REMOVE ${path})
    endif()
  endforeach()

  # <qcoro/x.h>, <QCoro/X>, and the bare names that QCoro6::Core's folders also make reachable.
  set(QUORVANE_QCORO_NODISCARD_INCLUDES ${copy} ${copy}/qcoro ${copy}/QCoro PARENT_SCOPE)
endfunction()

quorvane_nodiscard_qcoro_task()
# BEFORE: ahead of QCoro6::Core's own folders, which every target gets from its links later.
include_directories(BEFORE SYSTEM ${QUORVANE_QCORO_NODISCARD_INCLUDES})
add_compile_options(-Werror=unused-result)
