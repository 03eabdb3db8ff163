#include "Platform/Fake/LogCapture.h"

#include "Platform/Log.h"

LogCapture::LogCapture() : sink_(std::make_shared<InMemoryLogSink>()), previous_(Log::setSink(sink_)) {}

LogCapture::~LogCapture() { Log::setSink(previous_); }
