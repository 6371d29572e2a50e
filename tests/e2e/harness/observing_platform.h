// A platform that wraps the GTK back end of a program and reports, one line each on standard output,
// what a user could see happen: windows made and destroyed, page loads, the text a page shows, and
// every invocation with its answer. Used by the test and benchmark builds of the program only.
//
// Lines:  WINDOW <label> | DESTROYED <label> | CLOSE_REQUESTED <label>
//         PAGE <label> {"event":"load"|"text"|"probe",...}
//         IPC <label> <command> | ANSWER <label> <command> <status> <body>
//         NAVIGATION <label> <proceed 0|1> <url> | NEW_WINDOW <label> <allowed 0|1> <url>
//         DOWNLOAD <label> <proceed 0|1> <url> <proposed path> | DOWNLOADED <label> <ok 0|1> <path>
//         MEDIA <label> <kind> <answer> | LOAD <label> started|finished <url>
//         STARTED_AGAIN (a second start handed over to this one)
#pragma once

#include <memory>
#include <string>

#include "shell/platform.h"

namespace observed {

// Set in the environment of a start that follows a restart: how many restarts came before.
inline constexpr char kRestartsVariable[] = "OBSERVED_RESTARTS";
// Set in the environment: no IPC and ANSWER lines.
inline constexpr char kQuietInvocationsVariable[] = "OBSERVED_QUIET_INVOCATIONS";

// `probe`: a script run in the control window once its page has loaded (empty: none); it reports its
// findings with observe('probe', {...}).
std::unique_ptr<shell::Platform> observing_platform(std::unique_ptr<shell::Platform> inner,
                                                    std::string probe);

}  // namespace observed
