#pragma once

// What the controller must do with its hover timer after a pointer sample.
enum class HoverAction { none, scheduleOpen, scheduleClose, cancelPending };
