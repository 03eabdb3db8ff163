#pragma once

// The application's log channels, all in the subsystem "dev.korvid.Korvid".
//
//   app      application-wide events and failures (start-up, hot keys, JSON
//            writes, most services)
//   island   the island controller, profiles, region watches
//   probe    the island's transition trace
//   display  island placement on screens
//   music    now playing, and the error output of line-streaming children
//   lyrics   synced lyrics

#include "Platform/LogSink.h"
#include "Platform/Logger.h"

#include <memory>
#include <string_view>

namespace Log {

inline constexpr std::string_view kSubsystem = "dev.korvid.Korvid";

const Logger& app();
const Logger& island();
const Logger& probe();
const Logger& display();
const Logger& music();
const Logger& lyrics();

// Sends one record to the current sink; with no sink set it is dropped.
void write(const LogRecord& record);

// Replaces the sink every logger writes to and returns the previous one
// (nullptr: none). App/ sets the journal or standard error at start-up;
// tests set an in-memory one (LogCapture).
std::shared_ptr<LogSink> setSink(std::shared_ptr<LogSink> sink);

}  // namespace Log
