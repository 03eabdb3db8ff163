#pragma once

// The kind of hover timer that is running; the controller keeps an optional one.
enum class HoverPending { open, close };
