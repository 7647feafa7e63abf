# JUCE's Linux run loop keeps the callbacks of one dispatch round in a member of the loop.
# A callback that runs a nested loop (every modal loop does) clears and refills that member while
# the outer round is still walking it: the outer round may then call a callback through a freed
# pointer, or report that it dispatched nothing and sleep through a quit that a nested loop has
# already taken. The build compiles juce_events from a copy in which each round keeps its own list.
#
# Upstream JUCE still has the fault: the round is unchanged up to 8.0.12, where the run loop's
# source is native/juce_Messaging_linux.cpp (up to 7.0.5 native/juce_linux_Messaging.cpp).
# No test fails cleanly without the patch. Two exercise it: AppQuitTests_SignalDuringASignIn
# (QuitTest.SignalDuringASignInCancelsItThenSignsOut crashes in some runs without it) and
# E2EMainWindow's test_session_end_with_a_huge_sign_out_answer (the program does not end in some
# runs without it). The patch may go once JUCE keeps a list per round and both pass again and
# again without it.
function (ferrowin_patch_juce_events)
    get_target_property (modules juce_events INTERFACE_JUCE_MODULE_PATH)

    # The run loop's source was renamed in JUCE 7.0.6.
    set (runLoop)
    foreach (name juce_linux_Messaging.cpp juce_Messaging_linux.cpp)
        if (EXISTS ${modules}/juce_events/native/${name})
            set (runLoop ${name})
        endif()
    endforeach()
    if (NOT runLoop)
        message (FATAL_ERROR "juce_events: the Linux run loop's source (native/juce_linux_Messaging.cpp up to JUCE 7.0.5, "
            "native/juce_Messaging_linux.cpp since 7.0.6) is not in ${modules}/juce_events; check which JUCE the build "
            "found (JUCE_DIR) and the patch in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    endif()

    set (copy ${CMAKE_BINARY_DIR}/juce-patched)
    file (COPY ${modules}/juce_events DESTINATION ${copy} PATTERN ${runLoop} EXCLUDE)

    set (file ${copy}/juce_events/native/${runLoop})
    file (READ ${modules}/juce_events/native/${runLoop} original)
    set (before [=[
        callbackStorage.clear();
        getFunctionsToCallThisTime (callbackStorage);

        // CriticalSection should be available during the callback
        for (auto& fn : callbackStorage)
            (*fn)();

        return ! callbackStorage.empty();]=])
    set (after [=[
        // A callback may run a nested loop that dispatches rounds of its own.
        std::vector<SharedCallback> callbacksThisTime;
        getFunctionsToCallThisTime (callbacksThisTime);

        // CriticalSection should be available during the callback
        for (auto& fn : callbacksThisTime)
            (*fn)();

        return ! callbacksThisTime.empty();]=])
    string (FIND "${original}" "${before}" at)
    if (at LESS 0)
        message (FATAL_ERROR "juce_events: the run loop's dispatch round is not as expected in ${modules}/juce_events/native/${runLoop}; "
            "check whether that JUCE still shares one list of callbacks between nested rounds, and the patch in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    endif()
    string (REPLACE "${before}" "${after}" patched "${original}")
    file (WRITE ${file}.new "${patched}")
    # Rewritten only when it changes, so that a new configure does not rebuild the module.
    file (COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
    file (REMOVE ${file}.new)

    get_target_property (sources juce_events INTERFACE_SOURCES)
    if (NOT sources STREQUAL "${modules}/juce_events/juce_events.cpp")
        message (FATAL_ERROR "juce_events: unexpected sources ${sources}")
    endif()
    set_property (TARGET juce_events PROPERTY INTERFACE_SOURCES ${copy}/juce_events/juce_events.cpp)
endfunction()
