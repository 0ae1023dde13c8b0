#pragma once
// The start-up sequence that brings the program from launch to idle behind the splash.

namespace globalsData {
void INITALL();
} // namespace globalsData
